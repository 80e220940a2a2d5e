// The exports' escapers on any text: the XML attribute text parses and reads
// back as the text (characters XML cannot hold as U+FFFD); a script string
// holds no raw line terminator or unescaped quote and reads back as the text.
#include "exports/exportescapers.h"

#include <QString>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdlib>

using namespace tessaly;

namespace {

bool xmlCanHold(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

QString xmlReadable(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else {
            out += (!c.isSurrogate() && xmlCanHold(c.unicode())) ? c : QChar(0xFFFD);
        }
    }
    return out;
}

void checkXml(const QString &text)
{
    QXmlStreamReader xml(QStringLiteral("<e a=\"") + xmlAttributeText(text) + QStringLiteral("\"/>"));
    if (!xml.readNextStartElement())
        abort();
    if (xml.attributes().value(QLatin1String("a")).toString() != xmlReadable(text))
        abort();
    xml.skipCurrentElement();
    if (xml.hasError())
        abort();
}

// Reads the content of a script string back as the script would; aborts on
// a raw line terminator, an unescaped quote or a malformed escape.
QString readScriptString(const QString &s, QChar quote)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || s.at(i) == quote)
            abort();
        if (u != u'\\') {
            out += s.at(i);
            continue;
        }
        if (++i >= s.size())
            abort();
        switch (s.at(i).unicode()) {
        case u'n': out += QLatin1Char('\n'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u'\\': out += QLatin1Char('\\'); break;
        case u'\'': out += QLatin1Char('\''); break;
        case u'"': out += QLatin1Char('"'); break;
        case u'u': {
            bool ok = false;
            const uint code = s.mid(i + 1, 4).toUInt(&ok, 16);
            if (!ok || i + 4 >= s.size())
                abort();
            out += QChar(char16_t(code));
            i += 4;
            break;
        }
        default:
            abort();
        }
    }
    return out;
}

QString withBreaks(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('n')) {
            out += QLatin1Char('\n');
            ++i;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

void checkScript(const QString &text)
{
    for (const QChar quote : {QLatin1Char('\''), QLatin1Char('"')}) {
        if (readScriptString(scriptStringContent(text, quote, LineBreakMark::Escape), quote) != text)
            abort();
        if (readScriptString(scriptStringContent(text, quote, LineBreakMark::Keep), quote) != withBreaks(text))
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // As UTF-8 text, and as raw UTF-16 (which reaches lone surrogates).
    const QString texts[] = {QString::fromUtf8(bytes),
                             QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2)};
    for (const QString &text : texts) {
        checkXml(text);
        checkScript(text);
    }
    return 0;
}
