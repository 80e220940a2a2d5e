// Grids of small tiles: however the pass gets through a grid of many tiles of
// one to a few pixels, every pixel comes out as drawing each tile in turn
// draws it (the pass with its shortcuts off), for every kind of fill, edge
// mode, tile ID style, half tile and odd size.
#include "core/platform.h"
#include "render/paintcontext.h"
#include "renderfixture.h"

#include <QTest>

using namespace tessaly;
using namespace tessaly::testing;

// Renders each grid twice from the same inputs, first with the shortcuts of PaintContext off and
// then with them on, and demands the same outcome, picture, logo rectangle and compactTwoPart. The
// data slot builds the rows out of two helpers, one with every box on and one from which single
// boxes are switched on, and the test slot fetches one row at a time. The shortcut switch is
// static, so it is shared by all rows and has to be on again when a row ends. The metatype
// declaration lets a whole RenderInputs travel as one test column.
Q_DECLARE_METATYPE(tessaly::RenderInputs)

namespace {

// Every box on, the name "Tiny".
RenderInputs tinyGrid(int tileX, int tileY, const QString &cols, const QString &rows,
                      const QString &background = QStringLiteral("25% Colour"))
{
    return testing::everyBox(tileX, tileY, cols, rows, QStringLiteral("Tiny"), background);
}

RenderInputs fillsOnly(int tileX, int tileY, const QString &cols, const QString &rows, const QString &background)
{
    // Starts from the fixture's plain grid, so a row can switch on just the boxes it is about
    // (ColGrid, ColIDs, ColGrad) and a failure points at those.
    RenderInputs in = grid(tileX, tileY, cols, rows, background);
    in.row.text[ColName] = QStringLiteral("Tiny");
    return in;
}

struct ShortcutsOn
{
    // The switch outlives the test slot, so it is put back at the end of the scope, even when the
    // slot is left between the call that turns it off and the one that turns it on.
    ~ShortcutsOn() { PaintContext::setShortcuts(true); }
};

} // namespace

// Qt Test finds the slots by name: init() runs before each row, and the slot ending in _data fills
// the table for the one without it.
class TestSmallTiles : public QObject
{
    Q_OBJECT

private slots:
    void init() { DebugLog::instance().setEnabled(false); }

    void drawnAsTileByTile_data()
    {
        // The column name has to match the variable in QFETCH below.
        QTest::addColumn<RenderInputs>("in");
        // Plain fills of every kind.
        const char *backgrounds[] = {"25% Colour", "Full RGB", "Full CMY", "White", "Black/White", "Transparent",
                                     "Grayscale H", "Grayscale V", "Freedom Flag", "Full H Colour sweep",
                                     "Full V Colour sweep", "Rainbow", "Custom Colour"};
        for (const int tile : {1, 2, 3, 4, 10}) {
            // Whole-number division keeps the picture near 120 by 90 px whatever the tile: 1 px
            // gives 121 x 93 tiles, 4 px gives 31 x 25, 10 px gives 13 x 12.
            const QString cols = QString::number(120 / tile + 1), rows = QString::number(90 / tile + 3);
            for (const char *background : backgrounds) {
                // The background is an argument and not part of the format, where the percent sign
                // of "25% Colour" would be read as a conversion.
                QTest::addRow("%d px, %s, fills only", tile, background)
                    << fillsOnly(tile, tile, cols, rows, QLatin1String(background));
                QTest::addRow("%d px, %s, every box", tile, background)
                    << tinyGrid(tile, tile, cols, rows, QLatin1String(background));
            }
        }
        // Colours seen through: a custom list with alpha, and gradient tiles.
        for (const int tile : {1, 2, 4, 10}) {
            // These divide evenly, so each size covers 100 by 80 px: 100 x 80 tiles at 1 px, 25 x
            // 20 at 4 px.
            const QString cols = QString::number(100 / tile), rows = QString::number(80 / tile);
            RenderInputs in = tinyGrid(tile, tile, cols, rows, QStringLiteral("Custom Colour"));
            in.customColour = QStringLiteral("#1B8F8B80,#6BD83500,#2F3E92FF,#FFFFFF00");
            QTest::addRow("%d px, custom colours with alpha", tile) << in;
            in = tinyGrid(tile, tile, cols, rows, QStringLiteral("Rainbow"));
            in.row.setCheck(ColGrad, true);
            QTest::addRow("%d px, gradient tiles", tile) << in;
            // The row before holds its own copy, so changing in here leaves it alone. The gradient
            // box stays on, and a QColor of three numbers has full alpha.
            in.gradStartCol = QColor(20, 200, 90);
            QTest::addRow("%d px, gradient tiles, opaque start", tile) << in;
            in = fillsOnly(tile, tile, cols, rows, QStringLiteral("Full RGB"));
            in.row.setCheck(ColGrad, true);
            QTest::addRow("%d px, gradient tiles, fills only", tile) << in;
        }
        // Edge modes, the edges alone and with IDs.
        for (const int tile : {1, 2, 3, 4, 10}) {
            const QString cols = QString::number(90 / tile), rows = QString::number(70 / tile);
            for (const int mode : {-1, 0, 1, 2}) {
                for (const bool ids : {false, true}) {
                    // Built anew for each pair of rows, since the gradient box set for the second
                    // would otherwise stay on in the next pair.
                    RenderInputs in = fillsOnly(tile, tile, cols, rows, QStringLiteral("Full RGB"));
                    in.row.setCheck(ColGrid, true);
                    in.row.setCheck(ColIDs, ids);
                    in.canvas.gridColour = mode;
                    QTest::addRow("%d px, edge mode %d%s", tile, mode, ids ? ", IDs" : "") << in;
                    in.row.setCheck(ColGrad, true);
                    QTest::addRow("%d px, edge mode %d, gradient%s", tile, mode, ids ? ", IDs" : "") << in;
                }
            }
        }
        // Tile ID styles, grid numbers, margins.
        for (const int tile : {1, 3, 4, 10}) {
            // IDs of three digits and more in the rows of the larger tiles.
            const QString cols = QString::number(150 / tile), rows = QString::number(tile == 10 ? 130 : 60 / tile);
            // The casts give the list one element type, which a braced list in a range for needs
            // beside the plain 7.
            for (const int style : {int(IdRowCol), int(IdColRow), int(IdColumnLetters), int(IdRowLetters), int(IdSequential), 7}) {
                RenderInputs in = fillsOnly(tile, tile, cols, rows, QStringLiteral("25% Colour"));
                in.row.setCheck(ColIDs, true);
                in.canvas.tileIdStyle = style;
                QTest::addRow("%d px, ID style %d", tile, style) << in;
            }
            RenderInputs in = tinyGrid(tile, tile, cols, rows);
            in.canvas.gridNumbers = true;
            in.canvasView = true;
            in.rowIndex = 123;
            QTest::addRow("%d px, grid numbers", tile) << in;
            for (const int margin : {0, 2, 5}) {
                in = tinyGrid(tile, tile, cols, rows);
                // The grid was just rebuilt, so the grid number settings of the row above do not
                // carry over into the margins.
                in.defRasterSize = margin;
                in.brCursor = margin == 2; // the logo measured in the text size the tiles leave
                QTest::addRow("%d px, margin %d", tile, margin) << in;
            }
        }
        for (const char *background : {"25% Colour", "Black/White", "Freedom Flag"}) {
            QTest::addRow("10 px, 130 rows, %s, every box", background)
                << tinyGrid(10, 10, QStringLiteral("12"), QStringLiteral("130"), QLatin1String(background));
            QTest::addRow("6x9 px, 12.5 x 150.5, %s, every box", background)
                << tinyGrid(6, 9, QStringLiteral("12.5"), QStringLiteral("150.5"), QLatin1String(background));
        }
        // Odd sizes: half tiles on every side, tiles not square, fewer than
        // three columns, offsets.
        const struct
        {
            int tileX, tileY;
            // Half of an odd tile is no whole number of pixels: 33.5 columns of 3 px come to 100.5
            // px. The last entry has less than one full row, 3 by 1 px in all.
            const char *cols, *rows;
        } odd[] = {{1, 1, "97.5", "61.5"}, {3, 3, "33.5", "21.5"}, {2, 5, "51", "13.5"}, {5, 2, "17.5", "40"},
                   {1, 4, "120", "15"}, {4, 1, "31", "70.5"}, {3, 1, "2", "90"}, {1, 2, "2.5", "50"},
                   {10, 3, "11.5", "27.5"}, {1, 1, "1", "1"}, {2, 2, "1.5", "0.5"}};
        for (const auto &o : odd) {
            // Both sides are tried for whole counts too, such as 120 x 15, which have no half tile
            // to place. With the gradient this makes eight rows for each size.
            for (const bool col : {false, true}) {
                for (const bool pos : {false, true}) {
                    RenderInputs in = tinyGrid(o.tileX, o.tileY, QLatin1String(o.cols), QLatin1String(o.rows),
                                               QStringLiteral("Full CMY"));
                    in.halfTileCol = col;
                    in.halfTilePos = pos;
                    // One offset is positive and one negative; 17 is more than the whole width of
                    // the smallest grids.
                    in.row.text[ColOffsetX] = QStringLiteral("17");
                    in.row.text[ColOffsetY] = QStringLiteral("-3");
                    QTest::addRow("%dx%d px, %s x %s, half column %s, half row %s", o.tileX, o.tileY, o.cols, o.rows,
                                  col ? "right" : "left", pos ? "bottom" : "top")
                        << in;
                    in.row.setCheck(ColGrad, true);
                    QTest::addRow("%dx%d px, %s x %s, gradient, half column %s, half row %s", o.tileX, o.tileY,
                                  o.cols, o.rows, col ? "right" : "left", pos ? "bottom" : "top")
                        << in;
                }
            }
        }
        // The live colour override on the selected grid.
        for (const int tile : {1, 4}) {
            RenderInputs in = tinyGrid(tile, tile, QString::number(64 / tile), QString::number(48 / tile));
            in.bgOveride = QStringLiteral("Magenta");
            in.selectedRow = 0;
            in.win2Open = true;
            QTest::addRow("%d px, override", tile) << in;
            // The override stays set, so this row differs from the one before only in the grid's
            // own background.
            in.row.background = QStringLiteral("Freedom Flag");
            QTest::addRow("%d px, override, flag", tile) << in;
        }
        // A picture painted as the pass goes, of more tiles than a recording
        // holds, and one painted in bands.
        {
            // 520 x 520 is 270,400 tiles, and the 300 x 300 below is 90,000.
            RenderInputs in = tinyGrid(1, 1, "520", "520");
            QTest::newRow("1 px, 520 x 520, every box") << in;
            in = tinyGrid(2, 2, "300", "300", QStringLiteral("Transparent"));
            QTest::newRow("2 px, 300 x 300, transparent, every box") << in;
            in = tinyGrid(4, 4, "150", "140", QStringLiteral("Full V Colour sweep"));
            in.painting = RenderInputs::Painting::Bands;
            QTest::newRow("4 px, in bands, V sweep") << in;
        }
    }
    void drawnAsTileByTile()
    {
        QFETCH(RenderInputs, in);
        ShortcutsOn guard;
        // The list copies in.painting before the loop changes it, so the first pass paints in the
        // row's own way and the second as Single. A row that already asks for Single is compared
        // twice.
        for (const auto painting : {in.painting, RenderInputs::Painting::Single}) {
            in.painting = painting;
            // The slow drawing comes first as the reference; nothing but the switch changes
            // between the two calls.
            PaintContext::setShortcuts(false);
            const RenderResult tileByTile = renderGrid(in);
            PaintContext::setShortcuts(true);
            const RenderResult result = renderGrid(in);
            // A failed QCOMPARE leaves the slot, so pictures are compared only when the outcomes
            // agree.
            QCOMPARE(result.outcome, tileByTile.outcome);
            // An empty text means the pictures match; otherwise it becomes the failure message.
            const QString diff = firstDifference(tileByTile.picture, result.picture, QStringLiteral("drawn tile by tile"));
            if (!diff.isEmpty())
                QFAIL(qPrintable(diff));
            // These are reported beside the picture, so they are compared on their own after the
            // pixels.
            QCOMPARE(result.logoRect, tileByTile.logoRect);
            QCOMPARE(result.compactTwoPart, tileByTile.compactTwoPart);
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestSmallTiles)
#include "tst_smalltiles.moc"
