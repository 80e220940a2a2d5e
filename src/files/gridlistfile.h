#pragma once
// The grid list file (.ty3): an XML document whose root "gridList" holds a
// "canvas" element with the canvas settings, one "grid" element per grid row
// and, under each grid, one "blanking" element per blanked tile. This is the
// one reader and writer of the format.

#include "document/gridrow.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace tessaly {

// Files larger than this are not read.
constexpr qint64 MaxGridListFileBytes = 64 * 1024 * 1024;
// A file with more grids or blanked tiles than these is refused as broken.
constexpr int MaxGridListGrids = 10000;
constexpr int MaxGridListBlanks = 1000000;

// The document as the file holds it.
struct GridListData
{
    CanvasSettings canvas;  // gridSolo and maskMode are not part of the file
    QString customPalette;  // the "CustomColour" preference
    QList<GridRow> rows;    // pictures are not part of the file
    QList<Tile> blank;
};

// The file text: declaration, root with its xmlns:xml declaration, the
// canvas with its 16 attributes, its grids in row order, under each grid the
// blanked tiles whose grid index is that row's, in the order of blank.
// Indented two blanks a level. Characters XML 1.0 cannot hold are left out.
// An empty result means the text could not be made.
QByteArray gridListText(const GridListData &data, const QString &version);

struct GridListFileContent
{
    enum class Status {
        Ok,        // root "gridList" (letter case ignored)
        NotXml,    // not well-formed XML, the empty text included
        TooLarge,  // more grids or blanked tiles than the limits
        WrongRoot, // well-formed, but the root element has another name
    };
    Status status = Status::NotXml;
    QString error; // parser message with line and column for NotXml

    // The canvas settings: the base given to the reader, overwritten by every
    // canvas element in turn (so the last one counts), gradStartCol by every
    // grid element in turn.
    GridListData data;
    int canvasElements = 0; // customPalette holds a value only when above 0

    bool ok() const { return status == Status::Ok; }
};

// Reads a grid list. Elements are told apart by depth alone: the root, its
// child elements are canvas elements, theirs grids, theirs blanked tiles;
// deeper elements, comments, processing instructions and text are ignored.
// Attributes are looked up by name; a missing one reads as the empty text.
// A text that does not decode to characters or goes beyond the limits of
// decodeXmlInput is NotXml.
GridListFileContent parseGridList(const QByteArray &bytes, const CanvasSettings &base);

// The colour text of the file: "&h" and the 32-bit value in eight
// hexadecimal digits, alpha first (00 opaque).
QString colourValueText(const QColor &c);
// A number read with Val as a 32-bit colour value (decimal values above 2^31
// as well as "&h" texts); NaN and values beyond 64 bits read as 0.
quint32 colourValueOf(const QString &text);

} // namespace tessaly
