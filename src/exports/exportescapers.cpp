/*
 * Both escapers walk the UTF-16 text once, left to right, and append to a fresh string, so they
 * share no state and can be called in any order. A high surrogate followed by a low one is copied
 * as a pair. They differ in what they do with characters the target cannot carry: the XML one
 * replaces them by U+FFFD and loses them, the script one spells them out as escapes.
 */
#include "exports/exportescapers.h"

namespace tessaly {

namespace {

// Surrogate halves fall in the gap between the second and third range.
bool xmlCanHold(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

QString unicodeEscape(char16_t u)
{
    return QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
}

} // namespace

QString xmlAttributeText(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        // The extra step of i skips the low half, which would otherwise come round alone and turn
        // into U+FFFD.
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            out.append(c);
            out.append(text.at(++i));
            continue;
        }
        if (c.isSurrogate()) {
            out.append(QChar(0xFFFD));
            continue;
        }
        switch (code) {
        case U'&': out.append(QLatin1String("&amp;")); break;
        case U'<': out.append(QLatin1String("&lt;")); break;
        case U'"': out.append(QLatin1String("&quot;")); break;
        case U'\t': out.append(QLatin1String("&#9;")); break;
        case U'\n': out.append(QLatin1String("&#10;")); break;
        case U'\r': out.append(QLatin1String("&#13;")); break;
        default:
            out.append(xmlCanHold(code) ? c : QChar(0xFFFD));
        }
    }
    return out;
}

QString scriptStringContent(const QString &text, QChar quote, LineBreakMark mark)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\\') {
            // With Keep, two backslashes and an n come out as an escaped backslash followed by the
            // mark, because the first backslash has no n directly after it.
            if (mark == LineBreakMark::Keep && i + 1 < n && text.at(i + 1) == QLatin1Char('n')) {
                out.append(QLatin1String("\\n"));
                ++i;
            } else {
                out.append(QLatin1String("\\\\"));
            }
        } else if (c == quote) {
            // The other kind of quote needs no escape and falls through to the plain append.
            out.append(QLatin1Char('\\'));
            out.append(c);
        } else if (u == u'\r') {
            out.append(QLatin1String("\\r"));
        } else if (u == u'\n') {
            out.append(QLatin1String("\\n"));
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) {
            out.append(unicodeEscape(u));
        } else if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(text.at(++i));
        } else if (c.isSurrogate()) {
            out.append(unicodeEscape(u)); // a lone half survives only escaped
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace tessaly
