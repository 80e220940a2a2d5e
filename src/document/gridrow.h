#pragma once
// One grid of the document (one row of the grid list), a blanked tile and the
// canvas settings. Numbers are kept as the texts the user typed; readers
// convert them with Val when they use them.

#include "core/platform.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <algorithm>
#include <array>

namespace tessaly {

// The 19 columns of the grid list.
enum GridColumn : int {
    ColTileX = 0,
    ColTileY,
    ColCols,
    ColRows,
    ColOffsetX,
    ColOffsetY,
    ColName,
    ColBackground, // tag
    ColGrid,       // check boxes 8..17
    ColRaster,
    ColIDs,
    ColCircle,
    ColCross,
    ColCorner,
    ColLogo,
    ColCB,
    ColGrad,
    ColStats,
    ColType, // tag
    GridColumnCount
};

constexpr int FirstCheckColumn = ColGrid;
constexpr int LastCheckColumn = ColStats;
inline bool isCheckColumn(int column) { return column >= FirstCheckColumn && column <= LastCheckColumn; }

// Grid offsets reach this far either way: twice the largest picture side
// puts a grid well off any canvas, and keeps every sum of an offset and a
// picture side (or of two offsets) within the int range.
constexpr int MaxGridOffset = 2 * 32767;

// A tile count whose number reads as ending in ".5" (15.5, 4.50) has a half
// tile: the renderer lays it out as one more tile, half as wide or high.
inline bool countHasHalf(double count) { return Str(count).endsWith(QLatin1String(".5")); }
// The tiles laid out along a side: a half tile counts as a whole one. Other
// fractions stay (the renderer lays out the whole tiles below the count).
inline double laidOutCount(double count) { return countHasHalf(count) ? count + 0.5 : count; }
// A grid picture's size in pixels: whole-pixel tile sides times the counts,
// each product truncated toward zero (a half tile adds half a tile side).
// Sides outside 1..32767 are refused by the renderer, not here.
inline QSize gridPictureSize(int tileW, int tileH, double cols, double rows)
{
    return QSize(truncToInt(double(tileW) * cols), truncToInt(double(tileH) * rows));
}

struct GridRow
{
    // Cell texts of columns 0..6: tileX, tileY, cols, rows, OffsetX, OffsetY, Name.
    std::array<QString, 7> text;
    QString background; // tag of column 7: palette or pattern name
    QString type;       // tag of column 18: LED type product name
    QString typeText;   // cell text of column 18 (shown by nothing but kept)
    std::array<bool, 10> checks{}; // columns 8..17
    QImage picture;     // the row tag: the latest rendering, null before the first

    bool check(int column) const { return isCheckColumn(column) && checks[size_t(column - FirstCheckColumn)]; }
    void setCheck(int column, bool on)
    {
        if (isCheckColumn(column))
            checks[size_t(column - FirstCheckColumn)] = on;
    }

    // Values as readers take them.
    int tileW() const { return ValInt(text[ColTileX]); }
    int tileH() const { return ValInt(text[ColTileY]); }
    double cols() const { return Val(text[ColCols]); }
    double rows() const { return Val(text[ColRows]); }
    // Offsets in whole pixels, truncated toward zero, within +-MaxGridOffset.
    int offsetX() const { return std::clamp(ValInt(text[ColOffsetX]), -MaxGridOffset, MaxGridOffset); }
    int offsetY() const { return std::clamp(ValInt(text[ColOffsetY]), -MaxGridOffset, MaxGridOffset); }
    const QString &name() const { return text[ColName]; }

    // The grid's layout as the renderer, the canvas and the view share it.
    bool halfCol() const { return countHasHalf(cols()); }
    bool halfRow() const { return countHasHalf(rows()); }
    double laidOutCols() const { return laidOutCount(cols()); }
    double laidOutRows() const { return laidOutCount(rows()); }
    QSize pictureSize() const { return gridPictureSize(tileW(), tileH(), cols(), rows()); }

    // The texts shown for the tag cells.
    QString backgroundShown() const { return background.isEmpty() ? QStringLiteral("25% Colour") : background; }
    QString typeShown() const { return type.isEmpty() ? QStringLiteral("---") : type; }

    // Copy of the settings, without picture (for "Copy Grid").
    GridRow copyWithoutPicture() const
    {
        GridRow r = *this;
        r.picture = QImage();
        return r;
    }
};

// A tile the user took out of a grid.
struct Tile
{
    int grid = 0;  // row index of its grid, from 0
    int col = 0;   // tile column, from 1
    int row = 0;   // tile row, from 1
    bool enable = true;

    bool operator==(const Tile &) const = default;
};

// Settings that apply to the whole canvas or to every grid.
struct CanvasSettings
{
    QString outH = QStringLiteral("1920");     // canvas width text
    QString outV = QStringLiteral("1080");     // canvas height text
    QString canvasName;                        // canvas text block / file names
    QColor textColour = QColor(0xDC, 0xB4, 0x22);
    int gridColour = 0;    // tile edge colours: 0 Primary+Secondary, 1 White, 2 Primary
    int tileIdStyle = 0;   // 0 (row,col), 1 (col,row), 2 column letters, 3 row letters, 4 sequential
    int TP = 0;            // canvas text position 0..5, 6 none
    bool raster = true;    // box around the canvas ("stats")
    bool originCursor = true;
    bool transparentCanvas = false;
    bool largeText = true; // large grid names ("alt_text")
    bool dropShadow = true;
    bool gridNumbers = false;
    QColor gradStartCol = QColor(0, 0, 0, 0); // transparent black
    // Not saved with the document:
    bool gridSolo = false;
    bool maskMode = false;

    int width() const { return ValInt(outH); }
    int height() const { return ValInt(outV); }
};

} // namespace tessaly
