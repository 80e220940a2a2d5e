// Window1::BuildGrid: what it stores in the row and in the window.
#include "core/debuglog.h"
#include "core/platform.h"
#include "core/datafolder.h"
#include "core/gridprefs.h"
#include "core/prefranges.h"
#include "core/prefs.h"
#include "core/services.h"
#include "render/paintcontext.h"
#include "render/picturememory.h"
#include "document/window1.h"
#include "render/busycursor.h"
#include "renderfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;
using tessaly::testing::logTexts;

namespace {

// The fixed cells are a tile height of 10 and 2 rows, so the picture is tileX times cols wide and
// 20 high: "20" and "4" give 80 x 20.
GridRow gridRow(const QString &tileX, const QString &cols)
{
    GridRow r;
    r.text = {tileX, "10", cols, "2", "0", "0", ""};
    r.background = "Full Red";
    return r;
}

} // namespace

// Each test calls BuildGrid with a row index and then checks three places: the picture kept in the
// document's row, the scaled size and rebuild flag kept in the window, and the log lines written
// on the way.
class TestBuildGrid : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The window is one shared instance, so rows, scale and log left by an earlier test are
        // replaced here before each test and each data row.
        m_window = Window1::instance();
        m_window->document()->removeAllRows();
        m_window->document()->appendRow(gridRow("10", "3"));
        m_window->document()->appendRow(gridRow("20", "4"));
        // The scale is in percent, and the scaled sides are cut, not rounded: 20 x 0.57 = 11.4
        // gives 11, and 45.6 gives 45.
        m_window->mScale = 57;
        DebugLog::instance().setEnabled(true);
        DebugLog::instance().clear();
    }

    void storesPictureAndScaledSize()
    {
        // Set beforehand so that the check further down shows BuildGrid itself clearing the flag.
        m_window->rebuild = true;
        m_window->BuildGrid(1);
        const QImage pic = m_window->document()->rowAt(1).picture;
        QCOMPARE(pic.size(), QSize(80, 20));
        QCOMPARE(pic.pixelColor(5, 5), QColor(Qt::red));
        // Only the row asked for is rendered; its neighbour keeps a null picture.
        QVERIFY(m_window->document()->rowAt(0).picture.isNull());
        QCOMPARE(m_window->scaledWidth, 45); // 80 x 0.57 = 45.6
        QCOMPARE(m_window->scaledHeight, 11);
        QVERIFY(!m_window->rebuild);
        const QStringList lines = logTexts();
        // The row index is joined straight onto the name in the opening log line. The closing line
        // carries the elapsed time and is written only when the call runs to its end.
        QCOMPARE(lines.first(), QStringLiteral("BuildGrid1"));
        QVERIFY(lines.last().startsWith("BuildGrid in ("));
        QVERIFY(lines.last().endsWith("ms)"));
    }

    void longRenderShowsTheWaitCursor_data()
    {
        QTest::addColumn<QStringList>("cells"); // tile X, tile Y, columns, rows
        QTest::addColumn<bool>("waits");
        QTest::newRow("80 x 20") << QStringList{"20", "10", "4", "2"} << false;
        // About 8.3 million pixels in 576 tiles: neither number is high enough for the wait
        // cursor.
        QTest::newRow("3840 x 2160 of 120 px tiles") << QStringList{"120", "120", "32", "18"} << false;
        // Many pixels alone are enough: 8000 x 4400 is 35.2 million, though there are just 220
        // tiles.
        QTest::newRow("8000 x 4400: a picture of 35 million pixels") << QStringList{"400", "400", "20", "11"} << true;
        // Many tiles alone are enough too: the picture has only a million pixels, but each of them
        // is a tile with its own edge.
        QTest::newRow("a million 1 px tiles with edges") << QStringList{"1", "1", "1000", "1000"} << true;
    }
    void longRenderShowsTheWaitCursor()
    {
        QFETCH(QStringList, cells);
        QFETCH(bool, waits);
        GridRow row = gridRow(cells[0], cells[2]);
        // gridRow fixes the tile height and the row count, so both are overwritten to get the size
        // under test.
        row.text[ColTileY] = cells[1];
        row.text[ColRows] = cells[3];
        row.setCheck(ColGrid, true);
        m_window->document()->setRow(1, row);
        DebugLog::instance().setEnabled(false);
        // The counter runs on from one data row to the next, so only the difference across this
        // call is compared.
        const int before = BusyCursor::timesShown();
        m_window->BuildGrid(1);
        QVERIFY(!m_window->document()->rowAt(1).picture.isNull());
        QCOMPARE(BusyCursor::timesShown() - before, waits ? 1 : 0);
        // Taken back once the render is done.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void rowOutsideTheListRendersNothing()
    {
        // Gives row 1 a picture and the window a scaled size first; otherwise the calls below
        // would have nothing they could wrongly replace.
        m_window->BuildGrid(1);
        const QImage before = m_window->document()->rowAt(1).picture;
        // A value no render here produces (row 1 gives 45), so finding 7 afterwards means the
        // field was not written.
        m_window->scaledWidth = 7;
        // The list holds rows 0 and 1. An index past the end still writes its opening log line,
        // but changes neither picture nor scaled size; -1 leaves the scaled size alone as well.
        m_window->BuildGrid(7);
        QCOMPARE(m_window->document()->rowAt(1).picture, before); // not the last row's
        QVERIFY(m_window->document()->rowAt(0).picture.isNull());
        QCOMPARE(m_window->scaledWidth, 7);
        QVERIFY(logTexts().contains("BuildGrid7"));
        m_window->BuildGrid(-1);
        QCOMPARE(m_window->scaledWidth, 7);
    }

    void emptyList()
    {
        m_window->document()->removeAllRows();
        m_window->rebuild = true;
        m_window->scaledWidth = 9;
        // Index 0 is out of range in an empty list. The call still clears rebuild and writes the
        // timing line, unlike a row whose size comes to nothing, which ends without that line.
        m_window->BuildGrid(0);
        QVERIFY(!m_window->rebuild);
        QCOMPARE(m_window->scaledWidth, 9);
        QVERIFY(logTexts().last().startsWith("BuildGrid in ("));
    }

    void sizeZeroClearsTheOldPicture_data()
    {
        QTest::addColumn<QString>("tileX");
        QTest::addColumn<QString>("cols");
        // Whether "Build no Grid" is logged: it is for a tile side of 0, but not when the column
        // count is 0 or the picture is too wide.
        QTest::addColumn<bool>("noGridLine");
        QTest::newRow("tile width 0") << "0" << "3" << true;
        // Behaves like 0: the width is cut to whole pixels, not rounded up to 1.
        QTest::newRow("tile width 0.9") << "0.9" << "3" << true;
        QTest::newRow("no columns") << "10" << "0" << false;
        // 200 tiles of 200 pixels would make a picture 40000 pixels wide.
        QTest::newRow("too wide") << "200" << "200" << false;
    }
    void sizeZeroClearsTheOldPicture()
    {
        QFETCH(QString, tileX);
        QFETCH(QString, cols);
        QFETCH(bool, noGridLine);
        // A good render comes first, so that a null picture later means the old one was removed
        // and not that none ever existed.
        m_window->BuildGrid(0);
        QVERIFY(!m_window->document()->rowAt(0).picture.isNull());
        m_window->document()->setCellText(0, ColTileX, tileX);
        m_window->document()->setCellText(0, ColCols, cols);
        m_window->scaledWidth = 3;
        // Drops the lines of the first render, so that lines.first() belongs to the second call.
        DebugLog::instance().clear();
        m_window->BuildGrid(0);
        QVERIFY(m_window->document()->rowAt(0).picture.isNull());
        QCOMPARE(m_window->scaledWidth, 3);
        const QStringList lines = logTexts();
        QCOMPARE(lines.first(), QStringLiteral("BuildGrid0"));
        QCOMPARE(lines.contains("Build no Grid"), noGridLine);
        QVERIFY(!lines.last().startsWith("BuildGrid in ("));
    }

    void pictureThatCannotBeAllocatedIsRefused()
    {
        // Memory runs out for the picture: the render is refused with a log
        // line and one message naming the grid, the old picture goes, and
        // nothing else happens (no crash, no second message for the same
        // grid at the next refresh).
        QStringList messages;
        Services::setMessageHandler([&](const MessageRequest &r, QWidget *) {
            // The bar marks where the message ends and the explanation begins, so the startsWith
            // check below covers the whole message, not just its opening words.
            messages << r.message + QLatin1Char('|') + r.explanation;
            return MessageAnswer::Action;
        });
        m_window->document()->setCellText(1, ColName, QStringLiteral("Big Wall"));
        m_window->BuildGrid(1);
        QVERIFY(!m_window->document()->rowAt(1).picture.isNull());
        // Every picture allocation now fails, as it would with memory exhausted, until nullptr
        // puts the normal allocator back.
        setPictureAllocator([](size_t, bool) -> void * { return nullptr; });
        DebugLog::instance().clear();
        // Changes the grid from 80 x 20 to 100 x 20, the size expected in the message and in the
        // log.
        m_window->document()->setCellText(1, ColCols, QStringLiteral("5"));
        m_window->BuildGrid(1);
        // The same grid fails a second time, yet messages must still hold one entry.
        m_window->BuildGrid(1);
        setPictureAllocator(nullptr);
        Services::setMessageHandler({});
        QVERIFY(m_window->document()->rowAt(1).picture.isNull());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(QStringLiteral("The grid \"Big Wall\" is too large for memory.|")),
                 qPrintable(messages.first()));
        QVERIFY(messages.first().contains(QStringLiteral("100 x 20")));
        QVERIFY(logTexts().contains(QStringLiteral("Out of memory for a picture of 100x20")));
        // Memory back: the grid renders again.
        m_window->BuildGrid(1);
        QCOMPARE(m_window->document()->rowAt(1).picture.size(), QSize(100, 20));
    }

    void hostileRasterSizeFromThePreferenceFile_data()
    {
        // The bytes go into the JSON unchanged, so a row can hold a bare number or, with its own
        // quotes, a text.
        QTest::addColumn<QByteArray>("stored"); // the defRasterSize value as written in Tessaly.pref
        QTest::addColumn<bool>("rasterDrawn");  // the outermost raster line
        QTest::newRow("int max") << QByteArray("2147483647") << true;
        QTest::newRow("int min") << QByteArray("-2147483648") << false;
        QTest::newRow("past 2^32") << QByteArray("4294967297") << true;
        QTest::newRow("-2^63") << QByteArray("-9223372036854775808") << false;
        QTest::newRow("1e300") << QByteArray("1e300") << true;
        QTest::newRow("-1e300") << QByteArray("-1e300") << false;
        QTest::newRow("text 1e300") << QByteArray("\"1e300\"") << true;
        QTest::newRow("largest allowed") << QByteArray("1000") << true;
        QTest::newRow("smallest allowed") << QByteArray("-1") << false;
    }
    void hostileRasterSizeFromThePreferenceFile()
    {
        // A hand-edited preference file: the raster size is held to -1..1000
        // where it is read, so a 2200 x 2200 grid keeps its colour inside
        // the 1001 raster outlines, and its logo stays in the picture.
        QFETCH(QByteArray, stored);
        QFETCH(bool, rasterDrawn);
        QTemporaryDir dir;
        setDataFolderOverride(dir.path());
        {
            // The inner scope closes the file, which flushes it to disk before Load reads it.
            QFile f(QDir(dir.path()).filePath(QStringLiteral("Tessaly.pref")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{ \"defRasterSize\": " + stored + ", \"brCursor\": true }");
        }
        PreferencesModule::Initialize(QStringLiteral("Tessaly"));
        QVERIFY(PreferencesModule::Preferences()->Load());
        // Also places the logo probe at the end: 1000 puts it at (997, 1057), -1 at (1998, 2058).
        const int read = readGridPrefs().defRasterSize;
        QVERIFY2(kRasterSizeRange.contains(read), qPrintable(QString::number(read)));

        GridRow g = gridRow("220", "10");
        g.text[ColTileY] = QStringLiteral("220");
        g.text[ColRows] = QStringLiteral("10");
        g.setCheck(ColRaster, true);
        g.setCheck(ColLogo, true);
        m_window->document()->replaceAll({g}, {}, m_window->document()->canvas());
        QImage logo(400, 200, QImage::Format_ARGB32_Premultiplied);
        logo.fill(Qt::blue);
        m_window->icon = logo;
        m_window->logoCenter = false;
        m_window->BuildGrid(0);
        // Undone only after BuildGrid, but before the picture checks, because a failing check
        // returns from the function at once.
        PreferencesModule::Reset();
        setDataFolderOverride(QString());
        const QImage pic = m_window->document()->rowAt(0).picture;
        QCOMPARE(pic.size(), QSize(2200, 2200));
        // The nearest edge is the bottom one, 2200 - 1190 = 1010 pixels away, which 1001 nested
        // one-pixel outlines do not reach.
        QCOMPARE(pic.pixelColor(1150, 1190), QColor(Qt::red)); // inside the outlines, below the logo
        // Halfway down the left edge only the outermost outline can turn the pixel white; at -1
        // none is drawn.
        QCOMPARE(pic.pixelColor(0, 1100) == QColor(Qt::white), rasterDrawn);
        // The logo sits inside the picture, above the bottom-right corner.
        QCOMPARE(pic.pixelColor(2200 - read - 3 - 200, 2200 - read - 3 - 140), QColor(Qt::blue));
    }

private:
    Window1 *m_window = nullptr;
};

// Creates the application object that the override cursor needs.
QTEST_MAIN(TestBuildGrid)
#include "tst_buildgrid.moc"
