#pragma once
// One grid of the document (one row of the grid list), a blanked tile and the
// canvas settings. Numbers are kept as the texts the user typed; readers
// convert them with Val when they use them.

#include "core/platform.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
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
    int offsetX() const { return ValInt(text[ColOffsetX]); }
    int offsetY() const { return ValInt(text[ColOffsetY]); }
    const QString &name() const { return text[ColName]; }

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
