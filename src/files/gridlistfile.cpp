/*
 * Converts a grid list (canvas settings, grid rows and blanked tiles) to XML text and back. On
 * writing, free text is first stripped of characters XML cannot hold, and blanked tiles are nested
 * in the element of the row they point to by index. On reading, the input is decoded and then
 * walked as a stream, where nesting depth decides what an element means. A blanked tile gets its
 * row index from the number of rows read so far, so a row must be in the list before its children
 * are read. Writing reports failure through an empty result, reading through a status.
 */
#include "files/gridlistfile.h"

#include "core/platform.h"
#include "core/xmlinput.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {

// Element and attribute names of the format.
namespace tag {
// The only one of these names compared on reading; the other three serve the writer, because the
// parser goes by depth.
constexpr QLatin1StringView gridList("gridList");
constexpr QLatin1StringView canvas("canvas");
constexpr QLatin1StringView grid("grid");
constexpr QLatin1StringView blanking("blanking");
} // namespace tag

// The grid attributes of columns 0..6 in the order they are written.
constexpr std::array<QLatin1StringView, 7> cellAttributes = {
    QLatin1StringView("tileX"), QLatin1StringView("tileY"), QLatin1StringView("cols"),
    QLatin1StringView("rows"),  QLatin1StringView("offX"),  QLatin1StringView("offY"),
    QLatin1StringView("gridName"),
};
// The check box attributes of columns 8..17.
constexpr std::array<QLatin1StringView, 10> checkAttributes = {
    QLatin1StringView("grid"),   QLatin1StringView("raster"),    QLatin1StringView("tileID"),
    QLatin1StringView("circle"), QLatin1StringView("cross"),     QLatin1StringView("corner"),
    QLatin1StringView("logo"),   QLatin1StringView("colorBars"), QLatin1StringView("gradTile"),
    QLatin1StringView("gridStats"),
};

// Entries of the canvas pop-up menus.
constexpr int GridColourEntries = 3;
constexpr int TextPositionEntries = 7;
constexpr int TileIdStyleEntries = 5;

QString truth(bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); }

// Surrogates (D800 to DFFF) fall between the ranges and are refused, so xmlText has to deal with
// pairs before it asks here.
bool xmlChar(char32_t u)
{
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD)
        || (u >= 0x10000 && u <= 0x10FFFF);
}

// The text without the characters an XML 1.0 document cannot hold (control
// characters other than tab, line feed and carriage return, unpaired
// surrogates, U+FFFE and U+FFFF).
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A valid pair encodes U+10000 to U+10FFFF, all allowed in XML, so both halves are copied
        // untested and ++i steps over the second. A high surrogate without its partner is dropped,
        // and the character after it is examined on its own in the next round.
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                out.append(c);
                out.append(text.at(++i));
            }
            continue;
        }
        if (c.isLowSurrogate())
            continue;
        if (xmlChar(c.unicode()))
            out.append(c);
    }
    return out;
}

// Keeps a menu index from a file within 0..entries - 1, so it is a valid entry whatever the file
// says: with 7 entries, 9 becomes 6 and -2 becomes 0.
int index(const QStringView text, int entries)
{
    return std::clamp(ValInt(text.toString()), 0, entries - 1);
}

// Only the word itself counts, in upper or lower case; "1", "yes" and a missing attribute all read
// as false.
bool isTrue(const QStringView text) { return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

QColor gradColour(QString text)
{
    // The first # becomes the &c prefix before parsing, so "#FF8000" is passed on as "&cFF8000".
    // Text that does not parse gives fully transparent black.
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        text.replace(hash, 1, QStringLiteral("&c"));
    return parseColourText(text).value_or(QColor(0, 0, 0, 0));
}

} // namespace

// Eight hex digits, padded with zeros: the value 0xFF8000 gives "&h00FF8000". toUpper applies to
// the digits alone, so the prefix keeps its small h.
QString colourValueText(const QColor &c)
{
    return QStringLiteral("&h") + QStringLiteral("%1").arg(colourToValue(c), 8, 16, QLatin1Char('0')).toUpper();
}

quint32 colourValueOf(const QString &text)
{
    // Converting a double outside the qint64 range is undefined in C++, so infinities, NaN and
    // magnitudes from 9.2e18 (just under 2^63) give 0 instead.
    const double v = std::trunc(Val(text));
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        return 0;
    // Keeps the low 32 bits: 4294967297 becomes 1, and -1 becomes 0xFFFFFFFF.
    return quint32(quint64(qint64(v)));
}

QByteArray gridListText(const GridListData &data, const QString &version)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(tag::gridList);
    w.writeAttribute(QStringLiteral("xmlns:xml"), QStringLiteral("http://www.w3.org/XML/1998/namespace"));

    const CanvasSettings &c = data.canvas;
    w.writeStartElement(tag::canvas);
    w.writeAttribute(QStringLiteral("version"), xmlText(version));
    w.writeAttribute(QStringLiteral("canvasName"), xmlText(c.canvasName));
    w.writeAttribute(QStringLiteral("outH"), xmlText(c.outH));
    w.writeAttribute(QStringLiteral("outV"), xmlText(c.outV));
    w.writeAttribute(QStringLiteral("raster"), truth(c.raster));
    w.writeAttribute(QStringLiteral("originCursor"), truth(c.originCursor));
    w.writeAttribute(QStringLiteral("transparentCanvas"), truth(c.transparentCanvas));
    w.writeAttribute(QStringLiteral("largeText"), truth(c.largeText));
    w.writeAttribute(QStringLiteral("textColour"), colourValueText(c.textColour));
    w.writeAttribute(QStringLiteral("colourGrid"), truth(true));
    w.writeAttribute(QStringLiteral("colourGridPopUp"), Str(c.gridColour));
    w.writeAttribute(QStringLiteral("textPosition"), Str(c.TP));
    w.writeAttribute(QStringLiteral("colDtype"), Str(c.tileIdStyle));
    w.writeAttribute(QStringLiteral("dropShadow"), truth(c.dropShadow));
    w.writeAttribute(QStringLiteral("gridNumbers"), truth(c.gridNumbers));
    w.writeAttribute(QStringLiteral("customPalette"), xmlText(data.customPalette));

    // The blanked tiles of each row, in the order of the list, in one pass.
    const qsizetype rowCount = data.rows.size();
    // Holds positions in data.blank, not tiles: blanks of grids 1, 0, 1 give row 0 the list [1]
    // and row 1 the list [0, 2]. A blank whose grid is no row of the list is left out of the file;
    // without the range test it would index outside blanksOf.
    QList<QList<qsizetype>> blanksOf(rowCount);
    for (qsizetype i = 0; i < data.blank.size(); ++i) {
        const int g = data.blank.at(i).grid;
        if (g >= 0 && g < rowCount)
            blanksOf[g].append(i);
    }
    // A single canvas setting, yet written on every grid element, which is where parseGridList
    // looks for it.
    const QString grad = colourValueText(c.gradStartCol);
    for (qsizetype r = 0; r < rowCount; ++r) {
        const GridRow &row = data.rows.at(r);
        w.writeStartElement(tag::grid);
        w.writeAttribute(QStringLiteral("partName"), xmlText(row.type));
        w.writeAttribute(QStringLiteral("gridName"), xmlText(row.text[ColName]));
        // Stops at the Y offset because the name, the last entry of cellAttributes, is already
        // written; an attribute given twice would make the element malformed.
        for (int col = ColTileX; col <= ColOffsetY; ++col)
            w.writeAttribute(cellAttributes[size_t(col)], xmlText(row.text[size_t(col)]));
        w.writeAttribute(QStringLiteral("background"), xmlText(row.background));
        for (int col = FirstCheckColumn; col <= LastCheckColumn; ++col)
            w.writeAttribute(checkAttributes[size_t(col - FirstCheckColumn)], truth(row.check(col)));
        w.writeAttribute(QStringLiteral("gradStartCol"), grad);
        for (const qsizetype i : blanksOf.at(r)) {
            const Tile &t = data.blank.at(i);
            // An empty element needs no writeEndElement; the one after this loop closes the grid.
            w.writeEmptyElement(tag::blanking);
            w.writeAttribute(QStringLiteral("row"), Str(t.row));
            w.writeAttribute(QStringLiteral("col"), Str(t.col));
        }
        w.writeEndElement();
    }
    w.writeEndElement(); // canvas
    w.writeEndElement(); // gridList
    w.writeEndDocument();
    // Half-written bytes are never handed out; the caller has to take an empty array as failure.
    if (w.hasError())
        return QByteArray();
    return bytes;
}

// The base settings survive only where the file sets nothing. Malformed input and a wrong root
// return default data, not base; exceeding a limit empties the rows and blanks but keeps the
// canvas settings read so far.
GridListFileContent parseGridList(const QByteArray &bytes, const CanvasSettings &base)
{
    GridListFileContent out;
    GridListData &data = out.data;
    data.canvas = base;

    const XmlInput input = decodeXmlInput(bytes);
    if (!input.ok()) {
        out.status = GridListFileContent::Status::NotXml;
        out.error = input.error;
        data = GridListData();
        return out;
    }
    QXmlStreamReader xml(input.text);
    // 1 is the root, 2 a canvas, 3 a grid, 4 a blanked tile; anything deeper is ignored. The
    // reader reports an end for self-closing elements too, so the count stays balanced.
    int depth = 0;
    bool rootSeen = false;
    bool rootOk = false;
    // atEnd also turns true on a parse error, so the loop stops there and the error is checked
    // afterwards.
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (depth == 1) {
            rootSeen = true;
            rootOk = xml.qualifiedName().compare(tag::gridList, Qt::CaseInsensitive) == 0;
            continue;
        }
        // A refused root still has to be well-formed to the end; its content
        // is not read.
        if (!rootOk)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (depth == 2) {
            // With several canvas elements the last one's settings win, while the grids of all of
            // them collect in one list; the count lets the caller notice.
            ++out.canvasElements;
            CanvasSettings &c = data.canvas;
            // A missing attribute reads as empty text, so from here on it replaces the base value
            // with an empty text or false rather than keeping it.
            c.canvasName = a.value(QLatin1String("canvasName")).toString();
            c.outH = a.value(QLatin1String("outH")).toString();
            c.outV = a.value(QLatin1String("outV")).toString();
            c.raster = isTrue(a.value(QLatin1String("raster")));
            c.originCursor = isTrue(a.value(QLatin1String("originCursor")));
            c.transparentCanvas = isTrue(a.value(QLatin1String("transparentCanvas")));
            c.largeText = isTrue(a.value(QLatin1String("largeText")));
            c.textColour = colourFromValue(colourValueOf(a.value(QLatin1String("textColour")).toString()));
            c.gridColour = index(a.value(QLatin1String("colourGridPopUp")), GridColourEntries);
            c.TP = index(a.value(QLatin1String("textPosition")), TextPositionEntries);
            c.tileIdStyle = index(a.value(QLatin1String("colDtype")), TileIdStyleEntries);
            c.dropShadow = isTrue(a.value(QLatin1String("dropShadow")));
            c.gridNumbers = isTrue(a.value(QLatin1String("gridNumbers")));
            data.customPalette = a.value(QLatin1String("customPalette")).toString();
        } else if (depth == 3) {
            // Tested before appending, so exactly MaxGridListGrids rows are accepted and one more
            // refuses the file. The rest of the text is then not checked for being well-formed.
            if (data.rows.size() >= MaxGridListGrids) {
                out.status = GridListFileContent::Status::TooLarge;
                data.rows.clear();
                data.blank.clear();
                return out;
            }
            GridRow row;
            row.type = a.value(QLatin1String("partName")).toString();
            for (size_t col = 0; col < cellAttributes.size(); ++col)
                row.text[col] = a.value(cellAttributes[col]).toString();
            row.background = a.value(QLatin1String("background")).toString();
            for (int col = FirstCheckColumn; col <= LastCheckColumn; ++col)
                row.setCheck(col, isTrue(a.value(checkAttributes[size_t(col - FirstCheckColumn)])));
            // Each grid overwrites the canvas colour, so the last one decides; a file without
            // grids keeps the base colour.
            data.canvas.gradStartCol = gradColour(a.value(QLatin1String("gradStartCol")).toString());
            data.rows.append(row);
        } else if (depth == 4 && !data.rows.isEmpty()) {
            // The limit counts the blanks of all grids together, not of one row.
            if (data.blank.size() >= MaxGridListBlanks) {
                out.status = GridListFileContent::Status::TooLarge;
                data.rows.clear();
                data.blank.clear();
                return out;
            }
            Tile t;
            // The enclosing grid was appended when its start tag was read, so it is the last row:
            // tiles inside the third grid get 2.
            t.grid = int(data.rows.size() - 1);
            t.col = ValInt(a.value(QLatin1String("col")).toString());
            t.row = ValInt(a.value(QLatin1String("row")).toString());
            t.enable = true;
            data.blank.append(t);
        }
    }
    // Comes before the root test, so a malformed document with a foreign root is reported as
    // NotXml, with the position where reading stopped.
    if (xml.hasError() || !rootSeen) {
        out.status = GridListFileContent::Status::NotXml;
        out.error = QStringLiteral("%1 (line %2, column %3)")
                        .arg(xml.errorString())
                        .arg(xml.lineNumber())
                        .arg(xml.columnNumber());
        data = GridListData();
        return out;
    }
    if (!rootOk) {
        out.status = GridListFileContent::Status::WrongRoot;
        data = GridListData();
        return out;
    }
    out.status = GridListFileContent::Status::Ok;
    return out;
}

} // namespace tessaly
