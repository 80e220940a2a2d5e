#include "core/xmlinput.h"

#include <QList>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace tessaly {

namespace {

bool isXmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// "line L, column C" of a position in the text, both counted from 1.
QString placeOf(QStringView text, qsizetype at)
{
    qsizetype line = 1;
    qsizetype lineStart = 0;
    for (qsizetype k = 0; k < at; ++k) {
        if (text[k] == u'\n') {
            ++line;
            lineStart = k + 1;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(at - lineStart + 1);
}

bool predefinedEntity(QStringView name)
{
    return name == u"lt" || name == u"gt" || name == u"amp" || name == u"apos" || name == u"quot";
}

// One pass over the decoded text that follows its markup closely enough to
// count what the limits bound: elements open, attributes and namespace
// declarations of each start tag, references to declared entities, and the
// declarations of a document type's internal subset. Up to the first place
// where a text stops being well-formed it sees what the stream reader sees;
// past it the reader stops anyway.
class ShapeCheck
{
public:
    ShapeCheck(QStringView text, const XmlShapeLimits &limits)
        : m_text(text)
        , m_limits(limits)
    {
    }

    // Empty when the text keeps within the limits, else why it does not.
    QString run()
    {
        const qsizetype n = m_text.size();
        while (m_at < n && m_error.isEmpty()) {
            const QChar c = m_text[m_at];
            if (c == u'&')
                reference();
            else if (c != u'<')
                ++m_at;
            else if (startsHere(u"<!--"))
                skipPast(4, u"-->");
            else if (startsHere(u"<![CDATA["))
                skipPast(9, u"]]>");
            else if (startsHere(u"<!DOCTYPE"))
                doctype();
            else if (startsHere(u"<?"))
                skipPast(2, u"?>");
            else if (startsHere(u"</"))
                endTag();
            else
                startTag();
        }
        return m_error;
    }

private:
    bool startsHere(QStringView s) const { return m_text.sliced(m_at).startsWith(s); }

    // Moves past the next `end`, looking from `skip` characters on; to the
    // end of the text when there is none.
    void skipPast(qsizetype skip, QStringView end)
    {
        const qsizetype k = m_text.indexOf(end, m_at + skip);
        m_at = k < 0 ? m_text.size() : k + end.size();
    }

    void refuse(qsizetype where, const QString &why)
    {
        m_error = why + QStringLiteral(" (") + placeOf(m_text, where) + QStringLiteral(")");
        m_at = m_text.size();
    }

    // At "&": a character reference, one of the five predefined entities, or
    // a reference to an entity that the document declares, which the reader
    // expands each time (up to its own limit of characters per reference).
    void reference()
    {
        const qsizetype start = m_at++;
        const qsizetype n = m_text.size();
        qsizetype end = m_at;
        while (end < n && m_text[end] != u';' && m_text[end] != u'<' && m_text[end] != u'&' && m_text[end] != u'"'
               && m_text[end] != u'\'' && !isXmlSpace(m_text[end]))
            ++end;
        if (end < n && m_text[end] == u';') {
            const QStringView name = m_text.sliced(m_at, end - m_at);
            if (!name.startsWith(u'#') && !predefinedEntity(name) && ++m_references > m_limits.entityReferences) {
                refuse(start, QStringLiteral("The text refers to declared entities more than %1 times")
                                  .arg(m_limits.entityReferences));
                return;
            }
            ++end;
        }
        m_at = end;
    }

    // At a quote inside a tag: the attribute value, references counted.
    void attributeValue()
    {
        const QChar quote = m_text[m_at++];
        const qsizetype n = m_text.size();
        while (m_at < n && m_error.isEmpty()) {
            const QChar c = m_text[m_at];
            if (c == quote) {
                ++m_at;
                return;
            }
            if (c == u'<') // cannot stand in a value: the reader stops here
                return;
            if (c == u'&')
                reference();
            else
                ++m_at;
        }
    }

    void startTag()
    {
        const qsizetype start = m_at++;
        const qsizetype n = m_text.size();
        const auto endsName = [](QChar c) {
            return isXmlSpace(c) || c == u'=' || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'/';
        };
        while (m_at < n && !endsName(m_text[m_at]))
            ++m_at;
        int attributes = 0;
        int declarations = 0;
        QStringView lastName;
        while (m_at < n && m_error.isEmpty()) {
            const QChar c = m_text[m_at];
            if (c == u'>' || (c == u'/' && m_at + 1 < n && m_text[m_at + 1] == u'>')) {
                m_at += c == u'>' ? 1 : 2;
                if (m_depth >= m_limits.depth) {
                    refuse(start, QStringLiteral("Elements are nested more than %1 deep").arg(m_limits.depth));
                } else if (c == u'>') {
                    ++m_depth;
                    m_declarationsOpen.append(declarations);
                    m_declarationsInForce += declarations;
                }
                return;
            }
            if (c == u'"' || c == u'\'') {
                if (++attributes > m_limits.attributes) {
                    refuse(start, QStringLiteral("An element has more than %1 attributes").arg(m_limits.attributes));
                    return;
                }
                if (lastName == u"xmlns" || lastName.startsWith(u"xmlns:")) {
                    ++declarations;
                    if (m_declarationsInForce + declarations > m_limits.namespaceDeclarations) {
                        refuse(start, QStringLiteral("More than %1 namespace declarations are in force")
                                          .arg(m_limits.namespaceDeclarations));
                        return;
                    }
                }
                lastName = QStringView();
                attributeValue();
                continue;
            }
            if (c == u'<') // a tag left open: the reader stops here
                return;
            if (endsName(c)) {
                ++m_at;
                continue;
            }
            const qsizetype nameStart = m_at;
            while (m_at < n && !endsName(m_text[m_at]))
                ++m_at;
            lastName = m_text.sliced(nameStart, m_at - nameStart);
        }
    }

    void endTag()
    {
        skipPast(2, u">");
        if (m_depth > 0) {
            --m_depth;
            m_declarationsInForce -= m_declarationsOpen.takeLast();
        }
    }

    // At "<!DOCTYPE": its name and external identifier, then the internal
    // subset between "[" and "]". Entity declarations are welcome there;
    // attribute-list declarations are applied by the reader to every element
    // and attribute, and parameter entities could bring such declarations in
    // unseen, so either refuses the text.
    void doctype()
    {
        m_at += 9;
        const qsizetype n = m_text.size();
        while (m_at < n && m_error.isEmpty()) {
            const QChar c = m_text[m_at];
            if (c == u'>') {
                ++m_at;
                return;
            }
            if (c == u'"' || c == u'\'') {
                const qsizetype k = m_text.indexOf(c, m_at + 1);
                m_at = k < 0 ? n : k + 1;
            } else if (c == u'[') {
                ++m_at;
                internalSubset();
            } else {
                ++m_at;
            }
        }
    }

    void internalSubset()
    {
        const qsizetype n = m_text.size();
        while (m_at < n && m_error.isEmpty()) {
            const QChar c = m_text[m_at];
            if (c == u']') {
                ++m_at;
                return;
            }
            if (c == u'%') {
                refuse(m_at, QStringLiteral("The document type declaration uses parameter entities"));
            } else if (startsHere(u"<!--")) {
                skipPast(4, u"-->");
            } else if (startsHere(u"<?")) {
                skipPast(2, u"?>");
            } else if (startsHere(u"<!ATTLIST")) {
                refuse(m_at, QStringLiteral("The document type declaration declares attribute lists"));
            } else if (c == u'<') {
                declaration();
            } else {
                ++m_at;
            }
        }
    }

    // At "<" of a declaration in the internal subset: to its ">", which a
    // quoted literal may hold.
    void declaration()
    {
        ++m_at;
        const qsizetype n = m_text.size();
        QChar quote;
        while (m_at < n) {
            const QChar c = m_text[m_at];
            if (c == u'%') {
                refuse(m_at, QStringLiteral("The document type declaration uses parameter entities"));
                return;
            }
            ++m_at;
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                return;
            }
        }
    }

    QStringView m_text;
    XmlShapeLimits m_limits;
    qsizetype m_at = 0;
    int m_depth = 0;
    QList<int> m_declarationsOpen; // namespace declarations of each open element
    int m_declarationsInForce = 0;
    int m_references = 0;
    QString m_error;
};

} // namespace

XmlInput decodeXmlInput(const QByteArray &bytes, const XmlShapeLimits &limits)
{
    XmlInput out;

    // The encoding the reader takes: the one the XML declaration names, else
    // the one a byte order mark or the first characters show, else UTF-8.
    // The reader's first token is the declaration (or stands in for it).
    QXmlStreamReader declaration(bytes);
    declaration.readNext();
    if (declaration.hasError()) {
        out.error = QStringLiteral("%1 (line %2, column %3)")
                        .arg(declaration.errorString())
                        .arg(declaration.lineNumber())
                        .arg(declaration.columnNumber());
        return out;
    }
    // The decoder is made where it is used and never moved: a decoder that
    // Qt builds on ICU (UTF-7, EUC-JP, Shift_JIS, ...) counts broken bytes
    // through a pointer to its own state, which a moved-from decoder takes
    // along, and would report none. Stateless: the text is decoded in one
    // call, so bytes left over at its end (a character cut off) are broken
    // too. Broken bytes decode to U+0000, which no XML text holds, to find
    // the place.
    const QByteArray declared = declaration.documentEncoding().toString().toUtf8();
    const auto flags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInvalidToNull;
    QStringDecoder decoder = declared.isEmpty()
        ? QStringDecoder(QStringConverter::encodingForData(bytes, u'<').value_or(QStringConverter::Utf8), flags)
        : QStringDecoder(declared.constData(), flags);
    if (!decoder.isValid()) {
        out.error = QStringLiteral("Encoding %1 is unsupported").arg(declaration.documentEncoding());
        return out;
    }
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        // (A character cut off at the end may still come as U+FFFD.)
        qsizetype broken = text.indexOf(QChar(0));
        if (broken < 0)
            broken = text.indexOf(QChar(QChar::ReplacementCharacter));
        out.error = QStringLiteral("The text is not valid %1 (%2)")
                        .arg(QString::fromLatin1(decoder.name()), placeOf(text, broken < 0 ? text.size() : broken));
        return out;
    }

    // The decoder took the byte order mark; the reader, given the text, would
    // take a second one as well, where reading the bytes it would stop at it.
    if (text.startsWith(QChar(QChar::ByteOrderMark))) {
        out.error = QStringLiteral("The text begins with a second byte order mark (line 1, column 1)");
        return out;
    }

    // Some encodings (UTF-7, UTF-16) can spell half of a surrogate pair on
    // its own: that is no character, and no XML file can hold it.
    const qsizetype n = text.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (!text[k].isSurrogate())
            continue;
        if (text[k].isHighSurrogate() && k + 1 < n && text[k + 1].isLowSurrogate()) {
            ++k;
            continue;
        }
        out.error = QStringLiteral("The text in %1 decodes to an unpaired surrogate, which is no character (%2)")
                        .arg(QString::fromLatin1(decoder.name()), placeOf(text, k));
        return out;
    }

    out.error = ShapeCheck(text, limits).run();
    if (out.ok())
        out.text = std::move(text);
    return out;
}

} // namespace tessaly
