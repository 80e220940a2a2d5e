#include "core/ledtypefile.h"

#include "core/platform.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace tessaly {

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
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(text, &message, &line, &column)) {
        out.status = LedTypeFileContent::Status::NotXml;
        out.error = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        return out;
    }
    const QDomElement root = doc.documentElement();
    if (root.isNull()) {
        out.status = LedTypeFileContent::Status::NotXml;
        return out;
    }
    if (root.tagName() != QLatin1String("ledType")) {
        out.status = LedTypeFileContent::Status::WrongRoot;
        return out;
    }
    out.status = LedTypeFileContent::Status::Ok;
    const QDomElement product = root.firstChildElement();
    const auto &names = ledTypeAttributeNames();
    for (QDomElement e = product.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        LedTypeRow row;
        for (size_t i = 0; i < names.size(); ++i)
            row[i] = e.attribute(names[i]);
        out.rows.append(row);
    }
    return out;
}

// A whole number of the list: digits are read exactly in 64 bits; other
// texts as a number truncated toward zero, held to the 64-bit range.
static qint64 wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 exact = text.trimmed().toLongLong(&ok);
    if (ok)
        return exact;
    const double v = std::trunc(Val(text));
    if (std::isnan(v))
        return 0;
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

QByteArray ledTypeListText(const QList<LedTypeRow> &rows, const QString &version)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("ledType"));
    w.writeAttribute(QStringLiteral("version"), version);
    w.writeStartElement(QStringLiteral("product"));
    const auto &names = ledTypeAttributeNames();
    for (const LedTypeRow &row : rows) {
        w.writeEmptyElement(QStringLiteral("ledType"));
        for (size_t i = 0; i < names.size(); ++i)
            w.writeAttribute(names[i], row[i]);
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

QByteArray builtInLedTypeText()
{
    QFile f(QStringLiteral(":/LEDType.lts"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

} // namespace tessaly
