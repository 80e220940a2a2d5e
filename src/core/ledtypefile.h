#pragma once
// The LED type list file (LEDType.lts): an XML document whose root element
// "ledType" holds one product element, which holds one element per LED type
// with nine attributes. This is the one reader and writer of the format.

#include "core/ledtype.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

namespace tessaly {

// A list with more types than this is refused as broken: makers publish a
// few hundred, and each type is a row of the editor.
constexpr int MaxLedTypes = 10000;

// The nine attribute names in file order.
const std::array<QString, 9> &ledTypeAttributeNames();

// One type's nine attribute texts as they stand in the file, in the order of
// ledTypeAttributeNames(); a missing attribute reads as the empty text.
using LedTypeRow = std::array<QString, 9>;

struct LedTypeFileContent
{
    enum class Status {
        Ok,        // root "ledType"; rows may be empty
        NotXml,    // not well-formed XML (empty and cut-off files too)
        WrongRoot, // well-formed, but the root element has another name
    };
    Status status = Status::NotXml;
    QList<LedTypeRow> rows;
    QString error;    // parser message with line and column for NotXml
    QString rootName; // WrongRoot: the name of the node found in the root's place

    bool ok() const { return status == Status::Ok; }
};

// Reads a list: the document's first node after the XML declaration must be
// an element named "ledType" in any letter case (a comment or processing
// instruction in front of it fails that check); its first child element is
// the product element whatever its name, and every child element of that is
// one LED type whatever its name. Attributes are looked up by name. The whole
// list is built before the answer, so a caller replaces its rows in one step.
// Read in one pass; a text that does not decode to characters, goes beyond
// the limits of decodeXmlInput (elements 32 deep, say) or holds more than
// MaxLedTypes types is NotXml.
LedTypeFileContent parseLedTypeList(const QByteArray &text);

// A record from a row: texts as they stand, the six whole numbers read with
// Val and truncated toward zero, the weight read with Val.
ledType ledTypeFromRow(const LedTypeRow &row);
// The row a record is written as.
LedTypeRow rowFromLedType(const ledType &type);

// An indented list in the file format: the root carries the xml namespace
// declaration first, then version as given (such as "2.220-1728"); one empty
// element per row. A text that XML cannot carry (control characters, broken
// surrogate pairs) is not written changed, and more than MaxLedTypes rows are
// not written at all: the answer is then empty and error, when given, says why.
QByteArray ledTypeListText(const QList<LedTypeRow> &rows, const QString &version,
                           QString *error = nullptr);

// The built-in default list, byte for byte as it is written on a first start.
QByteArray builtInLedTypeText();

// The name of the per-user list file.
inline QString ledTypeFileName() { return QStringLiteral("LEDType.lts"); }

} // namespace tessaly
