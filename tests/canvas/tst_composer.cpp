// The canvas picture, the cursor picture and the mask picture, checked by
// pixels; and the kept-picture composition against one made from scratch.
#include "canvas/composer.h"
#include "render/picturememory.h"

#include <QtTest>

#include <limits>

#include "canvasfixture.h"

using namespace tessaly;
using tessaly::testing::solidGrid;

namespace {

// Checks what CanvasComposer, composeCursor() and composeMask() draw from a CompositionInputs
// value. Most tests start from bare(), switch on the one feature they are about, add rows made by
// solidGrid() and probe single pixels, which works because the grids are plain colours at known
// places. The later tests keep one composer and one canvas over several calls: the composer then
// reuses its picture or redraws part of it, and the result must equal that of a fresh composer
// given the same inputs. The last tests compare banded with whole drawing and start from memory
// that holds old pixels.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Navy(0, 0, 120);
const QColor Maroon(120, 0, 0);


// A 400 x 300 canvas with frame, origin cursor and full lines off, so that a test sees just the
// overlay it turns on itself. Sizes are text, as the composer parses them.
CompositionInputs bare()
{
    CompositionInputs in;
    in.outH = QStringLiteral("400");
    in.outV = QStringLiteral("300");
    in.raster = false;
    in.originCursor = false;
    in.prefs.fullcursor = false;
    return in;
}

// Uses a new composer for each call, so nothing is kept from an earlier picture; this makes it the
// reference for the kept-picture tests. A refused composition gives a null image, while textPos is
// filled in either case.
QImage compose(const CompositionInputs &in, QPoint *textPos = nullptr)
{
    CanvasComposer composer;
    QImage canvas;
    const ComposeResult r = composer.compose(in, canvas);
    if (textPos)
        *textPos = r.textPos;
    return r.ok ? canvas : QImage();
}

// The limit of 200 lets in the slightly darker edge pixels of smoothed text, and the alpha test
// keeps out white that is partly transparent. None of the grid colours used here passes it.
bool isWhite(const QColor &c)
{
    return c.alpha() == 255 && c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

// Pixels of text colour (white) in an area.
int whiteIn(const QImage &image, const QRect &area)
{
    int n = 0;
    // Clipping keeps pixelColor() inside the image; an area wholly outside becomes empty and the
    // loops do not run.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += isWhite(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// The rightmost column with a white pixel in an area, -1 when none.
int rightmostWhite(const QImage &image, const QRect &area)
{
    // Columns are scanned from the right and each one over its full height, so the first hit is
    // the answer.
    const QRect r = area.intersected(image.rect());
    for (int x = r.right(); x >= r.left(); --x)
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (isWhite(image.pixelColor(x, y)))
                return x;
    return -1;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named like a test with _data added supplies
// its rows. QFETCH takes the values by column name and type, so both must agree with addColumn()
// in the matching slot.
class TestComposer : public QObject
{
    Q_OBJECT
private slots:
    void gridsAtTheirOffsets_data();
    void gridsAtTheirOffsets();
    void laterRowCoversEarlier();
    void background_data();
    void background();
    void canvasSizeFromText();
    void refusedSizes_data();
    void refusedSizes();
    void gridWithoutPicture();
    void originCursor_data();
    void originCursor();
    void topLeftLabel();
    void bottomRightLabelTellsWhereTheGridEnds();
    void hugeGridExtents_data();
    void hugeGridExtents();
    void rasterBox();
    void canvasLabel_data();
    void canvasLabel();
    void soloMode();
    void maskHoles_data();
    void maskHoles();
    void maskModeDrawsNoOverlay();
    void cursorPicture();
    void cursorPictureHidesCoveredLabels();
    void maskPicture();
    void emptyGridList();
    void keptPictureMatchesFreshComposition();
    void changedAreaMatchesFreshComposition_data();
    void changedAreaMatchesFreshComposition();
    void originLinesDoNotWidenTheChangedArea();
    void holderKeepsItsPicture();
    void bandsDrawTheSamePixels_data();
    void bandsDrawTheSamePixels();
    void picturesInUsedMemoryAreWrittenWhole_data();
    void picturesInUsedMemoryAreWrittenWhole();
};

void TestComposer::gridsAtTheirOffsets_data()
{
    QTest::addColumn<QString>("ox");
    QTest::addColumn<QString>("oy");
    QTest::addColumn<QPoint>("corner"); // where the picture's top-left pixel lands
    QTest::newRow("whole offsets") << "100" << "50" << QPoint(100, 50);
    QTest::newRow("fractional offsets are truncated") << "100.7" << "50.5" << QPoint(100, 50);
    // Truncation gives -10 here, where rounding down would give -11 and shift the picture by one
    // pixel.
    QTest::newRow("negative fractional toward zero") << "-10.5" << "20" << QPoint(-10, 20);
}

void TestComposer::gridsAtTheirOffsets()
{
    QFETCH(QString, ox);
    QFETCH(QString, oy);
    QFETCH(QPoint, corner);
    CompositionInputs in = bare();
    // Tile width, tile height, columns, rows and the two offsets: 5 x 20 by 3 x 20 gives a picture
    // of 100 x 60 pixels, Navy unless a colour is passed.
    in.grids << solidGrid(20, 20, "5", "3", ox, oy);
    const QImage canvas = compose(in);
    QCOMPARE(canvas.size(), QSize(400, 300));
    // 72 / 0.0254 is 2834.6, which rounds to 2835 dots per metre.
    QCOMPARE(canvas.dotsPerMeterX(), 2835); // 72 pixels per inch
    // With the corner at x = -10 the picture's first ten columns are off the canvas, so the probe
    // moves right by 10 to column 0. No row has a negative y, so y needs no such step.
    const QPoint inside = corner + QPoint(std::max(0, -corner.x()), 0);
    QCOMPARE(canvas.pixelColor(inside), Navy);
    // The last pixel of the 100 x 60 picture, followed by its neighbours to the right and below,
    // which must still be background.
    QCOMPARE(canvas.pixelColor(corner + QPoint(99, 59)), Navy);
    QCOMPARE(canvas.pixelColor(corner + QPoint(100, 59)), Black);
    QCOMPARE(canvas.pixelColor(corner + QPoint(50, 60)), Black);
    // At x = -10 there is no canvas pixel to the left of the corner to look at.
    if (corner.x() > 0)
        QCOMPARE(canvas.pixelColor(corner + QPoint(-1, 0)), Black);
}

void TestComposer::laterRowCoversEarlier()
{
    CompositionInputs in = bare();
    // The grids cover 0 to 99 and 50 to 149 both ways. (75, 75) lies in both and must show the
    // later row; the other two probes each lie in one grid.
    in.grids << solidGrid(10, 10, "10", "10", "0", "0", Navy) << solidGrid(10, 10, "10", "10", "50", "50", Maroon);
    const QImage canvas = compose(in);
    QCOMPARE(canvas.pixelColor(25, 25), Navy);
    QCOMPARE(canvas.pixelColor(75, 75), Maroon);
    QCOMPARE(canvas.pixelColor(140, 140), Maroon);
}

void TestComposer::background_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<int>("alpha");
    QTest::newRow("black") << false << false << 255;
    QTest::newRow("transparent canvas") << true << false << 0;
    // Mask mode wins over the transparent canvas: holes could not be told from a background that
    // is transparent too.
    QTest::newRow("transparent and mask: black") << true << true << 255;
}

void TestComposer::background()
{
    QFETCH(bool, transparent);
    QFETCH(bool, mask);
    CompositionInputs in = bare();
    in.transparentCanvas = transparent;
    in.maskMode = mask;
    in.grids << solidGrid(20, 20, "2", "2", "300", "200");
    const QImage canvas = compose(in);
    QTEST(canvas.pixelColor(10, 10).alpha(), "alpha");
    // The grid covers (300, 200) to (339, 239). In mask mode this spot is a hole, otherwise the
    // opaque picture.
    QCOMPARE(canvas.pixelColor(310, 210).alpha(), mask ? 0 : 255);
}

void TestComposer::canvasSizeFromText()
{
    CompositionInputs in = bare();
    // The size text is truncated like the offsets, so 1920.9 gives 1920 and not 1921.
    in.outH = QStringLiteral("1920.9");
    in.outV = QStringLiteral("10");
    QCOMPARE(compose(in).size(), QSize(1920, 10));
}

void TestComposer::refusedSizes_data()
{
    QTest::addColumn<QString>("w");
    QTest::addColumn<QString>("h");
    QTest::newRow("zero width") << "0" << "100";
    QTest::newRow("not a number") << "abc" << "100";
    QTest::newRow("negative") << "100" << "-5";
    // 32768 is one more than the largest side accepted, which is also the largest signed 16-bit
    // value.
    QTest::newRow("beyond 32767") << "32768" << "100";
}

void TestComposer::refusedSizes()
{
    QFETCH(QString, w);
    QFETCH(QString, h);
    CompositionInputs in = bare();
    in.grids << solidGrid(20, 20, "2", "2", "0", "0");
    CanvasComposer composer;
    QImage canvas(5, 5, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Maroon);
    // The key changes when the image is replaced or written to, so an equal key later proves that
    // a refused call left the caller's canvas alone.
    const qint64 before = canvas.cacheKey();
    in.outH = w;
    in.outV = h;
    const ComposeResult r = composer.compose(in, canvas);
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(canvas.cacheKey(), before); // the previous picture stays
    QString error;
    // The cursor and mask pictures refuse the same sizes. They return their picture, so a null
    // image is the sign of failure; a null text position pointer is accepted.
    QVERIFY(composeCursor(in, nullptr, &error).isNull());
    QVERIFY(!error.isEmpty());
    QVERIFY(composeMask(in).isNull());
    // The composer keeps working once the size is good again.
    in.outH = QStringLiteral("40");
    in.outV = QStringLiteral("30");
    // The same composer and canvas are used again: a refusal must not leave state behind that
    // blocks or spoils the next call.
    QVERIFY(composer.compose(in, canvas).ok);
    QCOMPARE(canvas.size(), QSize(40, 30));
}

void TestComposer::gridWithoutPicture()
{
    CompositionInputs in = bare();
    in.originCursor = true;
    GridRow g = solidGrid(0, 20, "5", "3", "100", "100"); // tile width 0: no picture
    QVERIFY(g.picture.isNull());
    // A second, ordinary grid after the one without a picture shows that the composer goes on to
    // later rows.
    in.grids << g << solidGrid(20, 20, "1", "1", "0", "0");
    const QImage canvas = compose(in);
    QCOMPARE(canvas.pixelColor(150, 150), Black);
    // Three pixels up and left of the origin (100, 100), on the diagonal stroke; the cursor
    // depends on the row's offsets and not on its picture.
    QVERIFY(isWhite(canvas.pixelColor(97, 97))); // its cursor is still drawn
    QCOMPARE(canvas.pixelColor(5, 5), Navy);
}

void TestComposer::originCursor_data()
{
    QTest::addColumn<bool>("solo");
    QTest::addColumn<bool>("fullcursor");
    QTest::addColumn<bool>("fullLines");
    QTest::newRow("all grids, full lines") << false << true << true;
    QTest::newRow("all grids, strokes only") << false << false << false;
    // In solo mode the full lines do not depend on the fullcursor setting, which is off in this
    // row.
    QTest::newRow("solo: full lines always") << true << false << true;
}

void TestComposer::originCursor()
{
    QFETCH(bool, solo);
    QFETCH(bool, fullcursor);
    QFETCH(bool, fullLines);
    CompositionInputs in = bare();
    in.originCursor = true;
    in.prefs.fullcursor = fullcursor;
    in.gridSolo = solo;
    in.selectedRow = solo ? 0 : -1;
    // 160 x 120 pixels with the origin at (100, 120), so there is room above and to the left for
    // strokes and lines.
    in.grids << solidGrid(40, 40, "4", "3", "100", "120");
    const QImage canvas = compose(in);
    // Three strokes into the corner, none from the bottom-right.
    QVERIFY(isWhite(canvas.pixelColor(97, 117)));
    QVERIFY(isWhite(canvas.pixelColor(97, 123)));
    QVERIFY(isWhite(canvas.pixelColor(103, 117)));
    // The fourth diagonal neighbour lies inside the grid and must show its picture, not a stroke.
    QCOMPARE(canvas.pixelColor(103, 123), Navy);
    // Column 100 above the grid and row 120 to its left are the two full lines. (150, 20) below is
    // on neither, so it must never be white.
    QCOMPARE(isWhite(canvas.pixelColor(100, 20)), fullLines);
    QCOMPARE(isWhite(canvas.pixelColor(20, 120)), fullLines);
    QVERIFY(!isWhite(canvas.pixelColor(150, 20)));
}

void TestComposer::topLeftLabel()
{
    CompositionInputs in = bare();
    in.originCursor = true;
    in.grids << solidGrid(100, 100, "3", "2", "50", "50");
    const QImage withLabel = compose(in);
    // The area starts six pixels right of and one below the origin (50, 50), inside the grid, so
    // white there is label text and not a stroke. A count is used because the exact glyph pixels
    // depend on the font.
    QVERIFY(whiteIn(withLabel, QRect(56, 51, 80, 40)) > 10);
    in.originCursor = false;
    QCOMPARE(whiteIn(compose(in), QRect(56, 51, 80, 40)), 0);
}

void TestComposer::bottomRightLabelTellsWhereTheGridEnds()
{
    // 10.5 columns of 20 pixels end at 210 pixels from the origin in both
    // modes; the label is right-aligned to that end.
    CompositionInputs in = bare();
    in.originCursor = true;
    in.prefs.brCursor = true;
    in.prefs.defRasterSize = 0;
    in.grids << solidGrid(20, 50, "10.5", "4", "40", "40");
    // The grid is 210 x 200 pixels at (40, 40), so this band is its lowest 40 rows, where the
    // bottom-right label stands.
    const QRect band(40, 200, 210, 40);
    const QImage all = compose(in);
    const int allEnd = rightmostWhite(all, band);
    QVERIFY(allEnd > 200);
    // The grid ends at column 250, and the text must stop at least ten pixels short of it. If the
    // half column were dropped, the end would be 240 and the label would move left.
    QVERIFY(allEnd <= 40 + 210 - 10);
    in.gridSolo = true;
    in.selectedRow = 0;
    const QImage solo = compose(in);
    // Both modes must work out the same end, or the label would jump when solo is switched on.
    QCOMPARE(rightmostWhite(solo, band), allEnd);
    in.prefs.brCursor = false;
    // Still in solo mode with its full lines: the area includes column 40, the origin's own, so it
    // also shows that the vertical line does not run down the grid's left edge.
    QCOMPARE(rightmostWhite(compose(in), QRect(40, 200, 210, 30)), -1);
}

void TestComposer::hugeGridExtents_data()
{
    QTest::addColumn<QString>("tileX");
    QTest::addColumn<QString>("cols");
    QTest::addColumn<QString>("offset");
    QTest::newRow("tile near 2^31") << "2147483000" << "1" << "0";
    // 2147483647 x 3.5 + 65534 is about 7.5 thousand million, more than three times what an int
    // holds.
    QTest::newRow("extent past 2^31") << "2147483647" << "3.5" << "65534";
    QTest::newRow("extent past -2^31") << "-2147483647" << "7" << "-65534";
    // The product 1e600 is too large even for a double, so this row goes beyond the range of
    // 64-bit integers as well.
    QTest::newRow("1e300 tiles") << "1e300" << "1e300" << "-65534";
}

void TestComposer::hugeGridExtents()
{
    // Grids whose extent (offset + tile x count) lies near or past the int
    // range: the bottom-right label and the origin cursor are laid out in
    // 64 bits, the composition succeeds and the canvas keeps its background.
    QFETCH(QString, tileX);
    QFETCH(QString, cols);
    QFETCH(QString, offset);
    CompositionInputs in = bare();
    in.originCursor = true;
    in.prefs.brCursor = true;
    in.prefs.fullcursor = true;
    in.prefs.defRasterSize = 1000;
    // The row is built with harmless numbers first and its text replaced afterwards, so that
    // solidGrid() never has to make a picture of the huge size.
    GridRow g = solidGrid(20, 20, "2", "2", "10", "10");
    g.text[ColTileX] = tileX;
    g.text[ColTileY] = tileX;
    g.text[ColCols] = cols;
    g.text[ColRows] = cols;
    g.text[ColOffsetX] = offset;
    g.text[ColOffsetY] = offset;
    // Without a picture the row still takes part through its label and cursor, which are laid out
    // from the text.
    g.picture = QImage();
    in.grids << g << solidGrid(20, 20, "2", "2", "300", "200");
    // Solo and normal mode are both tried; selectedRow has no effect while solo is off.
    for (const bool solo : {false, true}) {
        in.gridSolo = solo;
        in.selectedRow = 0;
        CanvasComposer composer;
        QImage canvas;
        const ComposeResult r = composer.compose(in, canvas);
        QVERIFY(r.ok);
        QCOMPARE(canvas.size(), QSize(400, 300));
    }
}

void TestComposer::rasterBox()
{
    CompositionInputs in = bare();
    in.raster = true;
    const QImage canvas = compose(in);
    // One point near the middle of each edge. Columns 0 and 399 and rows 0 and 299 are the
    // outermost pixels, and column 1 must be black again: the frame is one pixel wide.
    for (const QPoint p : {QPoint(0, 150), QPoint(399, 150), QPoint(200, 0), QPoint(200, 299)})
        QVERIFY2(isWhite(canvas.pixelColor(p)), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    QCOMPARE(canvas.pixelColor(1, 150), Black);
    in.raster = false;
    QCOMPARE(compose(in).pixelColor(0, 150), Black);
}

void TestComposer::canvasLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("TP");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QRect>("area");
    QTest::newRow("top left") << "Wall" << 0 << true << QRect(0, 0, 120, 60);
    QTest::newRow("bottom right") << "Wall" << 5 << true << QRect(280, 240, 120, 60);
    // For the two rows without a label the area is the whole canvas, so that a label drawn in a
    // wrong place is found too.
    QTest::newRow("none") << "Wall" << 6 << false << QRect(0, 0, 400, 300);
    // Position 0 would draw a label, but an empty name suppresses it.
    QTest::newRow("no name") << "" << 0 << false << QRect(0, 0, 400, 300);
}

void TestComposer::canvasLabel()
{
    QFETCH(QString, name);
    QFETCH(int, TP);
    QFETCH(bool, drawn);
    QFETCH(QRect, area);
    CompositionInputs in = bare();
    in.canvasName = name;
    in.TP = TP;
    // An arbitrary earlier position. It comes back unchanged when no label is drawn, so a caller
    // can store the result each time without losing the last place.
    in.textPos = QPoint(7, 9);
    QPoint textPos;
    const QImage canvas = compose(in, &textPos);
    QCOMPARE(whiteIn(canvas, area) > 20, drawn);
    if (!drawn) {
        QCOMPARE(textPos, QPoint(7, 9));
    } else if (TP == 0) {
        QCOMPARE(textPos, QPoint(0, 0));
        QVERIFY(isWhite(canvas.pixelColor(0, 10))); // the frame's left side
    } else {
        QVERIFY(textPos.x() > 0 && textPos.y() > 0);
        // The returned position is the top-left corner of the label's frame: five pixels down from
        // it is the frame's left side.
        QVERIFY(isWhite(canvas.pixelColor(textPos.x(), textPos.y() + 5)));
    }
    // A position outside 0..5 keeps the label where it was.
    in.TP = 9;
    in.canvasName = QStringLiteral("Wall");
    // The picture is not needed here, only the position; the name is set again so that the
    // position alone keeps the label from being placed.
    compose(in, &textPos);
    QCOMPARE(textPos, QPoint(7, 9));
}

void TestComposer::soloMode()
{
    CompositionInputs in = bare();
    in.grids << solidGrid(10, 10, "5", "5", "0", "0", Navy) << solidGrid(10, 10, "5", "5", "100", "0", Maroon);
    in.gridSolo = true;
    // Rows count from 0, so this selects the Maroon grid at (100, 0); the Navy one must vanish.
    in.selectedRow = 1;
    QImage canvas = compose(in);
    QCOMPARE(canvas.pixelColor(10, 10), Black);
    QCOMPARE(canvas.pixelColor(110, 10), Maroon);
    in.selectedRow = -1; // no selection: all grids
    canvas = compose(in);
    QCOMPARE(canvas.pixelColor(10, 10), Navy);
    in.gridSolo = false;
    in.selectedRow = 1; // selection without solo: all grids
    QCOMPARE(compose(in).pixelColor(10, 10), Navy);
}

void TestComposer::maskHoles_data()
{
    QTest::addColumn<bool>("solo");
    QTest::addColumn<int>("maskOffset");
    QTest::addColumn<QRect>("hole");
    // The hole starts offset / 2 further in and is smaller by the whole offset: 3 / 2 is 1, so it
    // begins at 101, and 100 - 3 = 97 pixels end at 197, two short of the grid's last column 199.
    QTest::newRow("offset 3: one pixel left and top, two right and bottom") << false << 3 << QRect(101, 51, 397 - 300, 197 - 100);
    QTest::newRow("offset 0: the grid's rectangle") << false << 0 << QRect(100, 50, 100, 100);
    // The same rule with a negative offset: 100 - 2 = 98 for the start and 100 + 4 = 104 for the
    // size, so the hole grows by two pixels on each side.
    QTest::newRow("offset -4 widens") << false << -4 << QRect(98, 48, 104, 104);
    QTest::newRow("solo ignores the offset") << true << 10 << QRect(100, 50, 100, 100);
}

void TestComposer::maskHoles()
{
    QFETCH(bool, solo);
    QFETCH(int, maskOffset);
    QFETCH(QRect, hole);
    CompositionInputs in = bare();
    in.maskMode = true;
    in.prefs.maskOffset = maskOffset;
    in.gridSolo = solo;
    in.selectedRow = solo ? 0 : -1;
    in.grids << solidGrid(10, 10, "10", "10", "100", "50");
    const QImage canvas = compose(in);
    QCOMPARE(canvas.pixelColor(hole.topLeft()).alpha(), 0);
    QCOMPARE(canvas.pixelColor(hole.bottomRight()).alpha(), 0);
    // The pixels diagonally next to the two corners must be opaque black, so a hole one pixel too
    // large on both axes fails.
    QCOMPARE(canvas.pixelColor(hole.topLeft() - QPoint(1, 1)), Black);
    QCOMPARE(canvas.pixelColor(hole.bottomRight() + QPoint(1, 1)), Black);
}

void TestComposer::maskModeDrawsNoOverlay()
{
    CompositionInputs in = bare();
    in.maskMode = true;
    // Origin cursor, full lines, frame and canvas name are all on, and mask mode must suppress
    // every one of them: white in the mask would be output that belongs to no grid.
    in.originCursor = true;
    in.prefs.fullcursor = true;
    in.raster = true;
    in.canvasName = QStringLiteral("Wall");
    in.grids << solidGrid(10, 10, "10", "10", "100", "50");
    const QImage canvas = compose(in);
    QCOMPARE(whiteIn(canvas, canvas.rect()), 0);
    QCOMPARE(canvas.pixelColor(150, 100).alpha(), 0); // no grid picture either
}

void TestComposer::cursorPicture()
{
    CompositionInputs in = bare();
    in.raster = false; // the frame is drawn all the same
    in.prefs.fullcursor = true;
    in.prefs.brCursor = true;
    in.canvasName = QString(); // the label block is drawn all the same
    // The first grid is 1260 x 672 pixels and reaches past the canvas on two sides; the picture
    // keeps the canvas size all the same. The origin cursor setting is off in bare(), yet this
    // picture has the strokes.
    in.grids << solidGrid(84, 168, "15", "4", "0", "0") << solidGrid(30, 30, "3", "2", "200", "150");
    QPoint textPos(3, 4);
    const QImage cursor = composeCursor(in, &textPos);
    QCOMPARE(cursor.size(), QSize(400, 300));
    QCOMPARE(cursor.devicePixelRatio(), 1.0);
    // The first grid covers this point, but the cursor picture holds lines and labels and no grid
    // pictures, so it stays transparent.
    QCOMPARE(cursor.pixelColor(300, 200).alpha(), 0); // inside the second grid
    QVERIFY(isWhite(cursor.pixelColor(0, 150)));       // frame
    QVERIFY(isWhite(cursor.pixelColor(197, 147)));     // stroke of the second grid
    QVERIFY(isWhite(cursor.pixelColor(200, 20)));      // its full line
    QCOMPARE(textPos, QPoint(0, 0));
    in.TP = 6;
    textPos = QPoint(3, 4);
    composeCursor(in, &textPos);
    // Position 6 draws no label block, and the caller's value is left as it was.
    QCOMPARE(textPos, QPoint(3, 4));
}

void TestComposer::cursorPictureHidesCoveredLabels()
{
    CompositionInputs in = bare();
    in.prefs.fullcursor = false;
    in.TP = 6; // no canvas label block
    in.grids << solidGrid(100, 100, "2", "2", "20", "20");
    const QImage alone = composeCursor(in, nullptr);
    const QRect label(25, 21, 80, 40);
    QVERIFY(whiteIn(alone, label) > 10);
    // 300 x 210 pixels from (20, 0), drawn after the first grid and so above it.
    in.grids << solidGrid(30, 30, "10", "7", "20", "0"); // covers the first grid's label
    const QImage covered = composeCursor(in, nullptr);
    // The area starts at row 40, well below the new grid's top edge at row 0, to keep that grid's
    // own label out of the count while still crossing the place of the hidden one.
    QCOMPARE(whiteIn(covered, QRect(25, 40, 90, 35)), 0);
}

void TestComposer::maskPicture()
{
    CompositionInputs in = bare();
    in.prefs.maskOffset = 10;
    // 170 pixels wide and 297 high (297.5 truncated), at (-50, 10): columns -50 to 119 and rows
    // from 10 to beyond the canvas.
    in.grids << solidGrid(85, 85, "2", "3.5", "-50", "10");
    const QImage mask = composeMask(in);
    QCOMPARE(mask.size(), QSize(400, 300));
    // This also shows that composeMask() ignores the mask offset: halved as in mask mode, 10 would
    // move the top of the hole down to row 15 and leave this pixel black.
    QCOMPARE(mask.pixelColor(0, 10).alpha(), 0);       // the hole starts at the canvas edge
    QCOMPARE(mask.pixelColor(119, 10 + 296).alpha(), 255); // below: 297 high ends at 306 > 300
    QCOMPARE(mask.pixelColor(119, 299).alpha(), 0);
    QCOMPARE(mask.pixelColor(120, 100), Black);        // right of the 170-wide grid at -50
    QCOMPARE(mask.pixelColor(10, 9), Black);
    in.grids.clear();
    // Without grids there are no holes, and the mask is black rather than null or transparent.
    const QImage black = composeMask(in);
    QCOMPARE(black.pixelColor(200, 150), Black);
}

void TestComposer::emptyGridList()
{
    CompositionInputs in = bare();
    in.raster = true;
    in.canvasName = QStringLiteral("Wall");
    const QImage canvas = compose(in);
    QVERIFY(isWhite(canvas.pixelColor(0, 150)));
    // The area leaves out columns and rows 0 and 1, so the frame line does not count as label
    // text.
    QVERIFY(whiteIn(canvas, QRect(2, 2, 150, 60)) > 20);
    QCOMPARE(canvas.pixelColor(200, 200), Black);
}

void TestComposer::keptPictureMatchesFreshComposition()
{
    CompositionInputs in = bare();
    in.originCursor = true;
    in.raster = true;
    in.prefs.fullcursor = true;
    in.prefs.brCursor = true;
    in.canvasName = QStringLiteral("Wall");
    in.TP = 4;
    in.grids << solidGrid(20, 20, "5", "5", "10", "10", Navy) << solidGrid(20, 20, "5", "5", "80", "60", Maroon)
             << solidGrid(30, 30, "3", "3", "200", "100", Navy);
    // One composer and one canvas serve the whole test. The steps build on each other: each
    // compares the kept picture after one more change with a fresh one.
    CanvasComposer kept;
    QImage canvas;
    QVERIFY(kept.compose(in, canvas).ok);
    QCOMPARE(kept.lastWork(), CanvasComposer::Work::Full);

    // Nothing changed: the same picture.
    const qint64 key = canvas.cacheKey();
    QVERIFY(kept.compose(in, canvas).ok);
    QCOMPARE(kept.lastWork(), CanvasComposer::Work::Reused);
    // Reused means that the canvas is not even written to, so anything that caches by key need not
    // update.
    QCOMPARE(canvas.cacheKey(), key);

    // A new picture for one grid, then a grid moved, then a label text.
    in.grids[1].picture = QImage(in.grids[1].picture.size(), QImage::Format_ARGB32_Premultiplied);
    // Half transparent, so the grids and background beneath must be drawn again first; drawing
    // this over the old pixels would let the old Maroon shine through.
    in.grids[1].picture.fill(QColor(0, 120, 0, 128));
    QVERIFY(kept.compose(in, canvas).ok);
    QCOMPARE(kept.lastWork(), CanvasComposer::Work::Partial);
    // The changed grid's lines run left and up from (80, 60), so nothing has to be drawn out to
    // the right edge.
    QVERIFY(kept.lastDirtyBounds().width() < 400);
    QCOMPARE(canvas, compose(in));

    // A move has two changed places, the old one to be cleared and the new one to be drawn.
    in.grids[2].text[ColOffsetX] = QStringLiteral("250");
    in.grids[2].text[ColOffsetY] = QStringLiteral("150");
    QVERIFY(kept.compose(in, canvas).ok);
    QCOMPARE(kept.lastWork(), CanvasComposer::Work::Partial);
    QCOMPARE(canvas, compose(in));

    // A setting of the whole canvas composes from scratch.
    in.transparentCanvas = true;
    QVERIFY(kept.compose(in, canvas).ok);
    // The background changes under every pixel, so no part of the kept picture can stay.
    QCOMPARE(kept.lastWork(), CanvasComposer::Work::Full);
    QCOMPARE(canvas, compose(in));
    in.grids[0].text[ColOffsetX] = QStringLiteral("0");
    // A further change on top of the full composition, to show that the newly drawn picture is a
    // sound base for the next call.
    QVERIFY(kept.compose(in, canvas).ok);
    QCOMPARE(canvas, compose(in));
}

namespace {

// Overlapping, partly transparent grids whose full origin lines and labels
// cross one another, on a canvas with frame and label.
CompositionInputs crossingGrids()
{
    CompositionInputs in = bare();
    in.outH = QStringLiteral("360");
    in.outV = QStringLiteral("240");
    in.originCursor = true;
    in.raster = true;
    in.prefs.fullcursor = true;
    in.prefs.brCursor = true;
    in.canvasName = QStringLiteral("Wall");
    in.TP = 5;
    // Rows 1 and 3 are see-through. Row 3 covers (60, 60) to (179, 119) and so overlaps rows 0 and
    // 1; a wrong drawing order or an area blended twice changes the colours there.
    in.grids << solidGrid(20, 20, "5", "4", "0", "0", Navy) << solidGrid(20, 20, "5", "4", "120", "0", QColor(0, 90, 0, 140))
             << solidGrid(25, 25, "4", "4", "240", "20", Maroon) << solidGrid(20, 20, "6", "3", "60", "60", QColor(60, 0, 60, 100))
             << solidGrid(30, 30, "3", "2", "250", "170", Navy);
    return in;
}

} // namespace

void TestComposer::changedAreaMatchesFreshComposition_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("change");
    const QStringList changes{"picture", "moved", "moved off the canvas", "resized", "labels"};
    for (const QString &change : changes) {
        // Row 2 is opaque and row 3 see-through, so both kinds of redrawing are covered. With five
        // changes, two rows on two backgrounds and one mask case each, this makes 25 cases.
        for (int row : {2, 3}) {
            QTest::addRow("black, row %d %s", row, qPrintable(change)) << false << false << row << change;
            QTest::addRow("transparent, row %d %s", row, qPrintable(change)) << true << false << row << change;
        }
        QTest::addRow("mask, %s", qPrintable(change)) << false << true << 3 << change;
    }
}

// The kept picture, with only the changed area drawn again, is pixel for
// pixel the picture a composition from scratch gives.
void TestComposer::changedAreaMatchesFreshComposition()
{
    QFETCH(bool, transparent);
    QFETCH(bool, mask);
    QFETCH(int, row);
    QFETCH(QString, change);
    CompositionInputs in = crossingGrids();
    in.transparentCanvas = transparent;
    in.maskMode = mask;
    CanvasComposer kept;
    QImage canvas;
    QVERIFY(kept.compose(in, canvas).ok);
    // Taken before the change, to check later which picture the partial composition was built on.
    const qint64 base = canvas.cacheKey();

    GridRow &g = in.grids[row];
    if (change == "picture") {
        g.picture = QImage(g.picture.size(), QImage::Format_ARGB32_Premultiplied);
        g.picture.fill(QColor(0, 40, 160, 200));
    } else if (change == "moved") {
        g.text[ColOffsetX] = QStringLiteral("30");
        g.text[ColOffsetY] = QStringLiteral("130");
    } else if (change == "moved off the canvas") {
        // Part of the grid stays visible: of row 2, 100 x 100 pixels, the right 50 columns and
        // upper 40 rows are still on the canvas of 240 rows.
        g.text[ColOffsetX] = QStringLiteral("-50");
        g.text[ColOffsetY] = QStringLiteral("200");
    } else if (change == "resized") {
        g.text[ColCols] = QStringLiteral("2");
        // The row is built anew so that its picture fits the two columns. The arguments are
        // evaluated before the assignment, so reading from g while replacing it works.
        g = solidGrid(ValInt(g.text[ColTileX]), ValInt(g.text[ColTileY]), g.text[ColCols], g.text[ColRows],
                 g.text[ColOffsetX], g.text[ColOffsetY], Maroon);
    } else {
        // Only the text changes and the picture keeps its size: in row 3 the grid's extent goes
        // from 6 x 20 = 120 to 126 pixels.
        g.text[ColTileX] = QStringLiteral("21"); // the bottom-right label moves and reads otherwise
    }
    // constBits() is used because bits() would detach a shared image and so could change the very
    // address being compared.
    const uchar *memory = canvas.constBits();
    QVERIFY(kept.compose(in, canvas).ok);
    // This holds in mask mode too, even for a new picture, which a mask does not show.
    QCOMPARE(kept.lastWork(), CanvasComposer::Work::Partial);
    QCOMPARE(kept.lastBaseKey(), base);
    QCOMPARE(canvas.constBits(), memory); // drawn in place: no copy of the canvas
    QVERIFY(!kept.lastDirtyArea().isEmpty());
    QCOMPARE(canvas, compose(in));
}

// A grid's full origin lines run to the canvas edges across other grids:
// a change of that grid draws those grids again only along the lines.
void TestComposer::originLinesDoNotWidenTheChangedArea()
{
    CompositionInputs in = crossingGrids();
    CanvasComposer kept;
    QImage canvas;
    QVERIFY(kept.compose(in, canvas).ok);
    in.grids[2].picture.fill(Navy);
    // The copy has pixels and a cache key of its own, so the row really carries a new picture and
    // not the old one refilled.
    in.grids[2].picture = in.grids[2].picture.copy();
    QVERIFY(kept.compose(in, canvas).ok);
    // The area is a region of several rectangles. One bounding rectangle around grid and lines
    // would take in the points below that must stay out.
    const QRegion area = kept.lastDirtyArea();
    QVERIFY(area.contains(QPoint(250, 30)));    // the changed grid
    // Grid 2 here is the row in.grids[1], as these remarks count from 1. The changed row has its
    // origin at (240, 20), so its horizontal line runs along row 20 to the left edge.
    QVERIFY(area.contains(QPoint(50, 20)));     // its line across grid 1
    QVERIFY(!area.contains(QPoint(50, 40)));    // grid 1 away from the line
    QVERIFY(!area.contains(QPoint(170, 40)));   // grid 2 away from the line
    QCOMPARE(canvas, compose(in));
}

void TestComposer::holderKeepsItsPicture()
{
    CompositionInputs in = bare();
    in.grids << solidGrid(20, 20, "5", "5", "10", "10", Navy);
    CanvasComposer composer;
    QImage canvas;
    composer.compose(in, canvas);
    // A QImage copy shares its pixels with canvas until one side is written to. The composer may
    // draw in place only while nobody else holds the picture.
    const QImage held = canvas; // e.g. the live output's drawing thread
    // copy() takes pixels of its own. A plain assignment would share them with held and change
    // along with it, and the comparison below could not fail.
    const QImage snapshot = held.copy();
    in.grids[0].picture.fill(Maroon);
    in.grids[0].picture = in.grids[0].picture.copy();
    composer.compose(in, canvas);
    QCOMPARE(canvas.pixelColor(15, 15), Maroon);
    QCOMPARE(held, snapshot);
    QVERIFY(held.cacheKey() != canvas.cacheKey());
}

void TestComposer::bandsDrawTheSamePixels_data()
{
    QTest::addColumn<int>("bandHeight");
    QTest::addColumn<QString>("canvas");
    QTest::addColumn<bool>("changed"); // a partial composition after a change
    // 240 rows in bands of 1, bands that do not divide evenly (7 x 34 = 238), bands of 50 with 40
    // rows over, and 239 with a single row over.
    for (const int bandHeight : {1, 7, 50, 239}) {
        for (const char *canvas : {"black", "transparent", "mask", "solo"}) {
            for (const bool changed : {false, true})
                QTest::addRow("bands of %d, %s%s", bandHeight, canvas, changed ? ", changed" : "")
                    << bandHeight << QString::fromLatin1(canvas) << changed;
        }
    }
}

// Drawn in bands of rows on several threads, the canvas is pixel for pixel
// the one drawn whole by one painter: overlapping and partly transparent
// grids, one partly off the canvas, crossing origin lines and labels, frame
// and canvas label; composed from scratch and after a change.
void TestComposer::bandsDrawTheSamePixels()
{
    QFETCH(int, bandHeight);
    QFETCH(QString, canvas);
    QFETCH(bool, changed);
    CompositionInputs in = crossingGrids();
    // 120 x 80 pixels at (-50, 200): columns 0 to 69 are visible, and the grid's origin lies off
    // the canvas.
    in.grids << solidGrid(40, 40, "3", "2", "-50", "200", QColor(100, 100, 0, 180));
    in.transparentCanvas = canvas == "transparent";
    in.maskMode = canvas == "mask";
    in.gridSolo = canvas == "solo";
    // Has an effect in the solo case only; the other canvases draw all grids.
    in.selectedRow = 3;
    CanvasComposer banded, whole;
    banded.setBandHeight(bandHeight);
    // No canvas is that high, so the rows are never divided and this composer gives the reference.
    whole.setBandHeight(std::numeric_limits<int>::max());
    QImage a, b;
    QVERIFY(banded.compose(in, a).ok);
    QVERIFY(whole.compose(in, b).ok);
    if (changed) {
        GridRow &g = in.grids[3];
        g.picture = QImage(g.picture.size(), QImage::Format_ARGB32_Premultiplied);
        g.picture.fill(QColor(0, 40, 160, 200));
        g.text[ColOffsetX] = QStringLiteral("70");
        // Both composers get the same change on their own kept canvas, so the partial path is
        // compared with the partial path.
        QVERIFY(banded.compose(in, a).ok);
        QVERIFY(whole.compose(in, b).ok);
        QCOMPARE(banded.lastWork(), CanvasComposer::Work::Partial);
        QCOMPARE(whole.lastWork(), CanvasComposer::Work::Partial);
    }
    QCOMPARE(a.size(), QSize(360, 240));
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // A loop instead of one image comparison, so that a failure names the first differing
            // pixel and both values in hexadecimal.
            if (a.pixel(x, y) != b.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is %3, drawn whole %4")
                                     .arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16)));
        }
    }
    // Something of every kind is there to compare.
    if (canvas != "mask")
        QVERIFY(whiteIn(a, a.rect()) > 100);
    // Works for the mask as well, where the first point is a transparent hole and the second is
    // black.
    QVERIFY(a.pixelColor(100, 100) != a.pixelColor(350, 232)); // grid 3 against the background
}

void TestComposer::picturesInUsedMemoryAreWrittenWhole_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<int>("bandHeight"); // 0: drawn whole
    for (const char *picture : {"black", "transparent", "mask mode", "solo"}) {
        QTest::addRow("%s canvas, whole", picture) << QString::fromLatin1(picture) << 0;
        // Bands of 100 rows divide 1024 into ten and 24 rows over, so a shorter last band is drawn
        // too.
        QTest::addRow("%s canvas, bands", picture) << QString::fromLatin1(picture) << 100;
    }
    QTest::newRow("cursor picture") << QStringLiteral("cursor") << 0;
    QTest::newRow("mask picture") << QStringLiteral("mask") << 0;
}

// The pictures take their memory as they find it, from pictures let go:
// every pixel is still drawn, the background included, whatever the memory
// held. A picture of the canvas size, full of a colour no composition
// draws, is let go before each one.
void TestComposer::picturesInUsedMemoryAreWrittenWhole()
{
    QFETCH(QString, picture);
    QFETCH(int, bandHeight);
    const QSize size(2048, 1024); // large enough for its memory to be kept
    const QColor Magenta(255, 0, 255);
    CompositionInputs in = bare();
    in.outH = QString::number(size.width());
    in.outV = QString::number(size.height());
    in.transparentCanvas = picture == "transparent" || picture == "cursor";
    in.maskMode = picture == "mask mode";
    in.gridSolo = picture == "solo";
    in.selectedRow = 1;
    in.TP = 6;
    in.grids << solidGrid(100, 100, "4", "3", "0", "0", Navy) << solidGrid(100, 50, "3", "4", "900", "500", Maroon);
    {
        // The three pictures are held together in the list, so they cannot share one piece of
        // memory. They are let go at the closing brace, before the composition asks for its own.
        QList<QImage> used; // every kept picture of this size, so that the next one is one of them
        for (int i = 0; i < 3; ++i) {
            used << allocatePicture(size.width(), size.height(), false, nullptr);
            QVERIFY(!used.back().isNull());
            // Magenta that shows up at a probe later means a pixel that was never written.
            used.back().fill(Magenta);
        }
    }
    QImage image;
    if (picture == "cursor") {
        image = composeCursor(in, nullptr);
    } else if (picture == "mask") {
        image = composeMask(in);
    } else {
        CanvasComposer composer;
        // 0 in the table stands for whole drawing and is turned into a band height no canvas
        // reaches.
        composer.setBandHeight(bandHeight > 0 ? bandHeight : std::numeric_limits<int>::max());
        QVERIFY(composer.compose(in, image).ok);
    }
    QCOMPARE(image.size(), size);
    // The background near the corners (inside the cursor picture's frame), between the grids and in the middle of
    // the last band; the grids where they are drawn.
    const bool black = !in.transparentCanvas || in.maskMode || picture == "mask";
    // Black for the mask picture and mask mode, whatever the transparent setting says; transparent
    // for the cursor picture and the transparent canvas.
    const QColor background = black ? Black : QColor(Qt::transparent);
    for (const QPoint p : {QPoint(2040, 5), QPoint(5, 1018), QPoint(2040, 1018), QPoint(600, 300),
                           QPoint(1500, 950), QPoint(1200, 420)})
        QCOMPARE(image.pixelColor(p), background);
    const bool holes = picture == "mask" || picture == "mask mode";
    const bool drawn = !holes && picture != "cursor";
    // Inside the second grid, which covers (900, 500) to (1199, 699): a hole in the masks, Maroon
    // on a canvas, and background in the cursor picture, which has no grid pictures.
    QCOMPARE(image.pixelColor(950, 600), holes ? QColor(Qt::transparent) : drawn ? Maroon : background);
    // Inside the first grid. In solo mode row 1 is selected, so this grid is not drawn and even
    // its place must have been filled with background.
    QCOMPARE(image.pixelColor(150, 150), holes && !in.gridSolo ? QColor(Qt::transparent)
                                         : drawn && !in.gridSolo ? Navy
                                                                 : background);
}

QTEST_MAIN(TestComposer)
#include "tst_composer.moc"
