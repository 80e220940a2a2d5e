/*
 * Turns the bytes of an LED type list into rows of nine texts and writes such rows back;
 * ledTypeFromRow and rowFromLedType convert between a row and typed values. Reading and writing
 * share one list of attribute names, whose order is also the order of the texts in a row. Both
 * sides hold to MaxLedTypes, and on failure both give back nothing rather than part of a list.
 */
#include "core/ledtypefile.h"

#include "core/platform.h"

#include "core/xmlinput.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace tessaly {

// ledTypeFromRow and rowFromLedType use fixed positions, so a new order here must be carried over
// to both.
const std::array<QString, 9> &ledTypeAttributeNames()
{
    static const std::array<QString, 9> names = {
        QStringLiteral("manufacturer"), QStringLiteral("productName"), QStringLiteral("tileX"),
        QStringLiteral("tileY"),        QStringLiteral("NITS"),        QStringLiteral("power"),
        QStringLiteral("hSize"),        QStringLiteral("vSize"),       QStringLiteral("weight"),
    };
    return names;
}

LedTypeFileContent parseLedTypeList(const QByteArray &text)
{
    LedTypeFileContent out;
    const XmlInput input = decodeXmlInput(text);
    if (!input.ok()) {
        out.status = LedTypeFileContent::Status::NotXml;
        out.error = input.error;
        return out;
    }

    // One pass. The first node after the XML declaration (and a document
    // type declaration) must be the root; the rows are the elements inside
    // the root's first element. Prefixes are part of the names, as they have
    // always been for this list.
    QXmlStreamReader xml(input.text);
    xml.setNamespaceProcessing(false);
    const auto &names = ledTypeAttributeNames();
    // depth counts the open elements: 1 is the root, 2 its children, 3 the rows. Only the first
    // child of the root is entered, and elements below depth 3 are passed over.
    bool firstSeen = false;
    bool rootOk = false;
    bool productSeen = false;
    bool inProduct = false;
    int depth = 0;
    // Only the first call counts. A comment or processing instruction ahead of the root therefore
    // takes its place and the result is WrongRoot, with that node's name in rootName.
    const auto firstNode = [&](const QString &name, bool isRoot) {
        if (firstSeen)
            return;
        firstSeen = true;
        out.rootName = name;
        rootOk = isRoot && sameText(name, QStringLiteral("ledType"));
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 1) {
                firstNode(xml.qualifiedName().toString(), true);
            } else if (rootOk && depth == 2 && !productSeen) {
                productSeen = true;
                inProduct = true;
            } else if (inProduct && depth == 3) {
                if (out.rows.size() >= MaxLedTypes) {
                    // The raised error ends the loop, and the rows read so far are discarded
                    // below; the break leaves only the switch.
                    xml.raiseError(QStringLiteral("The list holds more than %1 LED types").arg(MaxLedTypes));
                    break;
                }
                const QXmlStreamAttributes attributes = xml.attributes();
                LedTypeRow &row = out.rows.emplaceBack();
                for (size_t i = 0; i < names.size(); ++i)
                    row[i] = attributes.value(names[i]).toString();
            }
            break;
        case QXmlStreamReader::EndElement:
            // Tested before the decrement, while depth still counts the element that is ending.
            if (depth == 2)
                inProduct = false;
            --depth;
            break;
        case QXmlStreamReader::Comment:
            firstNode(QStringLiteral("#comment"), false);
            break;
        case QXmlStreamReader::ProcessingInstruction:
            firstNode(xml.processingInstructionTarget().toString(), false);
            break;
        default:
            break;
        }
    }
    // A syntax error outranks a wrong root, and rows read before the error are dropped.
    if (xml.hasError() || !firstSeen) {
        out.status = LedTypeFileContent::Status::NotXml;
        out.error = QStringLiteral("%1 (line %2, column %3)")
                        .arg(xml.errorString())
                        .arg(xml.lineNumber())
                        .arg(xml.columnNumber());
        out.rows.clear();
        out.rootName.clear();
        return out;
    }
    if (!rootOk) {
        out.status = LedTypeFileContent::Status::WrongRoot;
        out.rows.clear();
        return out;
    }
    out.status = LedTypeFileContent::Status::Ok;
    // rootName is kept only for WrongRoot, to tell what was found instead.
    out.rootName.clear();
    return out;
}

// A whole number of the list: digits are read exactly in 64 bits; other
// texts as a number truncated toward zero, held to the 64-bit range.
static qint64 wholeNumber(const QString &text)
{
    // Tried first because a double holds every whole number exactly only up to 2^53; larger ones
    // could change on the way through Val.
    bool ok = false;
    const qint64 exact = text.trimmed().toLongLong(&ok);
    if (ok)
        return exact;
    // A value of 12.9 becomes 12, and -12.9 becomes -12.
    const double v = std::trunc(Val(text));
    // NaN compares false with both limits below, so it needs its own case.
    if (std::isnan(v))
        return 0;
    // As a double this literal is 2^63, the first value too large for qint64. Converting such a
    // value directly would be undefined behaviour.
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

ledType ledTypeFromRow(const LedTypeRow &row)
{
    ledType t;
    t.mfr = row[0];
    t.pn = row[1];
    t.xSize = wholeNumber(row[2]);
    t.ySize = wholeNumber(row[3]);
    t.NITS = wholeNumber(row[4]);
    t.pwr = wholeNumber(row[5]);
    t.hSize = wholeNumber(row[6]);
    t.vSize = wholeNumber(row[7]);
    t.weight = Val(row[8]);
    return t;
}

LedTypeRow rowFromLedType(const ledType &t)
{
    return {t.mfr,        t.pn,         Str(t.xSize), Str(t.ySize), Str(t.NITS),
            Str(t.pwr),   Str(t.hSize), Str(t.vSize), Str(t.weight)};
}

namespace {

// True when every character of text may stand in an XML 1.0 document.
bool xmlCanHold(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A surrogate pair such as 0xD83D 0xDE00 passes as one character and both halves are
        // stepped over; half a pair is refused.
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= text.size() || !QChar::isLowSurrogate(text.at(i + 1).unicode()))
                return false;
            ++i;
            continue;
        }
        if (QChar::isLowSurrogate(c))
            return false;
        if (c < 0x20 && c != 0x9 && c != 0xA && c != 0xD)
            return false;
        if (c == 0xFFFE || c == 0xFFFF)
            return false;
    }
    return true;
}

} // namespace

// All texts are checked before anything is written, so that the error can name the attribute and
// the type, counted from 1. An empty result means failure: a list without rows still gives a
// document with an empty product element.
QByteArray ledTypeListText(const QList<LedTypeRow> &rows, const QString &version, QString *error)
{
    if (rows.size() > MaxLedTypes) {
        // The readers would refuse the file.
        if (error)
            *error = QStringLiteral("The list holds %1 types; a list holds at most %2.")
                         .arg(rows.size())
                         .arg(MaxLedTypes);
        return QByteArray();
    }
    const auto &attributeNames = ledTypeAttributeNames();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (size_t i = 0; i < attributeNames.size(); ++i) {
            if (!xmlCanHold(rows.at(r)[i])) {
                if (error)
                    *error = QStringLiteral("The %1 of type %2 holds a character that an XML file cannot hold.")
                                 .arg(attributeNames[i])
                                 .arg(r + 1);
                return QByteArray();
            }
        }
    }

    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ledType"));
    w.writeAttribute(QStringLiteral("xmlns:xml"), QStringLiteral("http://www.w3.org/XML/1998/namespace"));
    w.writeAttribute(QStringLiteral("version"), version);
    // This level is needed by the reader, which takes its rows from inside the root's first
    // element.
    w.writeStartElement(QStringLiteral("product"));
    const auto &names = ledTypeAttributeNames();
    for (const LedTypeRow &row : rows) {
        // The rows bear the same element name as the root; the reader tells them apart by depth
        // alone.
        w.writeEmptyElement(QStringLiteral("ledType"));
        for (size_t i = 0; i < names.size(); ++i)
            w.writeAttribute(names[i], row[i]);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    if (w.hasError()) {
        // The writer drops what XML cannot hold; a changed list is no list.
        if (error)
            *error = QStringLiteral("A text holds a character that an XML file cannot hold.");
        return QByteArray();
    }
    if (error)
        error->clear();
    return bytes;
}

QByteArray builtInLedTypeText()
{
    // The ":/" prefix names a Qt resource built into the program, not a file on disk.
    QFile f(QStringLiteral(":/LEDType.lts"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace tessaly
