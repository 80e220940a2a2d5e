/*
 * Checks a writer and a reader of grid list XML against each other and against fixed texts.
 * gridListText turns a GridListData into bytes, parseGridList turns bytes plus a base
 * CanvasSettings into a GridListFileContent, and the tests look at exact output, at values that
 * survive a round trip, and at which inputs are refused and with what status. The helpers build
 * small documents, hand written text to xmllint as a second opinion, and compare two documents
 * field by field. Each test builds its own data, so the tests share no mutable state and do not
 * depend on the order they run in.
 */
#include "core/platform.h"
#include "files/gridlistfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

// QTest keeps the cells of a data table by meta type, so roundTrip can fetch a GridListData only
// when the type is declared. The declaration has to stand at global scope with the qualified name,
// and ahead of its first use in addColumn.
Q_DECLARE_METATYPE(tessaly::GridListData)

namespace {

// Repeated literally in the expected texts of eightLineFile and emptyListFile, so a change here
// must be made there too.
const QString Version = QStringLiteral("2.220-1728");

// Builds a row whose numbers and check boxes match the grid element spelled out in eightLineFile,
// with the name as the one thing that varies. Changing a value here breaks that test's expected
// bytes.
GridRow gridRow(const QString &name)
{
    GridRow g;
    // The order is that of the text columns: tileX, tileY, cols, rows, offX, offY and then the
    // name, as the written attributes show.
    g.text = {QStringLiteral("84"), QStringLiteral("168"), QStringLiteral("15"), QStringLiteral("4"),
              QStringLiteral("0"),  QStringLiteral("0"),   name};
    g.background = QStringLiteral("25% Colour");
    g.type = QStringLiteral("PX-84");
    // Ticks the boxes up to and including ColCB and clears the later ones. In the file that gives
    // True from grid to colorBars, and False for gradTile and gridStats.
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        g.setCheck(c, c <= ColCB);
    return g;
}

// The base document of most round trip rows. It sets just the canvas name, text colour and
// palette, so the other canvas attributes in the expected texts come from the defaults of
// CanvasSettings and change with them.
GridListData oneGridOneBlank()
{
    GridListData d;
    d.canvas.canvasName = QStringLiteral("Main");
    d.canvas.textColour = QColor(0, 0, 0);
    d.customPalette = QStringLiteral("#1B8F8B00,#6BD83500,#2F3E9200");
    d.rows << gridRow(QStringLiteral("Screen One"));
    // The members are grid, column, row and a flag, so this is column 3, row 2 of the first grid.
    // The file writes the row first: row="2" col="3".
    d.blank << Tile{0, 3, 2, true};
    return d;
}

// Returns an empty string when xmllint accepts the text and a message otherwise. Callers compare
// the result with QString(), so that a failure prints the reason.
QString lint(const QByteArray &text)
{
    const QString xmllint = QStringLiteral(TESSALY_XMLLINT);
    // A build configured without xmllint makes the calling tests fail with this message; they are
    // not skipped.
    if (xmllint.isEmpty())
        return QStringLiteral("xmllint was not found when the build was configured");
    QProcess p;
    // The lone dash makes xmllint read standard input, so no temporary file is needed; --noout
    // keeps it from echoing the document.
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("-")});
    p.write(text);
    // xmllint reads until the end of its input. Without closing the channel it would go on waiting
    // and the call below would run into its timeout of 30 seconds.
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError());
    return QString();
}

// The parsed document compared field by field with what was written.
void compareData(const GridListData &got, const GridListData &want)
{
    // By default a failed QCOMPARE returns from the function it stands in. Here that is this
    // helper: the test is marked as failed, the later fields are not compared, and the caller
    // carries on.
    QCOMPARE(got.canvas.canvasName, want.canvas.canvasName);
    QCOMPARE(got.canvas.outH, want.canvas.outH);
    QCOMPARE(got.canvas.outV, want.canvas.outV);
    QCOMPARE(got.canvas.raster, want.canvas.raster);
    QCOMPARE(got.canvas.originCursor, want.canvas.originCursor);
    QCOMPARE(got.canvas.transparentCanvas, want.canvas.transparentCanvas);
    QCOMPARE(got.canvas.largeText, want.canvas.largeText);
    // Compared as packed 8-bit channels, since the file holds a colour as one 32-bit value.
    // Comparing QColor itself would also look at its colour model and its wider internal channels.
    QCOMPARE(got.canvas.textColour.rgba(), want.canvas.textColour.rgba());
    QCOMPARE(got.canvas.gridColour, want.canvas.gridColour);
    QCOMPARE(got.canvas.TP, want.canvas.TP);
    QCOMPARE(got.canvas.tileIdStyle, want.canvas.tileIdStyle);
    QCOMPARE(got.canvas.dropShadow, want.canvas.dropShadow);
    QCOMPARE(got.canvas.gridNumbers, want.canvas.gridNumbers);
    // The gradient colour is written on the grid elements, not on the canvas. With no rows it is
    // nowhere in the file, and the reader keeps the colour of its base settings instead.
    if (!want.rows.isEmpty())
        QCOMPARE(got.canvas.gradStartCol.rgba(), want.canvas.gradStartCol.rgba());
    QCOMPARE(got.customPalette, want.customPalette);
    // Must come before the loop: a difference in size returns here, which keeps got.rows[r] within
    // range.
    QCOMPARE(got.rows.size(), want.rows.size());
    for (qsizetype r = 0; r < want.rows.size(); ++r) {
        QCOMPARE(got.rows[r].text, want.rows[r].text);
        QCOMPARE(got.rows[r].background, want.rows[r].background);
        QCOMPARE(got.rows[r].type, want.rows[r].type);
        QCOMPARE(got.rows[r].checks, want.rows[r].checks);
    }
    // List comparison depends on order, so the expected blanks must already be grouped by grid the
    // way the reader delivers them.
    QCOMPARE(got.blank, want.blank);
}

// Wraps raw XML in one canvas for the tests of single values. Nothing is escaped here, so callers
// write an ampersand as &amp; themselves.
QByteArray file(const QByteArray &canvasAttributes, const QByteArray &inner = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gridList><canvas " + canvasAttributes + ">" + inner
        + "</canvas></gridList>";
}

} // namespace

// QTest runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once per row and fetches its cells by
// column name; the names in addColumn and QFETCH therefore have to agree.
class TestGridListFile : public QObject
{
    Q_OBJECT

private slots:
    // Pins the written form byte for byte: attribute order, indentation, line ends and the
    // spelling of True and False.
    void eightLineFile()
    {
        // The leading byte of an &h colour is transparency, 255 minus alpha. Opaque black is
        // therefore &h00000000, while the default gradient colour, black with alpha 0, becomes
        // &hFF000000. The ampersand itself is escaped as &amp;.
        const QByteArray want =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gridList xmlns:xml=\"http://www.w3.org/XML/1998/namespace\">\n"
            "  <canvas version=\"2.220-1728\" canvasName=\"Main\" outH=\"1920\" outV=\"1080\" raster=\"True\" "
            "originCursor=\"True\" transparentCanvas=\"False\" largeText=\"True\" textColour=\"&amp;h00000000\" "
            "colourGrid=\"True\" colourGridPopUp=\"0\" textPosition=\"0\" colDtype=\"0\" dropShadow=\"True\" "
            "gridNumbers=\"False\" customPalette=\"#1B8F8B00,#6BD83500,#2F3E9200\">\n"
            "    <grid partName=\"PX-84\" gridName=\"Screen One\" tileX=\"84\" tileY=\"168\" cols=\"15\" rows=\"4\" "
            "offX=\"0\" offY=\"0\" background=\"25% Colour\" grid=\"True\" raster=\"True\" tileID=\"True\" "
            "circle=\"True\" cross=\"True\" corner=\"True\" logo=\"True\" colorBars=\"True\" gradTile=\"False\" "
            "gridStats=\"False\" gradStartCol=\"&amp;hFF000000\">\n"
            "      <blanking row=\"2\" col=\"3\"/>\n"
            "    </grid>\n"
            "  </canvas>\n"
            "</gridList>\n";
        const QByteArray got = gridListText(oneGridOneBlank(), Version);
        QCOMPARE(got, want);
        QCOMPARE(got.count('\n'), 8);
        QCOMPARE(lint(got), QString());
    }

    // With the rows gone the canvas has no children and must shrink to an empty-element tag. The
    // blank of grid 0 stays in the data on purpose, to show that it is dropped without an error.
    void emptyListFile()
    {
        GridListData d = oneGridOneBlank();
        d.rows.clear();
        const QByteArray got = gridListText(d, Version);
        const QByteArray want =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gridList xmlns:xml=\"http://www.w3.org/XML/1998/namespace\">\n"
            "  <canvas version=\"2.220-1728\" canvasName=\"Main\" outH=\"1920\" outV=\"1080\" raster=\"True\" "
            "originCursor=\"True\" transparentCanvas=\"False\" largeText=\"True\" textColour=\"&amp;h00000000\" "
            "colourGrid=\"True\" colourGridPopUp=\"0\" textPosition=\"0\" colDtype=\"0\" dropShadow=\"True\" "
            "gridNumbers=\"False\" customPalette=\"#1B8F8B00,#6BD83500,#2F3E9200\"/>\n"
            "</gridList>\n";
        QCOMPARE(got, want);
        // The blanked tile has no grid to stand under; reading gives an empty list.
        const GridListFileContent back = parseGridList(got, CanvasSettings());
        QVERIFY(back.ok());
        QVERIFY(back.data.rows.isEmpty());
        QVERIFY(back.data.blank.isEmpty());
        QCOMPARE(lint(got), QString());
    }

    // The writer has to collect blanks by grid from a list in mixed order, keep the list order
    // within a grid, and leave out entries whose grid does not exist.
    void blanksStandUnderTheirGridInOrder()
    {
        GridListData d;
        d.rows << gridRow(QStringLiteral("A")) << gridRow(QStringLiteral("B")) << gridRow(QStringLiteral("C"));
        // The grids come in the order 2, 0, 7, 2, 0. The second entry has its flag off and is
        // written all the same; read back, its flag is on, as the expected list below shows.
        d.blank << Tile{2, 1, 1, true} << Tile{0, 5, 6, false} << Tile{7, 1, 1, true} << Tile{2, 9, 8, true}
                << Tile{0, 2, 3, true};
        const QByteArray text = gridListText(d, Version);
        const QList<QByteArray> lines = text.split('\n');
        // A: two blanks in list order; B: an empty-element tag; C: two blanks.
        QVERIFY(lines[3].startsWith("    <grid ") && lines[3].endsWith("\">"));
        QCOMPARE(lines[4], QByteArray("      <blanking row=\"6\" col=\"5\"/>"));
        QCOMPARE(lines[5], QByteArray("      <blanking row=\"3\" col=\"2\"/>"));
        QCOMPARE(lines[6], QByteArray("    </grid>"));
        QVERIFY(lines[7].startsWith("    <grid ") && lines[7].endsWith("/>"));
        QCOMPARE(lines[9], QByteArray("      <blanking row=\"1\" col=\"1\"/>"));
        QCOMPARE(lines[10], QByteArray("      <blanking row=\"8\" col=\"9\"/>"));
        // The entry of grid 7 has no row: written nowhere.
        QCOMPARE(text.count("<blanking"), 4);
        const GridListFileContent back = parseGridList(text, CanvasSettings());
        QVERIFY(back.ok());
        // The same tiles as above in file order: both of grid 0, then both of grid 2. Grid 7 is
        // gone.
        const QList<Tile> want{{0, 5, 6, true}, {0, 2, 3, true}, {2, 1, 1, true}, {2, 9, 8, true}};
        QCOMPARE(back.data.blank, want);
    }

    // Each row but the last changes a copy of the simple document, so a failing row points at the
    // one kind of content it varies.
    void roundTrip_data()
    {
        QTest::addColumn<GridListData>("data");

        GridListData plain = oneGridOneBlank();
        QTest::newRow("one grid, one blank") << plain;

        GridListData escapes = plain;
        escapes.canvas.canvasName = QStringLiteral("A & B <\"C\"> 'd'");
        // The double backslash puts a backslash and the letter n into the name, not a line feed.
        // Both characters must come back as they are.
        escapes.rows[0].text[ColName] = QStringLiteral(">Stage\\nLeft & \"right\" <x>");
        escapes.rows[0].background = QStringLiteral("R&D <mix>");
        escapes.rows[0].type = QStringLiteral("PX \"84\" & co");
        QTest::newRow("escapes") << escapes;

        // An XML parser turns a bare tab or line end in an attribute value into a space, so these
        // texts survive just when they are written as character references. The blanks at the ends
        // show that nothing is trimmed, not even in a number column.
        GridListData whitespace = plain;
        whitespace.canvas.canvasName = QStringLiteral("  tab\there  ");
        whitespace.rows[0].text[ColName] = QStringLiteral("line\nfeed\r\nand cr ");
        whitespace.rows[0].text[ColOffsetX] = QStringLiteral(" 12 ");
        QTest::newRow("tab, line feed, blanks") << whitespace;

        // The last character of the canvas name lies beyond U+FFFF: two UTF-16 units in the
        // QString but a single character in UTF-8.
        GridListData unicode = plain;
        unicode.canvas.canvasName = QStringLiteral("Bühne – Süd 舞台 \U0001F3AC");
        unicode.rows[0].text[ColName] = QStringLiteral("Écran ÿ €");
        QTest::newRow("non-ASCII") << unicode;

        // The size, offset and output fields are text to the file code. What is no usable number,
        // or is empty, must come back unchanged and not be corrected or replaced by a default.
        GridListData odd = plain;
        odd.rows[0].text = {QStringLiteral("1e308"), QStringLiteral("-5"), QStringLiteral("15.5"),
                            QStringLiteral("4.5"),   QStringLiteral("nan"), QStringLiteral("99999999"),
                            QString()};
        odd.canvas.outH = QStringLiteral("2*960");
        odd.canvas.outV = QString();
        odd.rows[0].background = QString();
        odd.rows[0].type = QString();
        QTest::newRow("half tiles, odd and empty texts") << odd;

        GridListData settings = plain;
        // A reference into the row's own copy, so the assignments below do not touch the simple
        // document.
        CanvasSettings &c = settings.canvas;
        c.raster = false;
        c.originCursor = false;
        c.transparentCanvas = true;
        c.largeText = false;
        c.dropShadow = false;
        c.gridNumbers = true;
        c.gridColour = 2;
        c.TP = 6;
        c.tileIdStyle = 4;
        // Alpha is turned round when written: 0x80 is stored as 0xFF - 0x80 = 0x7F, and reading
        // has to turn it back. The same happens to the gradient colour, where 0xC0 is stored as
        // 0x3F.
        c.textColour = QColor(0x12, 0x34, 0x56, 0x80);
        c.gradStartCol = QColor(0, 255, 0, 0xC0);
        settings.customPalette = QStringLiteral("&cFF000000,#00FF00,&c0000FF80");
        // Neighbouring columns get opposite states, so two boxes swapped between writer and reader
        // would show.
        for (int col = FirstCheckColumn; col <= LastCheckColumn; ++col)
            settings.rows[0].setCheck(col, col % 2 == 1);
        QTest::newRow("canvas settings, colours with alpha, check boxes") << settings;

        GridListData many;
        for (int i = 0; i < 12; ++i) {
            many.rows << gridRow(QStringLiteral("G%1").arg(i));
            many.rows.last().setCheck(ColGrad, i % 3 == 0);
        }
        // 7 and 12 share no factor, so the blanks visit the grids in the order 0, 7, 2, 9 and so
        // on, reaching all twelve before repeating. Each grid ends up with three or four blanks
        // that are scattered through the list and have to be gathered.
        for (int i = 0; i < 40; ++i)
            many.blank << Tile{(i * 7) % 12, i % 5 + 1, i % 3 + 1, true};
        QTest::newRow("twelve grids, blanks spread") << many;
    }

    // Writes, checks with xmllint, reads and compares, then writes again. The second text catches
    // differences that compareData does not look at.
    void roundTrip()
    {
        QFETCH(GridListData, data);
        const QByteArray text = gridListText(data, Version);
        QVERIFY(!text.isEmpty());
        QCOMPARE(lint(text), QString());
        const GridListFileContent back = parseGridList(text, CanvasSettings());
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.canvasElements, 1);
        // Blanks come back grouped by grid, each grid's in list order.
        GridListData want = data;
        // Rebuilds what the reader should deliver: the outer loop gives the order of the grids,
        // and the inner one keeps the list order within each grid. The flag is set because a blank
        // that stands in the file is on.
        QList<Tile> grouped;
        for (int r = 0; r < data.rows.size(); ++r)
            for (const Tile &t : data.blank)
                if (t.grid == r)
                    grouped << Tile{t.grid, t.col, t.row, true};
        want.blank = grouped;
        compareData(back.data, want);
        // Written again, the same bytes.
        QCOMPARE(gridListText(back.data, Version), text);
    }

    // XML 1.0 has no way to hold certain code points, not even as character references. The writer
    // must drop them and keep the rest, where failing or writing a broken file would lose the
    // user's document.
    void charactersXmlCannotHoldAreLeftOut()
    {
        GridListData d = oneGridOneBlank();
        // U+0001, U+001B and U+FFFE lie outside the characters XML allows, so "ab" is left. In the
        // name below, a lone surrogate and a vertical tab go the same way and leave "xy".
        d.canvas.canvasName = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0xFFFE) + QChar(0x1B);
        d.rows[0].text[ColName] = QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y") + QChar(0x0B);
        const GridListData before = d;
        const QByteArray text = gridListText(d, Version);
        QVERIFY(!text.isEmpty());
        QCOMPARE(lint(text), QString());
        const GridListFileContent back = parseGridList(text, CanvasSettings());
        QVERIFY(back.ok());
        QCOMPARE(back.data.canvas.canvasName, QStringLiteral("ab"));
        QCOMPARE(back.data.rows[0].name(), QStringLiteral("xy"));
        QCOMPARE(d.canvas.canvasName, before.canvas.canvasName); // the document keeps them
    }

    // Files built to take the reader far longer than their size, or to hold
    // text that cannot be written back as read, are not XML to it.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        // A fragment that the error message must contain, so that a row cannot pass by being
        // refused for some other cause.
        QTest::addColumn<QString>("reason");
        QByteArray attributes;
        // The names are numbered because a repeated attribute is already malformed XML and would
        // be refused before the count mattered.
        for (int i = 0; i < 100000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("a canvas with 100,000 attributes") << "<gridList><canvas" + attributes + "/></gridList>"
                                                          << "more than 64 attributes";
        // The tags are balanced, so the depth is the one thing wrong with this text.
        QTest::newRow("a grid nested 20,000 deep")
            << "<gridList><canvas><grid>" + QByteArray("<a>").repeated(20000) + QByteArray("</a>").repeated(20000)
                   + "</grid></canvas></gridList>"
            << "nested more than 32 deep";
        // The prefixes differ while the namespace is the same, since declaring one prefix twice on
        // an element would be an error of its own.
        QByteArray declarations;
        for (int i = 0; i < 17; ++i)
            declarations += " xmlns:p" + QByteArray::number(i) + "=\"u\"";
        QTest::newRow("17 namespace declarations") << "<gridList" + declarations + "><canvas/></gridList>"
                                                   << "namespace declarations";
        // An attribute-list declaration can supply a default, so the canvas would gain a
        // canvasName that its own tag does not show.
        QTest::newRow("an attribute-list declaration")
            << QByteArray("<!DOCTYPE gridList [<!ATTLIST canvas canvasName CDATA \"x\">]>"
                          "<gridList><canvas/></gridList>")
            << "attribute lists";
        // Expanding %p; declares the entity n, which the canvas then uses. Declarations that are
        // themselves produced by expansion are refused, while a plainly declared entity is
        // accepted, as a row of structure_data shows.
        QTest::newRow("a parameter entity")
            << QByteArray("<!DOCTYPE gridList [<!ENTITY % p \"<!ENTITY n 'x'>\"> %p;]><gridList><canvas "
                          "canvasName=\"&n;\"/></gridList>")
            << "parameter entities";
        // One reference more than the 256 named in the message. The entity is a single character,
        // so it is the number of references that counts and not the size of the expanded text.
        QTest::newRow("257 references to a declared entity")
            << "<!DOCTYPE gridList [<!ENTITY n \"x\">]><gridList><canvas canvasName=\""
                   + QByteArray("&n;").repeated(257) + "\"/></gridList>"
            << "entities more than 256 times";
        // UTF-7 carries UTF-16 units in base64 between + and -, so it can spell a surrogate
        // without its partner. Such text has no valid UTF-8 form and could not be written back.
        QTest::newRow("UTF-7 that decodes to half a surrogate pair")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><gridList><canvas outH=\"+280-\"/></gridList>")
            << "unpaired surrogate";
        // The exclamation mark is not in the base64 alphabet.
        QTest::newRow("UTF-7 with broken base64")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><gridList><canvas canvasName=\"+!!-\"/>"
                          "</gridList>")
            << "not valid UTF-7";
        QTest::newRow("EUC-JP with a code no character is assigned to")
            << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-JP\"?><gridList><canvas canvasName=\"\xA4\xA2"
                          "\xA9\xA1\"/></gridList>")
            << "not valid EUC-JP";
        QTest::newRow("Shift_JIS with a code no character is assigned to")
            << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><gridList><canvas canvasName=\"\x85\x40\"/>"
                          "</gridList>")
            << "not valid Shift_JIS";
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const GridListFileContent got = parseGridList(text, CanvasSettings());
        // Refusal for these causes is reported as NotXml; TooLarge is kept apart for the counts
        // checked in limits.
        QCOMPARE(got.status, GridListFileContent::Status::NotXml);
        QVERIFY(got.data.rows.isEmpty());
        QVERIFY2(got.error.contains(reason), qPrintable(got.error));
    }

    // A file in an encoding other than UTF-8 that decodes to whole
    // characters reads, and is written back as UTF-8 to read the same.
    void otherEncodingsReadBackTheSame_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("canvasName");
        // In this row even the first digit of outH is in shifted form, which shows that decoding
        // covers the whole text and not just the name.
        QTest::newRow("UTF-7") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><gridList><canvas "
                                             "canvasName=\"B+APw-hne +2D3coQ-\" outH=\"+ADI-80\"/></gridList>")
                               << QString::fromUtf16(u"Bühne \U0001F4A1");
        // A hex escape takes as many hex digits as follow it. This one ends where it should
        // because h is not a hex digit; a name going on with a letter from a to f would need the
        // literal split.
        QTest::newRow("ISO-8859-1") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gridList><canvas "
                                                  "canvasName=\"B\xfchne\" outH=\"280\"/></gridList>")
                                    << QStringLiteral("Bühne");
        QTest::newRow("EUC-JP") << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-JP\"?><gridList><canvas "
                                              "canvasName=\"\xA5\xD1\xA5\xCD\xA5\xEB\" outH=\"280\"/></gridList>")
                                << QString::fromUtf16(u"\u30D1\u30CD\u30EB");
        // The second byte of a two-byte character may be an ASCII letter here, as p and l are, so
        // decoding has to take the bytes in pairs. The expected name is that of the EUC-JP row.
        QTest::newRow("Shift_JIS") << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><gridList><canvas "
                                                 "canvasName=\"\x83p\x83l\x83\x8B\" outH=\"280\"/></gridList>")
                                   << QString::fromUtf16(u"\u30D1\u30CD\u30EB");
    }
    void otherEncodingsReadBackTheSame()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, canvasName);
        const GridListFileContent first = parseGridList(text, CanvasSettings());
        QVERIFY2(first.ok(), qPrintable(first.error));
        QCOMPARE(first.data.canvas.canvasName, canvasName);
        QCOMPARE(first.data.canvas.outH, QStringLiteral("280"));
        // The writer always declares UTF-8, so the second reading takes another decoding path and
        // must still give the same data. These files hold no grid, so compareData leaves the
        // gradient colour out.
        const QByteArray written = gridListText(first.data, Version);
        const GridListFileContent second = parseGridList(written, CanvasSettings());
        QVERIFY(second.ok());
        compareData(second.data, first.data);
    }

    void canvasValues_data()
    {
        QTest::addColumn<QByteArray>("attributes");
        // Names the entry to look up in canvasValues, which is not always the attribute:
        // textPosition fills TP, colDtype fills tileIdStyle and colourGridPopUp fills gridColour.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("True ticks") << QByteArray("raster=\"True\"") << "raster" << QVariant(true);
        QTest::newRow("TRUE ticks") << QByteArray("raster=\"TRUE\"") << "raster" << QVariant(true);
        QTest::newRow("true ticks") << QByteArray("dropShadow=\"true\"") << "dropShadow" << QVariant(true);
        // A box is ticked by the word true in any letter case. Other words, the digit 1 and a
        // value with blanks around it leave it unticked.
        QTest::newRow("yes unticks") << QByteArray("raster=\"yes\"") << "raster" << QVariant(false);
        QTest::newRow("1 unticks") << QByteArray("gridNumbers=\"1\"") << "gridNumbers" << QVariant(false);
        QTest::newRow(" True with blanks unticks") << QByteArray("raster=\" True\"") << "raster" << QVariant(false);
        QTest::newRow("missing unticks") << QByteArray("") << "originCursor" << QVariant(false);
        // Indexes are cut toward zero, so 1.7 gives 1 and -0.5 gives 0, and are then held within
        // the choices: 99 becomes 6 for TP, 1e308 becomes 2 for gridColour. Text that is no
        // number, and nan, give 0.
        QTest::newRow("index 1.7") << QByteArray("textPosition=\"1.7\"") << "TP" << QVariant(1);
        QTest::newRow("index -0.5") << QByteArray("textPosition=\"-0.5\"") << "TP" << QVariant(0);
        QTest::newRow("index not a number") << QByteArray("colDtype=\"x\"") << "tileIdStyle" << QVariant(0);
        QTest::newRow("index 99 clamped") << QByteArray("textPosition=\"99\"") << "TP" << QVariant(6);
        QTest::newRow("index -5 clamped") << QByteArray("colDtype=\"-5\"") << "tileIdStyle" << QVariant(0);
        QTest::newRow("index 1e308 clamped") << QByteArray("colourGridPopUp=\"1e308\"") << "gridColour" << QVariant(2);
        QTest::newRow("index nan") << QByteArray("colourGridPopUp=\"nan\"") << "gridColour" << QVariant(0);
        // 255 is 0x000000FF: the top byte 0 means no transparency and the lowest byte is blue.
        QTest::newRow("textColour 255 opaque blue")
            << QByteArray("textColour=\"255\"") << "textColour" << QVariant(QColor(0, 0, 255).rgba());
        // The top byte 0x80 is transparency, so alpha is 0xFF - 0x80 = 0x7F.
        QTest::newRow("textColour &h written form") << QByteArray("textColour=\"&amp;h80123456\"") << "textColour"
                                                   << QVariant(QColor(0x12, 0x34, 0x56, 0x7F).rgba());
        QTest::newRow("textColour lower-case hex") << QByteArray("textColour=\"&amp;hff00ff00\"") << "textColour"
                                                  << QVariant(QColor(0, 255, 0, 0).rgba());
        // 4278255360 is 0xFF00FF00, green with alpha 0. It does not fit a signed 32-bit integer,
        // so the value has to be read as something wider or unsigned.
        QTest::newRow("textColour decimal above 2^31") << QByteArray("textColour=\"4278255360\"") << "textColour"
                                                      << QVariant(QColor(0, 255, 0, 0).rgba());
        // The # form is not understood for the text colour and falls back to black, although the
        // gradient colour accepts it.
        QTest::newRow("textColour # gives black") << QByteArray("textColour=\"#FF0000\"") << "textColour"
                                                 << QVariant(QColor(0, 0, 0).rgba());
        QTest::newRow("textColour missing gives black")
            << QByteArray("") << "textColour" << QVariant(QColor(0, 0, 0).rgba());
        QTest::newRow("textColour 1e308") << QByteArray("textColour=\"1e308\"") << "textColour"
                                         << QVariant(QColor(0, 0, 0).rgba());
        QTest::newRow("outH kept as written") << QByteArray("outH=\" 1e308 \"") << "outH" << QVariant(" 1e308 ");
        QTest::newRow("canvas name missing") << QByteArray("") << "canvasName" << QVariant(QString());
        QTest::newRow("palette missing is empty") << QByteArray("") << "customPalette" << QVariant(QString());
        QTest::newRow("palette as written") << QByteArray("customPalette=\"#FF0000,&amp;c00FF00\"")
                                           << "customPalette" << QVariant("#FF0000,&c00FF00");
    }

    void canvasValues()
    {
        QFETCH(QByteArray, attributes);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        CanvasSettings base;
        // The base starts ticked, with indexes above 0 and with a name. The rows that expect
        // false, 0 or an empty name thus prove that the reader resets these values and does not
        // leave the old ones standing.
        base.raster = base.originCursor = base.dropShadow = base.gridNumbers = true;
        base.TP = 3;
        base.tileIdStyle = base.gridColour = 1;
        base.canvasName = QStringLiteral("before");
        const GridListFileContent got = parseGridList(file(attributes), base);
        QVERIFY2(got.ok(), qPrintable(got.error));
        const CanvasSettings &c = got.data.canvas;
        const QHash<QString, QVariant> values{
            {QStringLiteral("raster"), c.raster},           {QStringLiteral("dropShadow"), c.dropShadow},
            {QStringLiteral("gridNumbers"), c.gridNumbers}, {QStringLiteral("originCursor"), c.originCursor},
            {QStringLiteral("TP"), c.TP},                   {QStringLiteral("tileIdStyle"), c.tileIdStyle},
            {QStringLiteral("gridColour"), c.gridColour},   {QStringLiteral("textColour"), c.textColour.rgba()},
            {QStringLiteral("outH"), c.outH},               {QStringLiteral("canvasName"), c.canvasName},
            {QStringLiteral("customPalette"), got.data.customPalette},
        };
        // Without this, a misspelt field name in the table would fetch an invalid QVariant and
        // fail with a puzzling comparison.
        QVERIFY(values.contains(field));
        QCOMPARE(values.value(field), expected);
    }

    void gradStartCol_data()
    {
        QTest::addColumn<QByteArray>("grids");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("#00FF00 opaque green") << QByteArray("<grid gradStartCol=\"#00FF00\"/>") << QColor(0, 255, 0);
        // In the # form the transparency comes last: 0x80 gives alpha 0xFF - 0x80 = 127. In the &h
        // form it comes first.
        QTest::newRow("#00FF0080") << QByteArray("<grid gradStartCol=\"#00FF0080\"/>") << QColor(0, 255, 0, 127);
        QTest::newRow("&c form") << QByteArray("<grid gradStartCol=\"&amp;c0000FF\"/>") << QColor(0, 0, 255);
        QTest::newRow("written &h form") << QByteArray("<grid gradStartCol=\"&amp;hFF000000\"/>")
                                         << QColor(0, 0, 0, 0);
        // Each grid element carries the colour but the canvas has a single setting, so a later
        // grid replaces the value of an earlier one.
        QTest::newRow("last grid counts")
            << QByteArray("<grid gradStartCol=\"#FF0000\"/><grid gradStartCol=\"#0000FF\"/>") << QColor(0, 0, 255);
        // As soon as there is a grid, a missing or unreadable colour gives the default,
        // transparent black. The base colour survives only when there is no grid at all, as the
        // last row shows.
        QTest::newRow("missing gives the default") << QByteArray("<grid/>") << QColor(0, 0, 0, 0);
        QTest::newRow("unreadable gives the default")
            << QByteArray("<grid gradStartCol=\"green\"/>") << QColor(0, 0, 0, 0);
        QTest::newRow("no grid keeps the base") << QByteArray() << QColor(1, 2, 3);
    }

    void gradStartCol()
    {
        QFETCH(QByteArray, grids);
        QFETCH(QColor, expected);
        CanvasSettings base;
        base.gradStartCol = QColor(1, 2, 3);
        const GridListFileContent got = parseGridList(file("", grids), base);
        QVERIFY(got.ok());
        QCOMPARE(got.data.canvas.gradStartCol.rgba(), expected.rgba());
    }

    void gridAndBlankValues()
    {
        // The first element leaves out attributes and has values that are hard to read; the second
        // has another tag name, an unknown attribute and its own blank. Both have to become rows.
        const QByteArray grid =
            "<grid partName=\"X\" tileX=\" 84 \" gridName=\"&gt;Left\\nTop\" grid=\"TRUE\" raster=\"1\" "
            "gridStats=\"true\"><blanking row=\"2.9\" col=\"3.9\"/><blanking row=\"-0.5\" col=\"x\"/>"
            "<blanking/><blanking row=\"99999999999\" col=\"-1e308\"/></grid>"
            "<other tileY=\"5\" extra=\"1\" cols=\"2\"><blanking col=\"1\" row=\"1\"/></other>";
        const GridListFileContent got = parseGridList(file("", grid), CanvasSettings());
        QVERIFY(got.ok());
        QCOMPARE(got.data.rows.size(), 2);
        const GridRow &a = got.data.rows[0];
        QCOMPARE(a.type, QStringLiteral("X"));
        QCOMPARE(a.text[ColTileX], QStringLiteral(" 84 "));
        QCOMPARE(a.text[ColTileY], QString());
        QCOMPARE(a.name(), QStringLiteral(">Left\\nTop"));
        QVERIFY(a.check(ColGrid));
        QVERIFY(!a.check(ColRaster));
        QVERIFY(a.check(ColStats));
        QVERIFY(a.background.isEmpty());
        // Another element name, other attribute order: position decides.
        QCOMPARE(got.data.rows[1].text[ColTileY], QStringLiteral("5"));
        QCOMPARE(got.data.rows[1].text[ColCols], QStringLiteral("2"));
        // Tiles list the column before the row. The fractions 3.9 and 2.9 are cut to 3 and 2,
        // unreadable or missing numbers give 0, and values beyond the range of int stop at its
        // ends, here the minimum for the column and the maximum for the row.
        const QList<Tile> want{{0, 3, 2, true},
                               {0, 0, 0, true},
                               {0, 0, 0, true},
                               {0, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), true},
                               {1, 1, 1, true}};
        QCOMPARE(got.data.blank, want);
    }

    // Which shapes of document count as a grid list. For refused texts the columns canvases, grids
    // and canvasName are placeholders, as structure looks at them only when the reading succeeded.
    void structure_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("canvases");
        QTest::addColumn<int>("grids");
        QTest::addColumn<QString>("canvasName");

        using S = GridListFileContent::Status;
        // The root name is matched without regard to letter case but as a whole, so the longer
        // name in the next row is refused.
        QTest::newRow("GRIDLIST root accepted")
            << QByteArray("<GRIDLIST><canvas canvasName=\"a\"><grid/></canvas></GRIDLIST>") << int(S::Ok) << 1 << 1
            << "a";
        QTest::newRow("gridlist2 refused") << QByteArray("<gridlist2><canvas><grid/></canvas></gridlist2>")
                                           << int(S::WrongRoot) << 0 << 0 << "";
        QTest::newRow("empty text") << QByteArray() << int(S::NotXml) << 0 << 0 << "";
        QTest::newRow("cut off") << QByteArray("<gridList><canvas><grid></canvas>") << int(S::NotXml) << 0 << 0
                                 << "";
        // Both the root name and the nesting are wrong. The answer is NotXml, so a text has to be
        // well formed before its root decides anything.
        QTest::newRow("wrong root, bad end") << QByteArray("<other><x></other>") << int(S::NotXml) << 0 << 0 << "";
        // With no canvas element there is nothing to reset, so the settings of the base stay.
        QTest::newRow("no canvas") << QByteArray("<gridList/>") << int(S::Ok) << 0 << 0 << "base";
        // The second canvas replaces the settings of the first, while grids add up: 2 + 1 = 3.
        QTest::newRow("two canvases: settings of the second, grids of both")
            << QByteArray("<gridList><canvas canvasName=\"one\"><grid/><grid/></canvas>"
                          "<canvas canvasName=\"two\"><grid/></canvas></gridList>")
            << int(S::Ok) << 2 << 3 << "two";
        QTest::newRow("comments, PIs and text are no elements")
            << QByteArray("<?xml version=\"1.0\"?><!-- c --><?pi x?><gridList>text<!-- c --><?pi?>"
                          "<canvas canvasName=\"c\">more<!-- c --><grid>t<!-- c --></grid></canvas></gridList>")
            << int(S::Ok) << 1 << 1 << "c";
        // The canvas has no name attribute, so the name is empty here and not that of the base.
        QTest::newRow("deeper elements ignored")
            << QByteArray("<gridList><canvas><grid><blanking><deep><deeper/></deep></blanking></grid></canvas>"
                          "</gridList>")
            << int(S::Ok) << 1 << 1 << "";
        QTest::newRow("DOCTYPE with an entity")
            << QByteArray("<!DOCTYPE gridList [<!ENTITY n \"ent\">]><gridList><canvas canvasName=\"&n;\"/>"
                          "</gridList>")
            << int(S::Ok) << 1 << 0 << "ent";
        QTest::newRow("Latin-1 declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gridList><canvas canvasName=\"B\xfchne\"/>"
                          "</gridList>")
            << int(S::Ok) << 1 << 0 << QStringLiteral("Bühne");
        QTest::newRow("not XML at all") << QByteArray("1920,1080,True") << int(S::NotXml) << 0 << 0 << "";
    }

    void structure()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        QFETCH(int, canvases);
        QFETCH(int, grids);
        QFETCH(QString, canvasName);
        CanvasSettings base;
        base.canvasName = QStringLiteral("base");
        const GridListFileContent got = parseGridList(text, base);
        QCOMPARE(int(got.status), status);
        if (got.ok()) {
            QCOMPARE(got.canvasElements, canvases);
            QCOMPARE(got.data.rows.size(), grids);
            QCOMPARE(got.data.canvas.canvasName, canvasName);
        } else {
            QVERIFY(got.data.rows.isEmpty());
        }
        // An error text is required for NotXml alone; a wrong root is told by its status.
        if (got.status == GridListFileContent::Status::NotXml)
            QVERIFY(!got.error.isEmpty());
    }

    // Pairs of rows on either side of each limit: 10,000 grids and 1,000,000 blanks still read,
    // one more is refused. The accepted blanks are spread over 10 grids of 100,000, so the limit
    // applies to the whole file and not to a single grid.
    void limits_data()
    {
        QTest::addColumn<int>("grids");
        QTest::addColumn<int>("blanksPerGrid");
        QTest::addColumn<bool>("ok");
        QTest::newRow("10000 grids") << 10000 << 0 << true;
        QTest::newRow("10001 grids") << 10001 << 0 << false;
        QTest::newRow("1000000 blanks") << 10 << 100000 << true;
        QTest::newRow("1000001 blanks") << 1 << 1000001 << false;
    }

    void limits()
    {
        QFETCH(int, grids);
        QFETCH(int, blanksPerGrid);
        QFETCH(bool, ok);
        QByteArray grid = "<grid>";
        for (int i = 0; i < blanksPerGrid; ++i)
            grid += "<b/>";
        grid += "</grid>";
        QByteArray text = "<gridList><canvas>";
        // Reserves room for all grids once, so that appending thousands of them does not keep
        // reallocating. The 32 spare bytes cover the two closing tags, which take 20.
        text.reserve(text.size() + grid.size() * grids + 32);
        for (int i = 0; i < grids; ++i)
            text += grid;
        text += "</canvas></gridList>";
        const GridListFileContent got = parseGridList(text, CanvasSettings());
        QCOMPARE(got.ok(), ok);
        if (!ok) {
            QCOMPARE(got.status, GridListFileContent::Status::TooLarge);
            // A file over the limit must not hand back the part read before the limit was reached.
            QVERIFY(got.data.rows.isEmpty() && got.data.blank.isEmpty());
        }
    }

    // Colour texts and the 32-bit value they stand for. Decimals lose their fraction and negative
    // ones wrap, so -1 gives 0xFFFFFFFF. A number far out of range gives 0 and is not held at the
    // maximum, unlike an index.
    void colourValues_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("value");
        QTest::newRow("&h opaque black") << "&h00000000" << 0u;
        QTest::newRow("&h above 2^31") << "&hFF000000" << 0xFF000000u;
        QTest::newRow("decimal above 2^31") << "4278190080" << 0xFF000000u;
        QTest::newRow("negative decimal") << "-1" << 0xFFFFFFFFu;
        QTest::newRow("nan") << "nan" << 0u;
        QTest::newRow("1e308") << "1e308" << 0u;
        QTest::newRow("fraction") << "255.9" << 255u;
    }

    void colourValues()
    {
        QFETCH(QString, text);
        QFETCH(quint32, value);
        QCOMPARE(colourValueOf(text), value);
        // Sends the value through a colour and the written text and back. 0xFF000000, for
        // instance, becomes black with alpha 0 and has to return as 0xFF000000, with no bit lost
        // when alpha is turned round twice.
        QCOMPARE(colourValueOf(colourValueText(colourFromValue(value))), value);
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The moc include below is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestGridListFile)
#include "tst_gridlistfile.moc"
