/*
 * Checks the two escapers that put free text into generated files, one for a double-quoted XML
 * attribute and one for a quoted script string. Each check is a table: the _data method declares
 * columns and rows, and the test method of the same name fetches them by column name and runs once
 * per row. The XML check also parses the escaped text back, because some characters cannot be
 * carried by XML and come back replaced. The checks share no state and need no application object.
 */
#include "exports/exportescapers.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace tessaly;

class TestExportEscapers : public QObject
{
    Q_OBJECT
private slots:
    void xmlAttribute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("plain") << "Screen One" << "Screen One" << "Screen One";
        // Inside double quotes only &, < and the double quote must be escaped, so > and the
        // apostrophe stay as typed.
        QTest::newRow("entities") << "a&b<c\"d>e'" << "a&amp;b&lt;c&quot;d>e'" << "a&b<c\"d>e'";
        QTest::newRow("mark and > stay") << ">L\\nR" << ">L\\nR" << ">L\\nR";
        // A parser turns a raw tab, LF or CR in an attribute into a space. As character references
        // they come back unchanged.
        QTest::newRow("tab, LF, CR") << "a\tb\nc\rd" << "a&#9;b&#10;c&#13;d" << "a\tb\nc\rd";
        QTest::newRow("CDATA end, comment") << "]]><!--" << "]]>&lt;!--" << "]]><!--";
        // XML 1.0 has no form for these controls, not even a reference, so each becomes U+FFFD and
        // readBack differs from text. The literal is split because "\x1fb" would be read as one
        // longer hex escape.
        QTest::newRow("control characters") << QString("a\x01\x1f" "b") << QString("a\uFFFD\uFFFDb")
                                            << QString("a\uFFFD\uFFFDb");
        QTest::newRow("U+FFFE, U+FFFF") << QString("\uFFFE\uFFFF") << QString("\uFFFD\uFFFD")
                                        << QString("\uFFFD\uFFFD");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << QString("\uFFFDx") << QString("\uFFFDx");
        QTest::newRow("pair kept") << QString::fromUcs4(U"\U0001F600") << QString::fromUcs4(U"\U0001F600")
                                   << QString::fromUcs4(U"\U0001F600");
        QTest::newRow("line separators stay") << QString("a\u2028b\u2029") << QString("a\u2028b\u2029")
                                              << QString("a\u2028b\u2029");
    }
    void xmlAttribute()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QFETCH(QString, readBack);
        QCOMPARE(xmlAttributeText(text), escaped);
        QXmlStreamReader xml(QStringLiteral("<e a=\"") + xmlAttributeText(text) + QStringLiteral("\"/>"));
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.attributes().value(QLatin1String("a")).toString(), readBack);
        // Reading to the end of the element brings out errors that come after the attribute.
        xml.skipCurrentElement();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    void scriptString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("quote");
        QTest::addColumn<bool>("keepMark");
        QTest::addColumn<QString>("escaped");
        const QChar apos('\''), dq('"');
        QTest::newRow("plain") << "Screen One" << apos << true << "Screen One";
        QTest::newRow("mark kept") << "L\\nR" << apos << true << "L\\nR";
        QTest::newRow("mark escaped") << "L\\nR" << apos << false << "L\\\\nR";
        // The text is a, two backslashes, n. Scanned from the left, the first backslash has no n
        // after it and is doubled; the second forms the mark with n and stays, which makes three
        // backslashes.
        QTest::newRow("one scan: a\\\\n") << "a\\\\n" << apos << true << "a\\\\\\n";
        QTest::newRow("lone backslash") << "a\\b\\" << apos << true << "a\\\\b\\\\";
        QTest::newRow("enclosing quote only") << "it's \"x\"" << apos << true << "it\\'s \"x\"";
        QTest::newRow("double quote") << "it's \"x\"" << dq << false << "it's \\\"x\\\"";
        QTest::newRow("CR, LF") << "a\r\nb" << apos << true << "a\\r\\nb";
        // In ECMAScript 3 these two characters end a line, so left raw they would break the string
        // literal.
        QTest::newRow("line separators") << QString("a\u2028b\u2029") << apos << true << "a\\u2028b\\u2029";
        QTest::newRow("controls") << QString("\x01\t\x7f\u0085") << apos << true << "\\u0001\\u0009\\u007f\\u0085";
        QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) << apos << true << "\\udc00";
        QTest::newRow("hostile") << "'); app.quit(); //" << apos << true << "\\'); app.quit(); //";
        QTest::newRow("</script>") << "</script>]]>" << apos << true << "</script>]]>";
    }
    void scriptString()
    {
        QFETCH(QString, text);
        QFETCH(QChar, quote);
        QFETCH(bool, keepMark);
        QFETCH(QString, escaped);
        QCOMPARE(scriptStringContent(text, quote, keepMark ? LineBreakMark::Keep : LineBreakMark::Escape), escaped);
    }
};

QTEST_APPLESS_MAIN(TestExportEscapers)
#include "tst_exportescapers.moc"
