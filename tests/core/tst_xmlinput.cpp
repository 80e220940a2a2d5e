/*
 * Feeds decodeXmlInput() byte strings built in code and checks both outcomes: accepted input comes
 * back as text, refused input with a reason that contains an expected phrase. Qt Test runs a slot
 * ending in _data first, then calls the slot of the same name once for each row added there, so
 * the cases live in tables and the checks in short bodies. The helpers write repetitive markup of
 * an exact count, to put a document at a limit or just past it.
 */
#include "core/xmlinput.h"

#include <QTest>

using namespace tessaly;

namespace {

// The text as UTF-16 code units, little-endian, behind a byte order mark:
// unpaired surrogates stay as they are.
QByteArray utf16le(const QString &text)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : text) {
        // Low byte first, to agree with the mark: U+2600 goes out as 00 26.
        out += char(c.unicode() & 0xFF);
        out += char(c.unicode() >> 8);
    }
    return out;
}

QByteArray nested(int levels)
{
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

// The leading blank lets the result follow an element name directly, and the running number keeps
// the names distinct, as XML requires within a tag. With the prefix xmlns:p the same loop writes
// namespace declarations.
QByteArray attributes(int count, const QByteArray &prefix = "a")
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += " " + prefix + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return out;
}

QByteArray withEntity(int references)
{
    return "<!DOCTYPE r [<!ENTITY n \"x\">]><r v=\"" + QByteArray("&n;").repeated(references) + "\"/>";
}

} // namespace

class TestXmlInput : public QObject
{
    Q_OBJECT

private slots:
    // Each limit holds at its value and refuses one past it, saying which.
    void limits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("32 deep") << nested(32) << QString();
        QTest::newRow("33 deep") << nested(33) << "nested more than 32 deep";
        // r and 31 a elements make 32 levels and the empty e is the 33rd: an element that closes
        // itself still counts towards the depth.
        QTest::newRow("33 deep, the last one empty")
            << "<r>" + QByteArray("<a>").repeated(31) + "<e/>" + QByteArray("</a>").repeated(31) + "</r>"
            << "nested more than 32 deep";
        QTest::newRow("20,000 deep") << nested(20000) << "nested more than 32 deep";
        QTest::newRow("64 attributes") << "<r" + attributes(64) + "/>" << QString();
        QTest::newRow("65 attributes") << "<r" + attributes(65) + "/>" << "more than 64 attributes";
        QTest::newRow("100,000 attributes") << "<r" + attributes(100000) + "/>" << "more than 64 attributes";
        QTest::newRow("16 namespace declarations")
            << "<r" + attributes(8, "xmlns:p") + "><e" + attributes(8, "xmlns:q") + "/></r>" << QString();
        // The default namespace counts like a prefixed one: 8 + 1 + 8 = 17.
        QTest::newRow("17 namespace declarations in force")
            << "<r" + attributes(8, "xmlns:p") + "><e xmlns=\"u\"" + attributes(8, "xmlns:q") + "/></r>"
            << "16 namespace declarations are in force";
        // 48 declarations in all, but one e ends before the next begins, so 16 are in force at a
        // time. A total that did not go down at the end of an element would fail here.
        QTest::newRow("declarations of closed elements are no longer in force")
            << "<r>" + QByteArray("<e" + attributes(16, "xmlns:p") + "/>").repeated(3) + "</r>" << QString();
        QTest::newRow("256 references to a declared entity") << withEntity(256) << QString();
        QTest::newRow("257 references to a declared entity") << withEntity(257) << "entities more than 256 times";
        // 7 references repeated 100 times make 700, well past the 256 allowed for declared
        // entities.
        QTest::newRow("predefined entities and character references are not counted")
            << "<r v=\"" + QByteArray("&amp;&lt;&gt;&quot;&apos;&#65;&#x42;").repeated(100) + "\"/>" << QString();
        QTest::newRow("an entity declaration") << QByteArray("<!DOCTYPE r [<!ENTITY n \"x\">]><r>&n;</r>")
                                               << QString();
        QTest::newRow("an attribute-list declaration")
            << QByteArray("<!DOCTYPE r [<!ATTLIST r v CDATA \"x\">]><r/>") << "declares attribute lists";
        QTest::newRow("a parameter entity declaration")
            << QByteArray("<!DOCTYPE r [<!ENTITY % p \"<!ENTITY n 'x'>\">]><r/>") << "parameter entities";
        QTest::newRow("a parameter entity reference")
            << QByteArray("<!DOCTYPE r [<!ENTITY % p \"x\"> %p;]><r/>") << "parameter entities";
    }
    void limits()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, refusal);
        const XmlInput input = decodeXmlInput(text);
        if (refusal.isEmpty()) {
            QVERIFY2(input.ok(), qPrintable(input.error));
            // The characters come back otherwise unchanged: entity references are not expanded and
            // the document type is still there.
            QCOMPARE(input.text, QString::fromUtf8(text));
        } else {
            QVERIFY(!input.ok());
            QVERIFY(input.text.isEmpty());
            QVERIFY2(input.error.contains(refusal), qPrintable(input.error));
            QVERIFY2(input.error.contains(QStringLiteral("line 1, column")), qPrintable(input.error));
        }
    }

    // Characters that stand for markup only where markup can stand: inside
    // values, comments, CDATA sections, processing instructions and quoted
    // literals they count for nothing, however many there are.
    void markupInsideTextCountsForNothing_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Taken as markup, this would be 100 levels and 100 namespace declarations, past the
        // limits of 32 and 16.
        const QByteArray tags = QByteArray("<a x=\"1\" xmlns:p=\"u\">").repeated(100);
        QTest::newRow("tags in a comment") << "<r><!--" + tags + "--></r>";
        QTest::newRow("tags in a CDATA section") << "<r><![CDATA[" + tags + "]]></r>";
        QTest::newRow("tags in a processing instruction") << "<?pi " + tags + "?><r/>";
        // Neither the single quotes nor the > characters may end the double-quoted value or its
        // tag. The attribute w has it the other way round, a double quote inside single quotes.
        QTest::newRow("tags in an attribute value, > and /> too")
            << "<r v=\"" + QByteArray("&lt;a x='1'> /> ").repeated(100) + "\" w='a\"b>c'/>";
        QTest::newRow("quotes in text") << "<r>" + QByteArray("\"'=\"' > ").repeated(100) + "</r>";
        QTest::newRow("entity references in a comment and CDATA")
            << "<!DOCTYPE r [<!ENTITY n \"x\">]><r><!--" + QByteArray("&n;").repeated(300) + "--><![CDATA["
                   + QByteArray("&n;").repeated(300) + "]]></r>";
        // The early ] and > sit in quoted literals, and the % signs and the attribute-list keyword
        // in a comment or a processing instruction. Read as markup, they would end the subset too
        // soon or bring the refusals that limits() expects for the real declarations.
        QTest::newRow("an internal subset with quoted ] and >, a comment and a PI")
            << QByteArray("<!DOCTYPE r SYSTEM \"a]b>\" [<!ENTITY n \"x]>y\"><!-- 50% <!ATTLIST --><?pi %?>]>"
                          "<r>&n;</r>");
        // a and b plus 62 more make 64, exactly the limit, so counting even one attribute too many
        // because of the blanks fails.
        QTest::newRow("blanks around = and a tab between attributes")
            << "<r" + QByteArray(" a = \"1\"\tb\n=\n'2'").repeated(1) + attributes(62) + "/>";
    }
    void markupInsideTextCountsForNothing()
    {
        QFETCH(QByteArray, text);
        const XmlInput input = decodeXmlInput(text);
        QVERIFY2(input.ok(), qPrintable(input.error));
    }

    // Bytes are decoded as the stream reader decodes them; what cannot be
    // decoded to characters is refused.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");    // null: refused
        QTest::addColumn<QString>("refusal"); // part of the reason
        const QString doc = QStringLiteral("<r v=\"Bühne ☀ \U0001F4A1\"/>");
        QTest::newRow("UTF-8") << doc.toUtf8() << doc << QString();
        QTest::newRow("UTF-8 behind a byte order mark") << "\xEF\xBB\xBF" + doc.toUtf8() << doc << QString();
        QTest::newRow("UTF-16 behind a byte order mark") << utf16le(doc) << doc << QString();
        QTest::newRow("ISO-8859-1 declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"B\xFChne\"/>")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r v=\"Bühne\"/>") << QString();
        // In UTF-7, + and - enclose base64 over UTF-16 units: APw is the bits 00000000 11111100
        // and two bits of padding, hence U+00FC.
        QTest::newRow("UTF-7 declared, whole characters")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><r v=\"B+APw-hne\"/>")
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-7\"?><r v=\"Bühne\"/>") << QString();
        // AGE is the letter a, which could also stand for itself, and 2D3coQ is D83D DCA1, the
        // surrogate pair of U+1F4A1. Both spellings decode, so a check that encoded the text again
        // and compared the bytes could refuse this input wrongly.
        QTest::newRow("UTF-7 declared, a character spelt in base64 and one spelt directly")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><r v=\"+AGE-a +2D3coQ-\"/>")
            << QString::fromUtf16(u"<?xml version=\"1.0\" encoding=\"UTF-7\"?><r v=\"aa \U0001F4A1\"/>")
            << QString();
        QTest::newRow("EUC-JP declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-JP\"?><r v=\"\xA5\xD1\xA5\xCD\xA5\xEB\"/>")
            << QString::fromUtf16(u"<?xml version=\"1.0\" encoding=\"EUC-JP\"?><r v=\"\u30D1\u30CD\u30EB\"/>")
            << QString();
        // The trail bytes of the first two characters are the ASCII letters p and l, so a byte
        // means nothing without its lead byte.
        QTest::newRow("Shift_JIS declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r v=\"\x83p\x83l\x83\x8B\"/>")
            << QString::fromUtf16(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r v=\"\u30D1\u30CD\u30EB\"/>")
            << QString();
        // Codecs that Qt reaches through ICU stand in for bytes they cannot
        // decode (with U+FFFD or U+001A) and say so only through the decoder.
        QTest::newRow("UTF-7 declared, broken base64")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><r manufacturer=\"+!!-\"/>") << QString()
            << "not valid UTF-7 (line 1, column 56)";
        // A4 A2 is one character, in column 46, which puts FF in column 47: columns count
        // characters, not bytes.
        QTest::newRow("EUC-JP declared, bytes no character has")
            << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-JP\"?><r v=\"\xA4\xA2\xFF\xFE\"/>") << QString()
            << "not valid EUC-JP (line 1, column 47)";
        QTest::newRow("EUC-JP declared, a code no character is assigned to")
            << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-JP\"?><r v=\"\xA9\xA1\"/>") << QString()
            << "not valid EUC-JP (line 1, column 46)";
        QTest::newRow("Shift_JIS declared, a lead byte with no trail byte")
            << QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r v=\"\x81\xFF\"/>") << QString()
            << "not valid Shift_JIS (line 1, column 49)";
        // The input stops before the sequence can prove wrong, so the leftover byte has to be
        // noticed at the end. It follows 39 + 4 characters, hence column 44.
        QTest::newRow("EUC-JP declared, a character cut off at the end")
            << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-JP\"?><r/>\xA4") << QString()
            << "not valid EUC-JP (line 1, column 44)";
        QTest::newRow("UTF-8, a character cut off at the end") << QByteArray("<r/>\xC3") << QString()
                                                                << "not valid UTF-8 (line 1, column 5)";
        // 280 in base64 is DBCD, a high surrogate with no low one after it. The base64 itself is
        // in order, so the decoded characters have to be examined as well.
        QTest::newRow("UTF-7 declared, half a surrogate pair")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><r v=\"+280-\"/>") << QString()
            << "unpaired surrogate, which is no character (line 1, column 45)";
        QTest::newRow("UTF-16, half a surrogate pair")
            << utf16le(QStringLiteral("<r v=\"") + QChar(0xDC00) + QStringLiteral("\"/>")) << QString()
            << "unpaired surrogate, which is no character (line 1, column 7)";
        QTest::newRow("not UTF-8") << QByteArray("<r v=\"B\xFChne\"/>") << QString() << "not valid UTF-8";
        QTest::newRow("an encoding nobody knows")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-none\"?><r/>") << QString() << "x-none";
        QTest::newRow("a second byte order mark") << "\xEF\xBB\xBF\xEF\xBB\xBF" + doc.toUtf8() << QString()
                                                  << "second byte order mark";
        QTest::newRow("nothing") << QByteArray() << QString() << "Premature end of document";
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const XmlInput input = decodeXmlInput(bytes);
        // Tests for null, which QString() gives, and not for empty: null is the table's mark for a
        // refusal.
        if (text.isNull()) {
            QVERIFY(!input.ok());
            QVERIFY2(input.error.contains(refusal), qPrintable(input.error));
        } else {
            QVERIFY2(input.ok(), qPrintable(input.error));
            QCOMPARE(input.text, text);
        }
    }
};

// Runs with a QCoreApplication and no GUI. The include below is needed because a class with
// Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestXmlInput)
#include "tst_xmlinput.moc"
