#pragma once
// What the end of a cell edit in the grid list does to the row, as a list
// of steps the window carries out in order: messages for the user and
// writes of the edited cell. Tile sizes and counts are evaluated, tested
// against the largest grid side and the lower bounds, counts of rows are
// held to whole or half tiles; offsets take the "t" (tiles) and "g" (grids)
// suffixes or are evaluated.

#include <QList>
#include <QString>
#include <array>

namespace tessaly {

struct CellStep
{
    enum class Kind { Message, Write };
    Kind kind = Kind::Message;
    QString text; // the message, or the edited cell's new text

    bool operator==(const CellStep &) const = default;
};

struct CellEdit
{
    int column = 0;                // the edited column, 0..5 have rules
    std::array<QString, 7> cells;  // the row's texts, the new text in column
    QString textWhenOpened;        // the edited cell's text when its editor opened
    int maxsize = 16000;           // the largest grid side in pixels
};

struct CellEditResult
{
    QList<CellStep> steps;
    bool accepted = true;          // false: the grid is not rendered
    bool dropType = false;         // the tile size changed: the grid's LED type no longer fits
    std::array<QString, 7> cells;  // the row's texts after every step
};

CellEditResult cellEditRules(const CellEdit &edit);

} // namespace tessaly

namespace tessaly {

// The offset that centres a grid of count tiles of tile pixels on a canvas
// side of canvasSide pixels (each text read with Val): (W - G) / 2, W and
// G truncated toward zero, the division too. Worked in 64 bits; numbers
// beyond any picture are held to +-2^53.
qint64 centredOffset(const QString &canvasSide, const QString &tile, const QString &count);

} // namespace tessaly
