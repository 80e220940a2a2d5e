/*
 * Checks how the text of a legacy grid file is split into fields and how those fields turn into
 * canvas settings and grid rows. The tests hand raw bytes to parseLegacyGridFile, then look at its
 * counts and flags or pass its result on to legacyCanvas or legacyRows and look at the converted
 * values. The first line of such a text holds the canvas, and the lines after it hold one grid
 * each. The tests share no state and read no file from disk, so their order does not matter.
 */
#include "core/platform.h"
#include "files/legacygridfile.h"

#include <QTest>

using namespace tessaly;

class TestLegacyGridFile : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("grids");
        QTest::addColumn<int>("surplus");
        QTest::addColumn<bool>("old");

        const QByteArray canvas = "1920,1080,True,False,True,0,x,Main,2,1,True";
        const QByteArray grid = "84,168,15,4,0,0,Left,Red,True,True,False,True,False,True,False,True";
        QTest::newRow("empty file") << QByteArray() << true << 0 << 0 << false;
        QTest::newRow("canvas line only") << canvas + "\n" << false << 0 << 0 << false;
        QTest::newRow("canvas and two grids") << canvas + "\n" + grid + "\n" + grid << false << 2 << 0 << false;
        QTest::newRow("CR LF line ends") << canvas + "\r\n" + grid + "\r\n" << false << 1 << 0 << false;
        // The line feed after the last grid only ends that line, but a second one leaves an empty
        // line, which counts as a grid. Having too few fields, that grid also sets the old-version
        // flag.
        QTest::newRow("empty line still a grid") << canvas + "\n" + grid + "\n\n" << false << 2 << 0 << true;
        QTest::newRow("canvas line of 13 fields") << canvas + ",a,b\n" + grid << false << 1 << 2 << false;
        QTest::newRow("grid line of 17 fields") << canvas + "\n" + grid + ",x" << false << 1 << 1 << false;
        QTest::newRow("grid line of 15 fields")
            << canvas + "\n" + grid.left(grid.lastIndexOf(',')) << false << 1 << 0 << true;
        QTest::newRow("short canvas line") << QByteArray("1920,1080\n") + grid << false << 1 << 0 << true;
        // A lone line feed is not an empty file: it holds a canvas line with nothing in it, too
        // short and therefore marked old, and no grid after it.
        QTest::newRow("single line feed") << QByteArray("\n") << false << 0 << 0 << true;
    }

    void lines()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, empty);
        QFETCH(int, grids);
        QFETCH(int, surplus);
        QFETCH(bool, old);
        const LegacyGridFile f = parseLegacyGridFile(text);
        QCOMPARE(f.empty, empty);
        QCOMPARE(f.grids.size(), grids);
        QCOMPARE(f.surplusFields, surplus);
        QCOMPARE(f.oldLooking, old);
        // Surplus fields are counted but not kept, so code that reads the lists by position can
        // rely on these upper limits, though not on a full line.
        QVERIFY(f.canvasFields.size() <= LegacyCanvasFields);
        for (const QStringList &g : f.grids)
            QVERIFY(g.size() <= LegacyGridFields);
    }

    void tooManyGridLines()
    {
        // The text holds one canvas line and exactly as many grid lines as are allowed. One more
        // line sets tooLarge and leaves no grids at all, rather than a list cut off at the limit.
        QByteArray text = "1920,1080\n";
        text += QByteArray("1,1\n").repeated(MaxGridListGrids);
        QVERIFY(!parseLegacyGridFile(text).tooLarge);
        QCOMPARE(parseLegacyGridFile(text).grids.size(), MaxGridListGrids);
        text += "1,1\n";
        const LegacyGridFile f = parseLegacyGridFile(text);
        QVERIFY(f.tooLarge);
        QVERIFY(f.grids.isEmpty());
    }

    void canvasFields()
    {
        // Spaces around a field are dropped while the two inside the name stay. True is read in
        // whatever case, but "yes" counts as false, 2.9 is cut to 2, and the colour number 255
        // gives pure blue.
        const QByteArray text = " 3840 ,2160, true ,FALSE,yes,255,ignored,  Stage  Name ,2.9,4,TRUE\r\n";
        CanvasSettings base;
        base.transparentCanvas = true;
        base.gridNumbers = true;
        base.gradStartCol = QColor(1, 2, 3);
        const CanvasSettings c = legacyCanvas(parseLegacyGridFile(text), base);
        QCOMPARE(c.outH, QStringLiteral("3840"));
        QCOMPARE(c.outV, QStringLiteral("2160"));
        QVERIFY(c.raster);
        QVERIFY(!c.originCursor);
        QVERIFY(!c.largeText);
        QCOMPARE(c.textColour.rgba(), QColor(0, 0, 255).rgba());
        QCOMPARE(c.canvasName, QStringLiteral("Stage  Name"));
        QCOMPARE(c.TP, 2);
        QCOMPARE(c.tileIdStyle, 4);
        QVERIFY(c.dropShadow);
        // What the format does not hold keeps its value.
        QVERIFY(c.transparentCanvas);
        QVERIFY(c.gridNumbers);
        QCOMPARE(c.gradStartCol, QColor(1, 2, 3));
    }

    void shortCanvasLineKeepsTheRest()
    {
        CanvasSettings base;
        base.canvasName = QStringLiteral("kept");
        base.TP = 5;
        // Three fields set the two sizes and raster. The settings whose fields are absent come
        // from base, so a short line does not reset them.
        const CanvasSettings c = legacyCanvas(parseLegacyGridFile("1280,720,False"), base);
        QCOMPARE(c.outH, QStringLiteral("1280"));
        QVERIFY(!c.raster);
        QCOMPARE(c.canvasName, QStringLiteral("kept"));
        QCOMPARE(c.TP, 5);
    }

    void oddValuesAreClampedNotTrusted()
    {
        // Numbers out of range are moved to the nearest limit: 99 becomes 6 for TP and -3 becomes
        // 0 for tileIdStyle.
        const CanvasSettings c =
            legacyCanvas(parseLegacyGridFile("1e308,-5,nan,,,99999999999999,,n,99,-3,"), CanvasSettings());
        QCOMPARE(c.outH, QStringLiteral("1e308")); // texts stay as written
        QCOMPARE(c.outV, QStringLiteral("-5"));
        QCOMPARE(c.TP, 6);
        QCOMPARE(c.tileIdStyle, 0);
        QVERIFY(!c.raster);
    }

    void gridFields()
    {
        const QByteArray text = "1920,1080,True,True,True,0,,N,0,0,True\n"
                                " 84 ,168,15.5,4, -10 ,0,>Left\\nTop,Red,True,TRUE,true, True ,1,yes,,True\n"
                                "42,42\n";
        const QList<GridRow> rows = legacyRows(parseLegacyGridFile(text));
        QCOMPARE(rows.size(), 2);
        const GridRow &a = rows[0];
        QCOMPARE(a.text[ColTileX], QStringLiteral("84"));
        QCOMPARE(a.text[ColCols], QStringLiteral("15.5"));
        QCOMPARE(a.text[ColOffsetX], QStringLiteral("-10"));
        QCOMPARE(a.name(), QStringLiteral(">Left\\nTop"));
        QCOMPARE(a.background, QStringLiteral("Red"));
        // Only eight of the ten checks come from the line. "1", "yes" and the empty field give
        // false, and the last two have no field in the format, so they stay false.
        const std::array<bool, 10> checks{true, true, true, true, false, false, false, true, false, false};
        QCOMPARE(a.checks, checks);
        QVERIFY(a.type.isEmpty());
        const GridRow &b = rows[1];
        QCOMPARE(b.text[ColTileY], QStringLiteral("42"));
        QVERIFY(b.text[ColCols].isEmpty());
        QVERIFY(b.background.isEmpty());
        QCOMPARE(b.checks, (std::array<bool, 10>{}));
    }

    void encodings()
    {
        // The first text is UTF-8. In the second the byte FC alone is not valid UTF-8 and is read
        // as in Latin-1, and in the third the byte order mark must go before the width is read.
        // Its literal is split because the digits of 640 would otherwise be taken into the hex
        // escape.
        QCOMPARE(legacyCanvas(parseLegacyGridFile("1,1,,,,,,B\xc3\xbchne"), CanvasSettings()).canvasName,
                 QStringLiteral("Bühne"));
        QCOMPARE(legacyCanvas(parseLegacyGridFile("1,1,,,,,,B\xfchne"), CanvasSettings()).canvasName,
                 QStringLiteral("Bühne"));
        QCOMPARE(legacyCanvas(parseLegacyGridFile("\xef\xbb\xbf" "640,1"), CanvasSettings()).outH,
                 QStringLiteral("640"));
    }
};

// No window or font is needed, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestLegacyGridFile)
#include "tst_legacygridfile.moc"
