// The render pass: tile fills and their stepping, sweeps, gradient tiles,
// the flag fill, the live colour override, half tiles, edges, tile IDs,
// overlays, blanked tiles, the pass's handling of bad sizes and new pictures.
#include "core/debuglog.h"
#include "render/paintcontext.h"
#include "renderfixture.h"

#include <QTest>

using namespace tessaly;
using namespace tessaly::testing;

namespace {

// Renders small grids with chosen options through renderGrid and checks single pixels, colour
// counts, reported rectangles and log lines against values worked out by hand. Most checks come in
// pairs: a _data method fills a table, and the method of the same name runs once per row of it,
// builds its inputs with grid(), switches on just the options it needs and reads the picture back
// with px. TileCheck carries one expected colour; r and c are a tile's row and column in some
// tables and a pixel's x and y in others, as the column's comment says. The debug log is one
// object shared by all tests, so a test that reads log lines has to enable it itself after init
// has switched it off.
struct TileCheck
{
    // Counted from 1 when they name a tile: with 10 px tiles, row 2, column 3 is probed at x = 2 *
    // 10 + 5 = 25, y = 15.
    int r, c;
    // Compared as text with what px returns. An opaque pixel reads as six digits; a fully clear
    // one reads as #000000FF, so the last pair grows with transparency, the other way round from
    // Qt's alpha.
    QString colour;
};

} // namespace

// Lets QTest carry the list in a data column and hand it back through QFETCH. The macro
// specialises a Qt template, so it has to stay at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<TileCheck>)

class TestRenderer : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls this before each test function and again before each data row, so lines logged
    // by one run cannot satisfy a check in the next.
    void init() { DebugLog::instance().setEnabled(false); DebugLog::instance().clear(); }

    // ---- Fills and stepping ----
    void fillStepping_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QList<TileCheck>>("checks");
        // Three colours: each row starts one colour further on.
        QTest::newRow("three colours run diagonally") << "Full RGB"
            << QList<TileCheck>{{1, 1, "#FF0000"}, {1, 2, "#00FF00"}, {1, 3, "#0000FF"}, {1, 4, "#FF0000"},
                                {2, 1, "#00FF00"}, {2, 2, "#0000FF"}, {2, 3, "#FF0000"},
                                {3, 1, "#0000FF"}, {3, 2, "#FF0000"}, {4, 1, "#FF0000"}, {4, 4, "#FF0000"}};
        // The colour goes by the row alone: columns 1 and 4 of row 1 agree, and row 4 takes the
        // fourth grey, #999999.
        QTest::newRow("grayscale H: one colour per row") << "Grayscale H"
            << QList<TileCheck>{{1, 1, "#3F3F3F"}, {1, 4, "#3F3F3F"}, {2, 1, "#333333"}, {2, 3, "#333333"},
                                {4, 2, "#999999"}};
        // The same greys turned on their side: #999999 now belongs to column 4 and shows up in row
        // 3 as well.
        QTest::newRow("grayscale V: every row like the first") << "Grayscale V"
            << QList<TileCheck>{{1, 1, "#3F3F3F"}, {1, 2, "#333333"}, {2, 1, "#3F3F3F"}, {4, 2, "#333333"},
                                {3, 4, "#999999"}};
        // With a single colour the step from tile to tile must come back to that same colour, in
        // every row and column.
        QTest::newRow("one colour fills every tile") << "White"
            << QList<TileCheck>{{1, 1, "#FFFFFF"}, {2, 3, "#FFFFFF"}, {4, 4, "#FFFFFF"}};
        // The fallback steps like a named palette: tile (2,1) begins one colour further on, with
        // the colour of (1,2).
        QTest::newRow("unknown name draws as 25% Colour") << "Nothing Like It"
            << QList<TileCheck>{{1, 1, "#3F003F"}, {1, 2, "#003F3F"}, {2, 1, "#003F3F"}};
        QTest::newRow("empty tag draws as 25% Colour") << ""
            << QList<TileCheck>{{1, 1, "#3F003F"}, {1, 6, "#3F0000"}};
        QTest::newRow("transparent leaves the picture clear") << "Transparent"
            << QList<TileCheck>{{1, 1, "#000000FF"}, {3, 3, "#000000FF"}};
    }
    // Reads each tile at its centre, 5 px from any border. With n colours, tile (r,c) of a stepped
    // palette takes number (r + c - 2) mod n: for Full RGB, (2,3) gives 3 mod 3 = 0, red again.
    void fillStepping()
    {
        QFETCH(QString, background);
        QFETCH(QList<TileCheck>, checks);
        const RenderResult res = renderGrid(grid(10, 10, "6", "4", background));
        QCOMPARE(res.outcome, RenderResult::Outcome::Rendered);
        QCOMPARE(res.picture.size(), QSize(60, 40));
        for (const TileCheck &t : checks)
            QVERIFY2(px(res.picture, (t.c - 1) * 10 + 5, (t.r - 1) * 10 + 5) == t.colour,
                     qPrintable(QStringLiteral("tile %1,%2: %3").arg(t.r).arg(t.c)
                                    .arg(px(res.picture, (t.c - 1) * 10 + 5, (t.r - 1) * 10 + 5))));
    }

    // Pins down the shape of the list the pass steps through: the palette's colours lie between a
    // fixed first entry, #3F3F3F, and a fixed last one, #000000. The first tile's colour is
    // therefore entry 1, not entry 0; the edges test relies on that.
    void tileColourLists()
    {
        const PaletteTable &table = PaletteTable::standard();
        const QList<QColor> one = tileColoursFor("White", table, QString());
        // White has one colour of its own, so the list holds 1 + 2 = 3 entries.
        QCOMPARE(one.size(), 3);
        QCOMPARE(colourToHashText(one.first()), QStringLiteral("#3F3F3F"));
        QCOMPARE(colourToHashText(one.last()), QStringLiteral("#000000"));

        QCOMPARE(tileColoursFor("", table, QString()).size(), 8);

        // Two calls must give different lists, so the colours are drawn anew each time. Of the 16
        // entries 14 are random, which makes two equal lists by chance practically impossible.
        const QList<QColor> random1 = tileColoursFor("Random", table, QString());
        const QList<QColor> random2 = tileColoursFor("Random", table, QString());
        QCOMPARE(random1.size(), 16);
        QCOMPARE(colourToHashText(random1.first()), QStringLiteral("#3F3F3F"));
        QCOMPARE(colourToHashText(random1.last()), QStringLiteral("#000000"));
        QVERIFY(random1 != random2);
        // Entries 1 to 14 only, since both ends are fixed. No channel of a random colour reaches
        // 255, and each colour is opaque.
        for (int i = 1; i < 15; ++i) {
            QVERIFY(random1[i].red() <= 254 && random1[i].green() <= 254 && random1[i].blue() <= 254);
            QCOMPARE(random1[i].alpha(), 255);
        }
    }

    // Follows a typed colour list into the tile colours, the log and the picture.
    void customColour()
    {
        DebugLog::instance().setEnabled(true);
        RenderInputs in = grid(10, 10, "3", "1", "Custom Colour");
        // The last pair of digits is 00 and the tiles still come out opaque: in this notation 00
        // means no transparency.
        in.customColour = "#1B8F8B00,#6BD83500,#2F3E9200";
        const RenderResult res = renderGrid(in);
        QStringList texts;
        for (const QColor &c : res.tileColours)
            texts << colourToAmpCText(c);
        // Three typed colours between the two fixed ends make five entries.
        QCOMPARE(texts, (QStringList{"&c3F3F3F00", "&c1B8F8B00", "&c6BD83500", "&c2F3E9200", "&c00000000"}));
        // The " : " in front and the line break behind fix both ends of the logged list: it holds
        // the three typed colours without the two fixed entries.
        QVERIFY(DebugLog::instance().lines().join('\n').contains(" : &c1B8F8B00,&c6BD83500,&c2F3E9200\n"));
        // x = 25 lies in the third 10 px tile, which takes the third typed colour.
        QCOMPARE(px(res.picture, 25, 5), QStringLiteral("#2F3E92"));

        // The comma splits this into two pieces, so the list has 2 + 2 = 4 entries.
        in.customColour = "#FF0000,";
        QCOMPARE(renderGrid(in).tileColours.size(), 4); // the empty piece counts
    }

    // ---- Sweeps ----
    void sweeps_data()
    {
        // The sweeps run over the whole picture, here 10 * 20 = 200 px wide and 5 * 20 = 100 px
        // high, and not tile by tile. Half way along, at x = 100 or y = 50, the hue has gone half
        // round the circle from red, which is cyan.
        QTest::addColumn<QString>("background");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("colour");
        QTest::newRow("H sweep starts red") << "Full H Colour sweep" << QPoint(0, 50) << "#FF0000";
        QTest::newRow("H sweep is cyan in the middle") << "Full H Colour sweep" << QPoint(100, 3) << "#00FFFF";
        QTest::newRow("H sweep same down a column") << "Full H Colour sweep" << QPoint(100, 97) << "#00FFFF";
        QTest::newRow("V sweep starts red") << "Full V Colour sweep" << QPoint(150, 0) << "#FF0000";
        QTest::newRow("V sweep is cyan in the middle") << "Full V Colour sweep" << QPoint(7, 50) << "#00FFFF";
    }
    // Checks a sweep three ways: its colour at one point, that tile edges lie on top of it, and
    // the line it logs.
    void sweeps()
    {
        QFETCH(QString, background);
        QFETCH(QPoint, at);
        QFETCH(QString, colour);
        DebugLog::instance().setEnabled(true);
        RenderInputs in = grid(20, 20, "10", "5", background);
        QCOMPARE(px(renderGrid(in).picture, at.x(), at.y()), colour);
        in.row.setCheck(ColGrid, true); // edges draw over the sweep
        const QImage edged = renderGrid(in).picture;
        QCOMPARE(px(edged, 0, 10), QStringLiteral("#FF00FF")); // tile (1,1): magenta edge
        // (10,10) is well inside tile (1,1). It is compared with a fresh render without edges, so
        // the edges may change the outline only.
        QCOMPARE(px(edged, 10, 10), px(renderGrid(grid(20, 20, "10", "5", background)).picture, 10, 10));
        // The number in the line is the side the sweep runs along: the width, 200, for H and the
        // height, 100, for V.
        const QString line = background.startsWith("Full H") ? "Full H Colour Sweep 200" : "Full V Colour Sweep 100";
        QVERIFY(DebugLog::instance().lines().join('\n').contains(" : " + line));
    }

    // ---- Gradient tiles ----
    void gradientTile()
    {
        // Tiles of 4 x 4 px give four gradient lines. x = 6 lies in column 2 (pixels 4 to 7) and x
        // = 1 in column 1 (pixels 0 to 3), one for each direction.
        RenderInputs in = grid(4, 4, "2", "1", "Full Red");
        in.row.setCheck(ColGrad, true);
        const QImage pic = renderGrid(in).picture;
        // Lines i = 0..3 at t = i / 4. Column 2 runs from the tile colour to
        // the clear start colour: red 255, 191, 127, 63 with the program's
        // alpha 0, 63, 127, 191 (Qt's 255, 192, 128, 64). Column 1 the other way.
        const int evenRed[] = {255, 191, 127, 63};
        // Colour and alpha are interpolated separately: at i = 2 the red itself is down to 127 at
        // alpha 128, instead of staying a full red that is half see-through.
        const int evenAlpha[] = {255, 192, 128, 64};
        const int oddRed[] = {0, 63, 127, 191};
        const int oddAlpha[] = {0, 64, 128, 192};
        for (int i = 0; i < 4; ++i) {
            // One step of tolerance is needed because the exact values are fractions, 255 * 3 / 4
            // = 191.25 for instance, and storing premultiplied pixels rounds them once more.
            QVERIFY2(near(pic.pixelColor(6, i), QColor(evenRed[i], 0, 0, evenAlpha[i]), 1),
                     qPrintable(QStringLiteral("column 2 line %1: %2").arg(i).arg(px(pic, 6, i))));
            // A premultiplied pixel with alpha 0 keeps no colour, so only its alpha can be
            // compared there.
            if (oddAlpha[i] == 0)
                QCOMPARE(pic.pixelColor(1, i).alpha(), 0);
            else
                QVERIFY2(near(pic.pixelColor(1, i), QColor(oddRed[i], 0, 0, oddAlpha[i]), 1),
                         qPrintable(QStringLiteral("column 1 line %1: %2").arg(i).arg(px(pic, 1, i))));
        }
    }

    void gradientFillChoice_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("topOfOddColumn");
        // The default start colour is clear, so an odd column starts clear.
        QTest::newRow("palette gradient") << "Full Red" << "#000000FF";
        QTest::newRow("transparent takes no gradient") << "Transparent" << "#000000FF";
        QTest::newRow("flag gradient") << "Freedom Flag" << "#000000FF";
    }
    // Shows which fill is used when gradient tiles are switched on. The top lines are read because
    // each gradient there still has its pure first colour: the start colour in odd columns, the
    // tile's own in even ones.
    void gradientFillChoice()
    {
        QFETCH(QString, background);
        QFETCH(QString, topOfOddColumn);
        RenderInputs in = grid(10, 10, "2", "4", background);
        in.row.setCheck(ColGrad, true);
        const QImage pic = renderGrid(in).picture;
        QCOMPARE(px(pic, 5, 0), topOfOddColumn);
        if (background == "Freedom Flag") {
            // Stepped tile colours, no halves: even column (1,2) starts yellow at the top.
            QCOMPARE(px(pic, 15, 0), QStringLiteral("#FFD700"));
            // y = 30 is the top line of row 4. With two flag colours, (4,2) is number (4 + 2 - 2)
            // mod 2 = 0, blue. Filling by halves would give blue at (1,2) and yellow here, so
            // these two pixels tell the fills apart.
            QCOMPARE(px(pic, 15, 30), QStringLiteral("#0057B7")); // (4,2): stepped back to blue
        }
        // The even column has to be clear as well: a gradient would show the tile's own colour on
        // this line.
        if (background == "Transparent")
            QCOMPARE(px(pic, 15, 0), QStringLiteral("#000000FF"));
    }

    void gradientStartColour()
    {
        RenderInputs in = grid(10, 10, "2", "1", "Full Blue");
        in.row.setCheck(ColGrad, true);
        // An opaque start colour makes the direction visible: odd columns run from it to the
        // tile's colour, even columns from the tile's colour to it.
        in.gradStartCol = QColor(255, 0, 0);
        const QImage pic = renderGrid(in).picture;
        QCOMPARE(px(pic, 5, 0), QStringLiteral("#FF0000")); // odd column: start colour on top
        QCOMPARE(px(pic, 15, 0), QStringLiteral("#0000FF"));
    }

    // ---- Flag and override ----
    void flagFill_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QStringList>("rowColours");
        // The blue part is half the row count rounded down: 5 / 2 gives two blue rows and leaves
        // three yellow ones.
        QTest::newRow("five rows") << "5" << QStringList{"#0057B7", "#0057B7", "#FFD700", "#FFD700", "#FFD700"};
        QTest::newRow("four rows") << "4" << QStringList{"#0057B7", "#0057B7", "#FFD700", "#FFD700"};
        // 4.5 / 2 = 2.25 gives two blue rows again. The half row is drawn as a fifth row and is
        // yellow.
        QTest::newRow("four and a half rows") << "4.5"
                                              << QStringList{"#0057B7", "#0057B7", "#FFD700", "#FFD700", "#FFD700"};
    }
    void flagFill()
    {
        QFETCH(QString, rows);
        QFETCH(QStringList, rowColours);
        RenderInputs in = grid(10, 10, "3", rows, "Freedom Flag");
        // Puts the half row at the bottom, so that row r still begins at y = r * 10, counting from
        // 0.
        in.halfTilePos = true;
        const QImage pic = renderGrid(in).picture;
        // Reads 2 px below the top of each row instead of at its centre. With 4.5 rows the picture
        // is 45 px high and the half row covers y 40 to 44: 42 is inside it, while 45 would be
        // outside the picture.
        for (int r = 0; r < rowColours.size(); ++r) {
            for (int c = 0; c < 3; ++c)
                QCOMPARE(px(pic, c * 10 + 5, r * 10 + 2), rowColours[r]);
        }
    }

    // The override replaces the fill only if the grid's rowIndex equals the selected row and the
    // live output is open. Each of the last four rows changes one thing from the first case and
    // must keep its own colour.
    void colourOverride_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<bool>("grad");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("liveOpen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("selected grid, live open") << "Full Blue" << false << 2 << true << "#FF0000";
        QTest::newRow("transparent takes it") << "Transparent" << false << 2 << true << "#FF0000";
        QTest::newRow("another row selected") << "Full Blue" << false << 0 << true << "#0000FF";
        QTest::newRow("live output closed") << "Full Blue" << false << 2 << false << "#0000FF";
        QTest::newRow("gradient tiles keep theirs") << "Full Blue" << true << 2 << true << "#0000FF";
        // The probed tile is in row 1 of 2, the upper half of the flag, hence blue.
        QTest::newRow("flag keeps its colours") << "Freedom Flag" << false << 2 << true << "#0057B7";
    }
    void colourOverride()
    {
        QFETCH(QString, background);
        QFETCH(bool, grad);
        QFETCH(int, selected);
        QFETCH(bool, liveOpen);
        QFETCH(QString, expected);
        RenderInputs in = grid(10, 10, "2", "2", background);
        // The rows with selected = 2 mean this grid, the one with selected = 0 another.
        in.rowIndex = 2;
        in.row.setCheck(ColGrad, grad);
        in.bgOveride = "Red";
        in.selectedRow = selected;
        in.win2Open = liveOpen;
        const QImage pic = renderGrid(in).picture;
        // In an odd column the top line of a gradient is the clear start colour, which would hide
        // the tile's own colour.
        QCOMPARE(px(pic, 15, 0), expected); // (1,2): even column, top line of a gradient
    }

    // ---- Half tiles ----
    void halfTiles_data()
    {
        QTest::addColumn<QString>("cols");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("halfAtEnd"); // halfTileCol / halfTilePos
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<TileCheck>>("checks"); // pixel x in r, pixel y in c
        // Full RGB along a row: R G B R G. Check x positions on row 1 (y 5).
        QTest::newRow("half column left") << "4.5" << "1" << false << QSize(378, 15)
            << QList<TileCheck>{{41, 5, "#FF0000"}, {42, 5, "#00FF00"}, {125, 5, "#00FF00"},
                                {126, 5, "#0000FF"}, {294, 5, "#00FF00"}, {377, 5, "#00FF00"}};
        // Four whole columns take 4 * 84 = 336 px and the half one runs from 336 to 377. Colour
        // stepping counts it as column 5, so it is green.
        QTest::newRow("half column right") << "4.5" << "1" << true << QSize(378, 15)
            << QList<TileCheck>{{83, 5, "#FF0000"}, {84, 5, "#00FF00"}, {335, 5, "#FF0000"},
                                {336, 5, "#00FF00"}, {377, 5, "#00FF00"}};
        // 0.5 * 84 = 42 px: the half column is the only one, and the colours still step down its
        // two rows.
        QTest::newRow("only a half column") << "0.5" << "2" << false << QSize(42, 30)
            << QList<TileCheck>{{41, 5, "#FF0000"}, {41, 20, "#00FF00"}};
        // Rows: column 1 steps R, G, B down the rows. Check y positions at x 5.
        QTest::newRow("half row top") << "1" << "2.5" << false << QSize(84, 37)
            << QList<TileCheck>{{5, 6, "#FF0000"}, {5, 7, "#00FF00"}, {5, 21, "#00FF00"}, {5, 22, "#0000FF"},
                                {5, 36, "#0000FF"}};
        // Rows begin at 0, 15 and 30. The picture is 2.5 * 15 = 37.5 cut to 37 px high, which
        // leaves y 30 to 36 for the half row.
        QTest::newRow("half row bottom") << "1" << "2.5" << true << QSize(84, 37)
            << QList<TileCheck>{{5, 14, "#FF0000"}, {5, 15, "#00FF00"}, {5, 30, "#0000FF"}, {5, 36, "#0000FF"}};
        QTest::newRow("quarter count draws whole tiles only") << "1" << "2.25" << true << QSize(84, 33)
            << QList<TileCheck>{{5, 29, "#00FF00"}, {5, 30, "#000000FF"}, {5, 32, "#000000FF"}};
    }
    void halfTiles()
    {
        QFETCH(QString, cols);
        QFETCH(QString, rows);
        QFETCH(bool, halfAtEnd);
        QFETCH(QSize, size);
        QFETCH(QList<TileCheck>, checks);
        RenderInputs in = grid(84, 15, cols, rows, "Full RGB");
        // One flag drives both axes. That is enough because no case has a fraction in both its
        // column and its row count.
        in.halfTileCol = halfAtEnd;
        in.halfTilePos = halfAtEnd;
        const QImage pic = renderGrid(in).picture;
        QCOMPARE(pic.size(), size);
        for (const TileCheck &t : checks)
            QVERIFY2(px(pic, t.r, t.c) == t.colour,
                     qPrintable(QStringLiteral("at %1,%2: %3").arg(t.r).arg(t.c).arg(px(pic, t.r, t.c))));
    }

    // ---- Edges ----
    void edges_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QList<TileCheck>>("checks"); // edge colour of tile (r, c)
        // Edges follow the same stepping as the fills: the six colours start over at column 7, and
        // tile (2,1) takes the colour of (1,2).
        QTest::newRow("primary+secondary") << 0 << "25% Colour"
            << QList<TileCheck>{{1, 1, "#FF00FF"}, {1, 2, "#00FFFF"}, {1, 3, "#FFFF00"}, {1, 4, "#0000FF"},
                                {1, 5, "#00FF00"}, {1, 6, "#FF0000"}, {1, 7, "#FF00FF"}, {2, 1, "#00FFFF"}};
        // The edge colours wrap with the fill's three colours, so column 4 is magenta again
        // instead of blue.
        QTest::newRow("primary+secondary on RGB") << 0 << "Full RGB"
            << QList<TileCheck>{{1, 1, "#FF00FF"}, {1, 2, "#00FFFF"}, {1, 3, "#FFFF00"}, {1, 4, "#FF00FF"},
                                {2, 1, "#00FFFF"}};
        QTest::newRow("primary+secondary on CMY") << 0 << "Full CMY"
            << QList<TileCheck>{{1, 1, "#FF0000"}, {1, 2, "#00FF00"}, {1, 3, "#0000FF"}, {2, 3, "#FF0000"}};
        QTest::newRow("white") << 1 << "25% Colour" << QList<TileCheck>{{1, 1, "#FFFFFF"}, {2, 5, "#FFFFFF"}};
        // White edges would vanish on white tiles, so they turn black there.
        QTest::newRow("white on White is black") << 1 << "White" << QList<TileCheck>{{1, 1, "#000000"}, {2, 2, "#000000"}};
        // Each edge takes the fill colour of the next tile, red tiles getting green edges, so no
        // edge disappears into its own tile.
        QTest::newRow("primary on RGB") << 2 << "Full RGB"
            << QList<TileCheck>{{1, 1, "#00FF00"}, {1, 2, "#0000FF"}, {1, 3, "#FF0000"}, {1, 4, "#00FF00"}};
        QTest::newRow("primary on CMY") << 2 << "Full CMY"
            << QList<TileCheck>{{1, 1, "#FF0000"}, {1, 2, "#00FF00"}, {1, 3, "#0000FF"}};
        // A mode of -1 stands for nothing selected: the edge is still drawn but cannot be told
        // from the fill.
        QTest::newRow("no mode: edge in the fill colour") << -1 << "Full RGB"
            << QList<TileCheck>{{1, 1, "#FF0000"}, {1, 2, "#00FF00"}};
    }
    void edges()
    {
        QFETCH(int, mode);
        QFETCH(QString, background);
        QFETCH(QList<TileCheck>, checks);
        RenderInputs in = grid(20, 20, "7", "2", background);
        in.row.setCheck(ColGrid, true);
        in.canvas.gridColour = mode;
        const QImage pic = renderGrid(in).picture;
        // Only entry 1 is used below, the fill of tile (1,1); entry 0 is the list's fixed first
        // colour.
        const QList<QColor> fills = tileColoursFor(background, PaletteTable::standard(), QString());
        for (const TileCheck &t : checks) {
            // The top-left pixel of the tile. The probes sit in the middle of each side at offsets
            // 0 and 19; offset 20 would already be the neighbour's edge.
            const int x = (t.c - 1) * 20, y = (t.r - 1) * 20;
            // The outline lies inside the tile on all four sides.
            for (const QPoint p : {QPoint(x, y + 10), QPoint(x + 19, y + 10), QPoint(x + 10, y), QPoint(x + 10, y + 19)})
                QVERIFY2(px(pic, p.x(), p.y()) == t.colour,
                         qPrintable(QStringLiteral("tile %1,%2 at %3,%4: %5").arg(t.r).arg(t.c).arg(p.x()).arg(p.y())
                                        .arg(px(pic, p.x(), p.y()))));
        }
        // One pixel in, the fill shows.
        QCOMPARE(px(pic, 1, 10), colourToHashText(fills.at(1)));
        // Together with the check before it this shows that the edge is one pixel thick on the
        // left and on the right: pixels 1 and 18 of the 20 are fill.
        QCOMPARE(px(pic, 18, 10), colourToHashText(fills.at(1)));
    }

    // ---- Tile IDs ----
    void tileLabels_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("c");
        QTest::addColumn<double>("cols");
        QTest::addColumn<QString>("label");
        QTest::newRow("row,col") << 0 << 3 << 28 << 30.0 << "3,28";
        QTest::newRow("col,row") << 1 << 3 << 28 << 30.0 << "28,3";
        // Letters count like spreadsheet columns: 28 = 26 + 2 is AB.
        QTest::newRow("column letters") << 2 << 3 << 28 << 30.0 << "AB,3";
        QTest::newRow("row letters") << 3 << 3 << 28 << 30.0 << "28,C";
        // Sequential numbers run along the rows: (3 - 1) * 30 + 28 = 88.
        QTest::newRow("sequential") << 4 << 3 << 28 << 30.0 << "88";
        // Without a selected style the label falls back to row,col.
        QTest::newRow("no style selected") << -1 << 3 << 28 << 30.0 << "3,28";
        QTest::newRow("column 26 is Z") << 2 << 1 << 26 << 140.0 << "Z,1";
        QTest::newRow("column 130 is DZ") << 2 << 1 << 130 << 140.0 << "DZ,1";
        // Letters run up to 130 = 4 * 26 + 26, DZ, and then repeat. Columns 1 and 131 therefore
        // carry the same label, and column 140 is the tenth again, J.
        QTest::newRow("column 131 starts again") << 2 << 1 << 131 << 140.0 << "A,1";
        QTest::newRow("column 140 is J") << 2 << 1 << 140 << 140.0 << "J,1";
        QTest::newRow("row 27 is AA") << 3 << 27 << 1 << 3.0 << "1,AA";
        QTest::newRow("row 52 is AZ") << 3 << 52 << 1 << 3.0 << "1,AZ";
        QTest::newRow("row 53 is BA") << 3 << 53 << 1 << 3.0 << "1,BA";
        QTest::newRow("sequential second row") << 4 << 2 << 1 << 15.0 << "16";
        // The count passed in includes the half column as a whole one, 16, so row 2 starts at 17
        // and no number is used twice.
        QTest::newRow("sequential with a half column") << 4 << 2 << 1 << 16.0 << "17";
    }
    void tileLabels()
    {
        QFETCH(int, style);
        QFETCH(int, r);
        QFETCH(int, c);
        QFETCH(double, cols);
        QFETCH(QString, label);
        QCOMPARE(tileLabel(style, r, c, cols), label);
    }

    // In these cases baseTextSize is a fifth of the tile's shorter side but not below 8: 84 / 5 =
    // 16.8, while 20 / 5 = 4 is raised to 8. For the grids of 15 columns tileIdTextSize gives the
    // same values; for those of two columns the results run from 10 to 26.
    void textSizes()
    {
        // The expected value is a float widened to double. QCOMPARE allows doubles a far smaller
        // difference than the gap between 16.8f and 16.8, so a plain 16.8 would fail.
        QCOMPARE(baseTextSize(84, 168), double(16.8f));
        QCOMPARE(baseTextSize(20, 20), 8.0);
        QCOMPARE(tileIdTextSize(2, 168, 84, 84), 14.0);
        QCOMPARE(tileIdTextSize(2, 60, 30, 30), 10.0);
        QCOMPARE(tileIdTextSize(2, 400, 200, 200), 26.0);
        QCOMPARE(tileIdTextSize(15, 1260, 84, 168), double(16.8f));
        QCOMPARE(tileIdTextSize(15, 300, 20, 20), 8.0);
        QCOMPARE(tileIdTextSize(15, 300, 42, 168), double(8.4f)); // a half tile's side counts
    }

    void idColourAndPresence_data()
    {
        QTest::addColumn<QString>("background");
        QTest::addColumn<bool>("ids");
        QTest::addColumn<int>("column");
        QTest::addColumn<QColor>("textColour");
        QTest::addColumn<bool>("present");
        QTest::newRow("white IDs on a dark tile") << "25% Colour" << true << 1 << QColor(Qt::white) << true;
        QTest::newRow("IDs off: no text") << "25% Colour" << false << 1 << QColor(Qt::white) << false;
        // White text could not be seen on white tiles, so IDs turn grey there. The choice is made
        // per tile: in Black/White, column 1 has white IDs and column 2 grey ones.
        QTest::newRow("grey IDs on white tiles") << "White" << true << 1 << QColor(0x65, 0x65, 0x65) << true;
        QTest::newRow("black/white: white on black") << "Black/White" << true << 1 << QColor(Qt::white) << true;
        QTest::newRow("black/white: grey on white") << "Black/White" << true << 2 << QColor(0x65, 0x65, 0x65) << true;
    }
    void idColourAndPresence()
    {
        QFETCH(QString, background);
        QFETCH(bool, ids);
        QFETCH(int, column);
        QFETCH(QColor, textColour);
        QFETCH(bool, present);
        RenderInputs in = grid(84, 84, "3", "2", background);
        in.row.setCheck(ColIDs, ids);
        const QImage pic = renderGrid(in).picture;
        const QRect tile((column - 1) * 84, 0, 84, 84);
        // Counts pixels near the text colour within the one tile. In the case with IDs off the
        // count must be 0, which works because the tile itself is far from white.
        QCOMPARE(countColour(pic, tile, textColour, 10) > 0, present);
    }

    void idPlacement()
    {
        RenderInputs in = grid(84, 84, "3", "2", "Black");
        in.row.setCheck(ColIDs, true);
        // With 1 the inset is 2 px on the first column and row and 1 px elsewhere. With 0 both
        // would be 1 and the comparisons below could show no difference.
        in.defRasterSize = 1;
        const QImage pic = renderGrid(in).picture;
        const QRect first = boundsOf(pic, QRect(0, 0, 84, 84), Qt::white, 60);
        const QRect second = boundsOf(pic, QRect(84, 0, 84, 84), Qt::white, 60);
        const QRect below = boundsOf(pic, QRect(84, 84, 84, 84), Qt::white, 60);
        QVERIFY(!first.isNull() && !second.isNull() && !below.isNull());
        // Inset defRasterSize + 1 on the first column and row, 1 elsewhere.
        // "1,1" and "1,2" begin with the same glyph: one pixel more inset on column 1.
        QCOMPARE(first.left() - (second.left() - 84), 1);
        QVERIFY(first.left() >= 2);
        QCOMPARE(second.top(), first.top());
        // Row 2 is inset 1 instead of 2 (its label's glyphs may overshoot a pixel).
        QVERIFY2(qAbs((below.top() - 84) - (first.top() - 1)) <= 1,
                 qPrintable(QStringLiteral("%1 %2").arg(below.top()).arg(first.top())));
        QVERIFY(first.bottom() < 84 / 2); // near the top-left corner
    }

    // The grid number goes in front of the ID only when gridNumbers and canvasView are both set.
    // The three renders have the first alone, both, and the second alone; the first and the last
    // must match exactly.
    void gridNumberPrefix()
    {
        RenderInputs in = grid(200, 100, "3", "1", "Black");
        in.row.setCheck(ColIDs, true);
        in.rowIndex = 2;
        in.canvas.gridNumbers = true;
        in.canvasView = false;
        const QRect plain = boundsOf(renderGrid(in).picture, QRect(0, 0, 200, 100), Qt::white, 60);
        in.canvasView = true;
        const QRect prefixed = boundsOf(renderGrid(in).picture, QRect(0, 0, 200, 100), Qt::white, 60);
        QVERIFY(prefixed.width() > plain.width() + 5); // "2.1,1" is wider than "1,1"
        in.canvas.gridNumbers = false;
        const QRect off = boundsOf(renderGrid(in).picture, QRect(0, 0, 200, 100), Qt::white, 60);
        QCOMPARE(off, plain);
    }

    // ---- Overlays ----
    void overlays_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<TileCheck>>("checks"); // x in r, y in c
        // 15 x 4 tiles of 84 x 168: a picture of 1260 x 672 in "Black".
        QTest::newRow("cross") << int(ColCross)
            << QList<TileCheck>{{0, 0, "#00FFFF"}, {630, 336, "#00FFFF"}, {630, 100, "#000000"}, {100, 336, "#000000"}};
        QTest::newRow("colour bars") << int(ColCB)
            << QList<TileCheck>{{305, 270, "#FF0000"}, {700, 336, "#0000FF"}, {955, 400, "#0000FF"},
                                {302, 336, "#000000"}, {957, 336, "#000000"}, {630, 267, "#000000"}, {630, 404, "#000000"}};
        // The diameter is the picture's height: 630 - 336 = 294 on the left and 294 + 671 = 965 on
        // the right, touching the top and bottom lines. The black centre shows that the circle is
        // not filled.
        QTest::newRow("circle") << int(ColCircle)
            << QList<TileCheck>{{294, 336, "#FFFFFF"}, {965, 336, "#FFFFFF"}, {630, 0, "#FFFFFF"}, {630, 671, "#FFFFFF"},
                                {293, 336, "#000000"}, {966, 336, "#000000"}, {630, 336, "#000000"}};
        QTest::newRow("corner marks") << int(ColCorner)
            << QList<TileCheck>{{0, 84, "#FF0000"}, {84, 0, "#FF0000"}, {1259, 84, "#00FF00"}, {1176, 0, "#00FF00"},
                                {0, 588, "#0000FF"}, {84, 671, "#0000FF"}, {1259, 588, "#FFFF00"}, {1176, 671, "#FFFF00"},
                                {168, 84, "#000000"}};
        // Two pixels thick on every side with the default raster size, and drawn inside the
        // picture: x 0 and 1, then 1258 and 1259.
        QTest::newRow("raster") << int(ColRaster)
            << QList<TileCheck>{{0, 300, "#FFFFFF"}, {1, 300, "#FFFFFF"}, {2, 300, "#000000"}, {1259, 300, "#FFFFFF"},
                                {1258, 300, "#FFFFFF"}, {1257, 300, "#000000"}, {600, 0, "#FFFFFF"}, {600, 670, "#FFFFFF"}};
    }
    void overlays()
    {
        QFETCH(int, column);
        QFETCH(QList<TileCheck>, checks);
        // Black tiles with one overlay at a time: a pixel of another colour can come from that
        // overlay only.
        RenderInputs in = grid(84, 168, "15", "4", "Black");
        in.row.setCheck(column, true);
        in.colorbars = testBars();
        const RenderResult res = renderGrid(in);
        for (const TileCheck &t : checks)
            QVERIFY2(px(res.picture, t.r, t.c) == t.colour,
                     qPrintable(QStringLiteral("at %1,%2: %3").arg(t.r).arg(t.c).arg(px(res.picture, t.r, t.c))));
        // The bars are a fifth of the picture's height, 672 / 5 = 134.4 cut to 134. The height is
        // reported as 0 when the bars are off.
        QCOMPARE(res.colourBarHeight, column == ColCB ? 134 : 0);
        if (column == ColCross) {
            // Both diagonals pass near x 100: y 53.3 and 618.7.
            QVERIFY(countColour(res.picture, QRect(99, 52, 3, 3), Qt::cyan) > 0);
            // The diagonals cross x = 100 at 100 * 672 / 1260 = 53.3 and at 672 - 53.3 = 618.7. A
            // 3 x 3 px search allows for how the line is rounded to pixels.
            QVERIFY(countColour(res.picture, QRect(99, 617, 3, 3), Qt::cyan) > 0);
        }
    }

    // The raster is defRasterSize + 1 px thick, so 0 still draws one line and 3 draws four. On
    // white tiles it turns from white to black.
    void rasterColourAndThickness()
    {
        RenderInputs in = grid(50, 50, "2", "2", "White");
        in.row.setCheck(ColRaster, true);
        in.defRasterSize = 0;
        QImage pic = renderGrid(in).picture;
        QCOMPARE(px(pic, 0, 50), QStringLiteral("#000000"));
        QCOMPARE(px(pic, 1, 50), QStringLiteral("#FFFFFF"));
        in.defRasterSize = 3;
        pic = renderGrid(in).picture;
        QCOMPARE(px(pic, 3, 50), QStringLiteral("#000000"));
        QCOMPARE(px(pic, 4, 50), QStringLiteral("#FFFFFF"));
    }

    void cornerMarksFollowTheLastColumn()
    {
        // Half column on the right: the last tile is 42 wide, marks of 84.
        RenderInputs in = grid(84, 168, "15.5", "4", "Black");
        // Marks go by the width of the last column, wherever the half column is. (0,84) is just
        // past a mark of 84 px, but within the longer one drawn when the half column is on the
        // left and the last tile is 84 px wide.
        in.row.setCheck(ColCorner, true);
        in.halfTileCol = true;
        QImage pic = renderGrid(in).picture;
        QCOMPARE(px(pic, 0, 42), QStringLiteral("#FF0000"));
        QCOMPARE(px(pic, 0, 84), QStringLiteral("#000000"));
        in.halfTileCol = false;
        pic = renderGrid(in).picture;
        QCOMPARE(px(pic, 0, 84), QStringLiteral("#FF0000"));
    }

    void tallPictureBars()
    {
        RenderInputs in = grid(84, 168, "2", "6", "Black"); // 168 x 1008
        in.row.setCheck(ColCB, true);
        in.colorbars = testBars();
        in.logo = solidPicture(400, 200, Qt::green);
        const RenderResult res = renderGrid(in);
        // Again a fifth of the height: 1008 / 5 = 201.6 cut to 201. Across, the bars fill x 10 to
        // 157, leaving 10 px free on either side of the 168 px.
        QCOMPARE(res.colourBarHeight, 201);
        QCOMPARE(px(res.picture, 10, 500), QStringLiteral("#FF0000"));
        QCOMPARE(px(res.picture, 9, 500), QStringLiteral("#000000"));
        QCOMPARE(px(res.picture, 157, 500), QStringLiteral("#0000FF"));
        QCOMPARE(px(res.picture, 158, 500), QStringLiteral("#000000"));
        // A third of the width, 168 / 3 = 56, with the height following the logo's 2:1 shape. The
        // wide picture in the logo test gives the logo a quarter of its width instead.
        QCOMPARE(res.logoRect.size(), QSize(56, 28));
    }

    void logo_data()
    {
        QTest::addColumn<bool>("centre");
        QTest::addColumn<bool>("brCursor");
        QTest::addColumn<QRect>("rect");
        // The logo is 1260 / 4 = 315 px wide and 157 high, half of that cut down. It ends 4 px
        // from the right and bottom sides: 941 + 315 = 1256 and 511 + 157 = 668.
        QTest::newRow("bottom-right corner") << false << false << QRect(941, 511, 315, 157);
        // The centred position is cut down to whole pixels: (1260 - 315) / 2 = 472.5 gives 472 and
        // (672 - 157) / 2 = 257.5 gives 257.
        QTest::newRow("centred") << true << false << QRect(472, 257, 315, 157);
    }
    void logo()
    {
        QFETCH(bool, centre);
        QFETCH(bool, brCursor);
        QFETCH(QRect, rect);
        RenderInputs in = grid(84, 168, "15", "4", "Black");
        in.logo = solidPicture(400, 200, Qt::green);
        in.logoCenter = centre;
        in.brCursor = brCursor;
        in.defRasterSize = 1;
        RenderResult res = renderGrid(in);
        // The rectangle is worked out and reported even while the logo's option is off and nothing
        // is drawn, so logoRect alone does not tell whether a logo is in the picture.
        QCOMPARE(res.logoRect, rect);
        QCOMPARE(px(res.picture, rect.center().x(), rect.center().y()), QStringLiteral("#000000")); // box off

        in.row.setCheck(ColLogo, true);
        res = renderGrid(in);
        // Probes keep 2 px away from the border on both sides, so pixels blended by the scaling do
        // not matter.
        QCOMPARE(px(res.picture, rect.left() + 2, rect.top() + 2), QStringLiteral("#00FF00"));
        QCOMPARE(px(res.picture, rect.right() - 2, rect.bottom() - 2), QStringLiteral("#00FF00"));
        QCOMPARE(px(res.picture, rect.left() - 2, rect.top() + 10), QStringLiteral("#000000"));
        QCOMPARE(px(res.picture, rect.right() + 2, rect.top() + 10), QStringLiteral("#000000"));
    }

    void logoLiftAndOpacity()
    {
        RenderInputs in = grid(84, 168, "15", "4", "Black");
        in.logo = solidPicture(400, 200, Qt::green);
        in.row.setCheck(ColLogo, true);
        // Lifts the logo by more than 15 and less than 75 px from its usual top of 511, without
        // moving it sideways.
        in.brCursor = true;
        const RenderResult lifted = renderGrid(in);
        QVERIFY(lifted.logoRect.top() < 511 - 15);
        QVERIFY(lifted.logoRect.top() > 511 - 15 - 60);
        QCOMPARE(lifted.logoRect.left(), 941);

        in.brCursor = false;
        in.logoOpacity = 50;
        // (1000,580) is inside the logo once it is back at its usual place. Half opaque green over
        // black gives about 127, and the picture stays opaque because the tile below is.
        const QColor half = renderGrid(in).picture.pixelColor(1000, 580);
        QVERIFY2(half.green() > 110 && half.green() < 145, qPrintable(QString::number(half.green())));
        QCOMPARE(half.alpha(), 255);
    }

    // ---- Blanked tiles ----
    void blankedTiles_data()
    {
        QTest::addColumn<QList<Tile>>("blank");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QRect>("cleared"); // empty: nothing cleared
        // An entry holds the grid's index, the column, the row and whether it is enabled, the
        // column before the row: {0, 3, 2, true} clears x = 2 * 84 = 168, y = 1 * 168 = 168.
        QTest::newRow("one tile") << QList<Tile>{{0, 3, 2, true}} << "4" << QRect(168, 168, 84, 168);
        QTest::newRow("disabled entry") << QList<Tile>{{0, 3, 2, false}} << "4" << QRect();
        QTest::newRow("another grid's") << QList<Tile>{{1, 3, 2, true}} << "4" << QRect();
        QTest::newRow("row 0 never matches") << QList<Tile>{{0, 3, 0, true}} << "4" << QRect();
        QTest::newRow("beyond the grid") << QList<Tile>{{0, 3, 9, true}} << "4" << QRect();
        QTest::newRow("half row at the top") << QList<Tile>{{0, 1, 1, true}} << "4.5" << QRect(0, 0, 84, 84);
        // The half row on top counts as row 1 and is 168 / 2 = 84 px high, so row 2 begins at y =
        // 84 and has its full height.
        QTest::newRow("row under a top half row") << QList<Tile>{{0, 1, 2, true}} << "4.5" << QRect(0, 84, 84, 168);
    }
    void blankedTiles()
    {
        QFETCH(QList<Tile>, blank);
        QFETCH(QString, rows);
        QFETCH(QRect, cleared);
        RenderInputs in = grid(84, 168, "15", rows, "Full Red");
        in.halfTilePos = false;
        in.blank = blank;
        // Edges and the cross are on so that the cleared area would show leftovers of them:
        // blanking has to take away what was drawn on the tile, not only its fill.
        in.row.setCheck(ColGrid, true);
        in.row.setCheck(ColCross, true);
        const QImage pic = renderGrid(in).picture;
        // A null rectangle stands for no match, and then not one pixel may be clear.
        if (cleared.isNull()) {
            QCOMPARE(countColour(pic, pic.rect(), Qt::transparent), 0);
            return;
        }
        QCOMPARE(countColour(pic, cleared, Qt::transparent), cleared.width() * cleared.height());
        // The same number for the whole picture as for the tile: nothing outside it was cleared.
        QCOMPARE(countColour(pic, pic.rect(), Qt::transparent), cleared.width() * cleared.height());
    }

    void blankedTilesLogAndHalfColumns()
    {
        DebugLog::instance().setEnabled(true);
        RenderInputs in = grid(84, 168, "15.5", "4", "Full Red");
        in.halfTileCol = true;
        // Out of grid order and with one entry twice. The log below shows (1,16) first although it
        // is listed second, so tiles are handled row by row; the repeated entry is logged twice
        // and does no harm.
        in.blank = {{0, 3, 2, true}, {0, 16, 1, true}, {0, 3, 2, true}};
        const QImage pic = renderGrid(in).picture;
        QCOMPARE(px(pic, 1260, 10), QStringLiteral("#000000FF"));
        QCOMPARE(px(pic, 1301, 10), QStringLiteral("#000000FF"));
        QCOMPARE(px(pic, 1259, 10), QStringLiteral("#FF0000"));
        QStringList lines;
        for (const QString &l : DebugLog::instance().lines()) {
            const int at = l.indexOf(" : ");
            // Keeps the text after the first " : " and reverses the order of lines(), which puts
            // each "Blank tile" line before its rectangle.
            lines.prepend(l.mid(at + 3));
        }
        // The log names a tile as row,column, the reverse of the order in an entry. Column 16 is
        // the half one on the right: x = 15 * 84 = 1260, 42 px wide.
        const QStringList expected{"Blank tile @1,16", "1260,0,42,168", "Blank tile @2,3", "168,168,84,168",
                                   "Blank tile @2,3", "168,168,84,168"};
        // Compares from the first blanked tile to the end, so the pass may log nothing after the
        // blanked tiles.
        QCOMPARE(lines.mid(lines.indexOf("Blank tile @1,16")), expected);
    }

    // ---- Sizes the pass must survive ----
    void outcomes_data()
    {
        QTest::addColumn<QString>("tileX");
        QTest::addColumn<QString>("cols");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QSize>("size");
        // 4.5 * 45 = 202.5 is cut down to 202.
        QTest::newRow("4.5 tiles of 45") << "45" << "4.5" << int(RenderResult::Outcome::Rendered) << QSize(202, 45);
        QTest::newRow("tile width 0") << "0" << "3" << int(RenderResult::Outcome::NoGrid) << QSize();
        QTest::newRow("tile width 0.9") << "0.9" << "3" << int(RenderResult::Outcome::NoGrid) << QSize();
        QTest::newRow("count 0") << "84" << "0" << int(RenderResult::Outcome::BadSize) << QSize();
        QTest::newRow("negative count") << "84" << "-2" << int(RenderResult::Outcome::BadSize) << QSize();
        // 200 * 200 = 40000 px is over the limit for one side; 32767, in the next row, is still
        // accepted.
        QTest::newRow("too wide") << "200" << "200" << int(RenderResult::Outcome::BadSize) << QSize();
        QTest::newRow("widest allowed") << "32767" << "1" << int(RenderResult::Outcome::Rendered) << QSize(32767, 45);
        // It is the product that counts: -5 * -5 = 25 px is a valid width, whereas a negative
        // count with a positive tile side is refused.
        QTest::newRow("negative side and count") << "-5" << "-5" << int(RenderResult::Outcome::Rendered) << QSize(25, 45);
    }
    void outcomes()
    {
        QFETCH(QString, tileX);
        QFETCH(QString, cols);
        QFETCH(int, outcome);
        QFETCH(QSize, size);
        RenderInputs in = grid(1, 45, cols, "1", "Full RGB");
        // Written straight into the row's text, so that entries such as 0.9 and -5 reach the pass
        // as they were typed.
        in.row.text[ColTileX] = tileX;
        const RenderResult res = renderGrid(in);
        QCOMPARE(int(res.outcome), outcome);
        if (outcome == int(RenderResult::Outcome::Rendered))
            QCOMPARE(res.picture.size(), size);
        else
            QVERIFY(res.picture.isNull());
    }

    void newTransparentPictures_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("made");
        QTest::newRow("one pixel") << QSize(1, 1) << true;
        // The limit itself is allowed on either side. The other side is kept to 2 or 3 px, so the
        // picture needs well under 1 MB.
        QTest::newRow("widest") << QSize(MaxPictureSide, 2) << true;
        QTest::newRow("tallest") << QSize(3, MaxPictureSide) << true;
        QTest::newRow("no width") << QSize(0, 5) << false;
        QTest::newRow("negative height") << QSize(5, -1) << false;
        QTest::newRow("too wide") << QSize(MaxPictureSide + 1, 1) << false;
        QTest::newRow("too tall") << QSize(1, MaxPictureSide + 1) << false;
    }
    void newTransparentPictures()
    {
        QFETCH(QSize, size);
        QFETCH(bool, made);
        const QImage picture = newTransparentPicture(size);
        QCOMPARE(!picture.isNull(), made);
        if (!made)
            return;
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        // Qt stores whole dots per metre and an inch is 0.0254 m. 72 dpi comes to 2834.6, so the
        // way back is not exact and has to be rounded.
        QCOMPARE(qRound(picture.dotsPerMeterX() * 0.0254), 72);
        QCOMPARE(qRound(picture.dotsPerMeterY() * 0.0254), 72);
        for (const QPoint p : {QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1),
                               QPoint(size.width() / 2, size.height() / 2)})
            QCOMPARE(picture.pixel(p), qRgba(0, 0, 0, 0));
    }

    void everythingOnTinyPictures_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<QString>("count");
        QTest::newRow("1 x 1") << 1 << "1";
        // Half of a 1 px tile has no whole pixel, so the pass meets half tiles of width and height
        // 0.
        QTest::newRow("one-pixel half tiles") << 1 << "2.5";
        QTest::newRow("3 x 3 half") << 3 << "1.5";
        QTest::newRow("5 x 5") << 5 << "1";
        QTest::newRow("19 x 19") << 19 << "1";
    }
    void everythingOnTinyPictures()
    {
        // Every option on, on pictures too small for most of the figures:
        // the pass draws what fits and finishes.
        QFETCH(int, tile);
        QFETCH(QString, count);
        // One background for each kind of fill: a stepped palette, the flag, a sweep and random
        // colours.
        for (const QString background : {"25% Colour", "Freedom Flag", "Full H Colour sweep", "Random"}) {
            RenderInputs in = grid(tile, tile, count, count, background);
            for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
                in.row.setCheck(c, true);
            in.row.text[ColName] = "A rather long grid name";
            in.canvas.largeText = true;
            in.canvas.dropShadow = true;
            in.logo = solidPicture(400, 200, Qt::green);
            in.colorbars = testBars();
            in.brCursor = true;
            in.blank = {{0, 1, 1, true}};
            const RenderResult res = renderGrid(in);
            QCOMPARE(res.outcome, RenderResult::Outcome::Rendered);
            QVERIFY(!res.picture.isNull());
            // With gradient tiles on, the flag is drawn as stepped gradients; switching them off
            // brings in its plain fill. The same second render also goes through the small label
            // and the missing logo and bars.
            in.row.setCheck(ColGrad, false);
            in.canvas.largeText = false;
            in.logo = QImage();
            in.colorbars = QImage();
            QCOMPARE(renderGrid(in).outcome, RenderResult::Outcome::Rendered);
        }
    }

    void gradientOfHalfPixelTiles()
    {
        // Tiles one pixel high: the half row has no height at all.
        RenderInputs in = grid(4, 1, "2", "2.5", "Full Red");
        in.row.setCheck(ColGrad, true);
        // The half row comes first and is 0.5 px cut to 0 high, so its gradient has no lines to
        // draw and row 2 starts at y = 0. The height is 2.5 cut to 2.
        in.halfTilePos = false;
        const RenderResult res = renderGrid(in);
        QCOMPARE(res.picture.size(), QSize(8, 2));
        QCOMPARE(px(res.picture, 5, 0), QStringLiteral("#FF0000")); // row 2, even column, top line
    }

    void scaledSides()
    {
        // The result is cut down, not rounded: 0.57 has no exact binary form and 100 * 0.57 comes
        // out just below 57. Working in whole numbers would give 57 and shift scaled sides by a
        // pixel.
        QCOMPARE(scaledSide(100, 57), 56);
        QCOMPARE(scaledSide(100, 100), 100);
        QCOMPARE(scaledSide(1000, 54), 540);
        QCOMPARE(scaledSide(1000, 0), 0);
    }
};

// Creates the application object before the tests run. Drawing text into a picture needs one for
// Qt's fonts, so a main without an application would not do here.
QTEST_MAIN(TestRenderer)
#include "tst_renderer.moc"
