/*
 * Checks how lists of LED types are read from XML and written back. parseLedTypeList() turns bytes
 * into a status and rows of nine texts, and ledTypeFromRow() turns a row into a record with
 * numbers. rowFromLedType() and ledTypeListText() lead the other way, and several tests send data
 * round the full circle and compare the ends. Rows keep each text as it was read, so rounding,
 * truncation and unreadable numbers show up only in the record. A refused list has a status other
 * than Ok and no rows.
 */
#include "core/ledtypefile.h"

#include <QCryptographicHash>
#include <QTest>

#include <limits>

using namespace tessaly;

// Lets the status be stored in a QVariant, which the test table needs for its column. The macro
// has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(tessaly::LedTypeFileContent::Status)

class TestLedTypes : public QObject
{
    Q_OBJECT

    static QByteArray wrap(const QByteArray &types, const QByteArray &root = "ledType",
                           const QByteArray &product = "product")
    {
        // The types are pasted in as they are, so callers pass text that is already escaped. Root
        // and product names can be replaced to test which of them the reader insists on.
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " version=\"2.220-1728\">\n  <"
            + product + ">\n" + types + "  </" + product + ">\n</" + root + ">";
    }

private slots:
    void builtInTextIsExact()
    {
        const QByteArray text = builtInLedTypeText();
        QCOMPARE(text.size(), 1138);
        QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ledType "
                                "xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" version=\"2.198-1597\">\n"
                                "  <product>\n"));
        QVERIFY(text.endsWith("weight=\"8.5\"/>\n\n  </product>\n</ledType>"));
        QVERIFY(!text.contains('\r'));
        const QList<QByteArray> lines = text.split('\n');
        // The 13 lines are the declaration, the root, the product, seven types at index 3 to 9, an
        // empty line at 10 and two closing tags. No line feed follows the last tag, or split()
        // would return a fourteenth, empty part.
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines.at(3), QByteArray("    <ledType manufacturer=\"Infiled\" productName=\"ER5\" tileX=\"84\" "
                                         "tileY=\"168\" NITS=\"5000\" power=\"300\" hSize=\"500\" vSize=\"1000\" "
                                         "weight=\"10.7\"/>"));
        QCOMPARE(lines.at(9), QByteArray("    <ledType manufacturer=\"Roe\" productName=\"MC7 HB\" tileX=\"80\" "
                                         "tileY=\"80\" NITS=\"4000\" power=\"170\" hSize=\"600\" vSize=\"600\" "
                                         "weight=\"8.5\"/>"));
        QCOMPARE(lines.at(10), QByteArray());
    }

    void builtInListReadsSevenTypes()
    {
        const LedTypeFileContent c = parseLedTypeList(builtInLedTypeText());
        QVERIFY(c.ok());
        QCOMPARE(c.rows.size(), 7);
        const ledType first = ledTypeFromRow(c.rows.first());
        QCOMPARE(first.mfr, QStringLiteral("Infiled"));
        QCOMPARE(first.pn, QStringLiteral("ER5"));
        QCOMPARE(first.xSize, 84);
        QCOMPARE(first.ySize, 168);
        QCOMPARE(first.NITS, 5000);
        QCOMPARE(first.pwr, 300);
        QCOMPARE(first.hSize, 500);
        QCOMPARE(first.vSize, 1000);
        QCOMPARE(first.weight, 10.7);
        const QStringList expected = {"ER5", "CB5", "CLO 3.9", "X5", "CLM 6", "CLM10", "MC7 HB"};
        QStringList names;
        // Index 1 of a row is the product name, index 0 the manufacturer. The order of the file
        // has to be kept, since the names are compared as a list.
        for (const LedTypeRow &r : c.rows)
            names << r[1];
        QCOMPARE(names, expected);
        QCOMPARE(ledTypeFromRow(c.rows.at(2)).weight, 11.0);
        QCOMPARE(ledTypeFromRow(c.rows.at(4)).weight, 5.75);
    }

    void numberConversion_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // Whole-number fields drop the fraction toward zero, so 84.9 gives 84 and -3.7 gives -3,
        // not -4. Only the weight keeps its decimals.
        QTest::newRow("tileX 84.9 truncates") << "tileX" << "84.9" << 84.0;
        QTest::newRow("power -3.7 truncates toward zero") << "power" << "-3.7" << -3.0;
        QTest::newRow("weight keeps its fraction") << "weight" << "10.7" << 10.7;
        QTest::newRow("weight 11") << "weight" << "11" << 11.0;
        // Reading stops at the first character that cannot belong to a number: "500mm" gives 500,
        // and "bright" gives 0 because nothing was read before the stop. Neither makes the list
        // invalid.
        QTest::newRow("not a number reads 0") << "NITS" << "bright" << 0.0;
        QTest::newRow("trailing letters") << "hSize" << "500mm" << 500.0;
        QTest::newRow("leading blanks") << "vSize" << "  250" << 250.0;
        QTest::newRow("missing attribute reads 0") << "tileY" << QString() << 0.0;
    }
    void numberConversion()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, text);
        QFETCH(double, expected);
        QByteArray element = "    <ledType manufacturer=\"M\" productName=\"P\"";
        // The null text of the last table row leaves the attribute out altogether; an empty text
        // that is not null would write it with an empty value.
        if (!text.isNull())
            element += " " + attribute.toUtf8() + "=\"" + text.toUtf8() + "\"";
        element += "/>\n";
        const LedTypeFileContent c = parseLedTypeList(wrap(element));
        QVERIFY(c.ok());
        QCOMPARE(c.rows.size(), 1);
        const ledType t = ledTypeFromRow(c.rows.first());
        // All fields are widened to double so that one expected column serves whole numbers and
        // the weight alike. The values in the table are small enough for this to be exact.
        const QHash<QString, double> got = {
            {"tileX", double(t.xSize)}, {"tileY", double(t.ySize)}, {"NITS", double(t.NITS)},
            {"power", double(t.pwr)},   {"hSize", double(t.hSize)}, {"vSize", double(t.vSize)},
            {"weight", t.weight},
        };
        QCOMPARE(got.value(attribute), expected);
    }

    void wholeNumbersKeep64Bits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("past 2^31") << "5000000000" << Q_INT64_C(5000000000);
        // 2^53 + 1 is the first whole number a double cannot hold; a conversion through double
        // would end in 992 instead of 993.
        QTest::newRow("2^53 + 1, every digit") << "9007199254740993" << Q_INT64_C(9007199254740993);
        QTest::newRow("negative past -2^31") << "-3000000000" << Q_INT64_C(-3000000000);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        // A value too large for 64 bits becomes the largest one rather than wrapping round or
        // reading as 0.
        QTest::newRow("beyond 64 bits is held") << "1e30" << std::numeric_limits<qint64>::max();
        QTest::newRow("fraction past 2^31 truncates") << "4294967296.75" << Q_INT64_C(4294967296);
    }
    void wholeNumbersKeep64Bits()
    {
        // Read from the file, kept, and written back as they were read.
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        const QByteArray element = "    <ledType manufacturer=\"M\" productName=\"P\" tileX=\"" + text.toUtf8()
            + "\" NITS=\"" + text.toUtf8() + "\" vSize=\"" + text.toUtf8() + "\"/>\n";
        const LedTypeFileContent c = parseLedTypeList(wrap(element));
        QVERIFY(c.ok());
        const ledType t = ledTypeFromRow(c.rows.first());
        QCOMPARE(t.xSize, expected);
        QCOMPARE(t.NITS, expected);
        QCOMPARE(t.vSize, expected);
        // The second reading starts from the converted record, not from the original text. For
        // 1e30 the largest 64-bit number is written, and it has to come back unchanged.
        const LedTypeFileContent again = parseLedTypeList(ledTypeListText({rowFromLedType(t)}, QStringLiteral("1")));
        QVERIFY(again.ok());
        QCOMPARE(ledTypeFromRow(again.rows.first()), t);
    }

    void structureRules_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<LedTypeFileContent::Status>("status");
        QTest::addColumn<QStringList>("products");
        using S = LedTypeFileContent::Status;
        const QByteArray two = "    <ledType productName=\"A\"/>\n    <ledType productName=\"B\"/>\n";
        // Attributes are found by name, so their order in the element does not matter.
        QTest::newRow("attributes in another order")
            << wrap("    <ledType weight=\"1\" productName=\"A\" manufacturer=\"M\"/>\n") << S::Ok
            << QStringList{"A"};
        // Only the position in the tree makes an element a type: any element below the product
        // counts, whatever its name.
        QTest::newRow("type elements of any name")
            << wrap("    <tile productName=\"A\"/>\n    <x productName=\"B\"/>\n") << S::Ok
            << QStringList{"A", "B"};
        QTest::newRow("product element of any name") << wrap(two, "ledType", "things") << S::Ok
                                                     << QStringList{"A", "B"};
        QTest::newRow("no version attribute")
            << QByteArray("<ledType><product><ledType productName=\"A\"/></product></ledType>") << S::Ok
            << QStringList{"A"};
        QTest::newRow("no declaration, compact") << QByteArray("<ledType><p><t productName=\"Z\"/></p></ledType>")
                                                 << S::Ok << QStringList{"Z"};
        // A list without types is still valid, whether the product element is empty or, as in the
        // next row, missing.
        QTest::newRow("empty product") << wrap(QByteArray()) << S::Ok << QStringList{};
        QTest::newRow("root without child") << QByteArray("<ledType version=\"1\"/>") << S::Ok << QStringList{};
        // The second child of the root is ignored without an error, so B does not appear among the
        // products.
        QTest::newRow("only the first child is the product")
            << QByteArray("<ledType><a><t productName=\"A\"/></a><b><t productName=\"B\"/></b></ledType>") << S::Ok
            << QStringList{"A"};
        QTest::newRow("comments are not types")
            << wrap("    <!-- old -->\n    <ledType productName=\"A\"/>\n") << S::Ok << QStringList{"A"};
        QTest::newRow("root of another name") << wrap(two, "gridList") << S::WrongRoot << QStringList{};
        // The root's name is compared without regard to case, while a different name gives
        // WrongRoot and no rows.
        QTest::newRow("root name in capitals") << wrap(two, "LEDTYPE") << S::Ok << QStringList{"A", "B"};
        QTest::newRow("root name in small letters") << wrap(two, "ledtype") << S::Ok << QStringList{"A", "B"};
        // The reader looks at the first node of the document, so a comment or a processing
        // instruction ahead of the root takes the root's place. The XML declaration and blank
        // lines do not count as such a node.
        QTest::newRow("comment before the root")
            << QByteArray("<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<ledType><p><t productName=\"A\"/></p></ledType>")
            << S::WrongRoot << QStringList{};
        QTest::newRow("processing instruction before the root")
            << QByteArray("<?style x?><ledType><p><t productName=\"A\"/></p></ledType>") << S::WrongRoot
            << QStringList{};
        QTest::newRow("declaration and blank lines before the root")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<ledType><p><t productName=\"A\"/></p></ledType>")
            << S::Ok << QStringList{"A"};
        QTest::newRow("empty file") << QByteArray() << S::NotXml << QStringList{};
        QTest::newRow("plain text") << QByteArray("Infiled,ER5,84,168\n") << S::NotXml << QStringList{};
        // The first 600 of 1138 bytes include complete types but no closing tags. The result is
        // NotXml without rows, not a shorter list.
        QTest::newRow("cut off") << builtInLedTypeText().left(600) << S::NotXml << QStringList{};
    }
    void structureRules()
    {
        QFETCH(QByteArray, text);
        QFETCH(LedTypeFileContent::Status, status);
        QFETCH(QStringList, products);
        const LedTypeFileContent c = parseLedTypeList(text);
        QCOMPARE(c.status, status);
        QStringList names;
        for (const LedTypeRow &r : c.rows)
            names << r[1];
        QCOMPARE(names, products);
        // The message has to say in which line the reading failed; an empty text is exempt from
        // this.
        if (status == LedTypeFileContent::Status::NotXml && !text.isEmpty())
            QVERIFY(c.error.contains(QStringLiteral("line")));
        if (status == LedTypeFileContent::Status::WrongRoot)
            QVERIFY(!c.rootName.isEmpty());
    }

    // Lists that no writer makes, built to take the reader far longer than
    // their size or to hold what cannot be written back, are not XML to it.
    void hostileListsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        // Each opening tag has its closing tag, so the text is well-formed and only the depth
        // limit can refuse it.
        const QByteArray deep = QByteArray("<a>").repeated(20000) + QByteArray("</a>").repeated(20000);
        QTest::newRow("a type nested 20,000 deep") << wrap("    <ledType productName=\"A\">" + deep + "</ledType>\n")
                                                   << "nested more than 32 deep";
        QByteArray attributes;
        // The number in each name keeps the names distinct. XML forbids repeated attributes, so
        // equal names would be refused for that and never test the limit of 64.
        for (int i = 0; i < 100000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("a type with 100,000 attributes") << wrap("    <ledType" + attributes + "/>\n")
                                                        << "more than 64 attributes";
        QTest::newRow("100,000 types") << wrap(QByteArray("<t/>").repeated(100000)) << "more than 10000 LED types";
        // An attribute list can supply default values, here a product name for an element that
        // carries none. The reader refuses the declaration instead of applying it.
        QTest::newRow("an attribute-list declaration")
            << QByteArray("<!DOCTYPE ledType [<!ATTLIST ledType productName CDATA \"P\">]>"
                          "<ledType><product><ledType/></product></ledType>")
            << "attribute lists";
        QTest::newRow("UTF-7 that decodes to half a surrogate pair")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><ledType><product>"
                          "<ledType productName=\"+280-\"/></product></ledType>")
            << "unpaired surrogate";
        // Bytes that do not fit the declared encoding refuse the whole list, and the message names
        // that encoding.
        QTest::newRow("UTF-7 with broken base64")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><ledType><product>"
                          "<ledType manufacturer=\"+!!-\"/></product></ledType>")
            << "not valid UTF-7";
        QTest::newRow("EUC-JP with a code no character is assigned to")
            << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-JP\"?><ledType><product>"
                          "<ledType manufacturer=\"\xA4\xA2\xA9\xA1\"/></product></ledType>")
            << "not valid EUC-JP";
    }
    void hostileListsAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const LedTypeFileContent c = parseLedTypeList(text);
        // Too many types or too deep a nesting is reported as NotXml as well, even where the XML
        // is well-formed; only the error text tells the reasons apart.
        QCOMPARE(c.status, LedTypeFileContent::Status::NotXml);
        QVERIFY(c.rows.isEmpty());
        QVERIFY2(c.error.contains(reason), qPrintable(c.error));
        QVERIFY2(c.error.contains(QStringLiteral("line")), qPrintable(c.error));
    }

    // Large lists of plain shape, up to the most types a list may hold, read
    // as they always did, in one pass.
    void largePlainListsAreRead()
    {
        // Exactly MaxLedTypes types are accepted, so the limit is inclusive.
        const LedTypeFileContent many =
            parseLedTypeList(wrap(QByteArray("<t productName=\"P\"/>").repeated(MaxLedTypes)));
        QVERIFY(many.ok());
        QCOMPARE(many.rows.size(), MaxLedTypes);
        QCOMPARE(many.rows.last()[1], QStringLiteral("P"));
        // One name of 1,048,576 characters: the limits on depth, attributes and types do not
        // restrict the length of a text.
        const QString name(1024 * 1024, QLatin1Char('x'));
        const LedTypeFileContent long_ = parseLedTypeList(wrap("<t productName=\"" + name.toLatin1() + "\"/>"));
        QVERIFY(long_.ok());
        QCOMPARE(long_.rows.first()[1], name);
        // A list in another encoding that decodes to whole characters reads,
        // and is written back as UTF-8 with the same texts.
        const LedTypeFileContent utf7 = parseLedTypeList(
            "<?xml version=\"1.0\" encoding=\"UTF-7\"?><ledType><product><ledType manufacturer=\"B+APw-hne\" "
            "productName=\"+2D3coQ-\"/></product></ledType>");
        QVERIFY2(utf7.ok(), qPrintable(utf7.error));
        QCOMPARE(utf7.rows.first()[0], QStringLiteral("Bühne"));
        QCOMPARE(utf7.rows.first()[1], QString::fromUtf16(u"\U0001F4A1"));
        QCOMPARE(parseLedTypeList(ledTypeListText(utf7.rows, QStringLiteral("2.220-1728"))).rows, utf7.rows);
    }

    // The name of what stands in the root's place, for the user's message.
    void wrongRootIsNamed()
    {
        QCOMPARE(parseLedTypeList("<gridList><canvas/></gridList>").rootName, QStringLiteral("gridList"));
        // A comment has no tag name, so the name that DOM gives to comment nodes is reported.
        QCOMPARE(parseLedTypeList("<!-- x --><ledType/>").rootName, QStringLiteral("#comment"));
    }

    // Texts the user typed come back from the file exactly as they were.
    void textsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ampersand") << "Roe & Co";
        QTest::newRow("angle brackets") << "<CB5> > <MC7>";
        QTest::newRow("double and single quotes") << "the \"big\" one's";
        QTest::newRow("outer blanks") << "  padded  ";
        QTest::newRow("only blanks") << "   ";
        // XML parsers turn a literal tab or line break inside an attribute into a blank. These
        // characters survive only if the writer puts them down as character references.
        QTest::newRow("tab, line feed, carriage return") << "a\tb\nc\rd";
        QTest::newRow("number with unit") << "500mm";
        QTest::newRow("line separator U+2028") << QString::fromUtf16(u"one\u2028two");
        QTest::newRow("outside the basic plane") << QString::fromUtf16(u"tile \U0001F4A1");
        // QString treats null and empty as equal in comparisons, so it makes no difference which
        // of the two comes back.
        QTest::newRow("empty") << QString();
        // The user typed these characters literally, so the ampersands have to be escaped once
        // more. Otherwise the text would come back as an ampersand, a blank and a line feed.
        QTest::newRow("entity lookalike") << "&amp; &#10;";
    }
    void textsRoundTrip()
    {
        QFETCH(QString, text);
        // The text goes through all nine columns, including those meant for numbers. Rows carry
        // plain text, so "500mm" has to survive even as a tile size.
        for (int column = 0; column < 9; ++column) {
            LedTypeRow row = {"M", "P", "1", "2", "3", "4", "5", "6", "7"};
            row[column] = text;
            QString error;
            const QByteArray written = ledTypeListText({row}, QStringLiteral("2.220-1728"), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            const LedTypeFileContent back = parseLedTypeList(written);
            QVERIFY(back.ok());
            QCOMPARE(back.rows.size(), 1);
            QCOMPARE(back.rows.first()[column], text);
        }
    }

    // A text that XML cannot carry is refused, not written changed.
    void writerRefusesWhatXmlCannotHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("control character") << QString::fromUtf16(u"bad\u0001name");
        // This is a string of one NUL character, not an empty string, which the writer would
        // accept.
        QTest::newRow("NUL") << QString(QChar(0));
        QTest::newRow("lone high surrogate") << QString(QChar(0xD800));
        // The x in front is no high surrogate, so the low one stays without a partner.
        QTest::newRow("lone low surrogate") << (QStringLiteral("x") + QChar(0xDC00));
        QTest::newRow("U+FFFF") << QString(QChar(0xFFFF));
    }
    void writerRefusesWhatXmlCannotHold()
    {
        QFETCH(QString, text);
        const LedTypeRow good = {"M", "P", "1", "2", "3", "4", "5", "6", "7"};
        LedTypeRow bad = good;
        bad[1] = text;
        // The old text shows that a successful call empties the error, so callers can reuse the
        // same variable.
        QString error = QStringLiteral("stale");
        QVERIFY(!ledTypeListText({good}, QStringLiteral("v"), &error).isEmpty());
        QVERIFY(error.isEmpty());
        // One unusable text refuses the whole list, although the first type is good. The message
        // names the attribute and counts the types from 1, so the second row is "type 2".
        QVERIFY(ledTypeListText({good, bad}, QStringLiteral("v"), &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("productName")));
        QVERIFY(error.contains(QStringLiteral("type 2")));
    }

    // The writer makes no list that the readers refuse.
    void writerRefusesMoreTypesThanAListHolds()
    {
        QList<LedTypeRow> rows(MaxLedTypes, LedTypeRow{"M", "P", "1", "2", "3", "4", "5", "6", "7"});
        QString error;
        const QByteArray full = ledTypeListText(rows, QStringLiteral("v"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(parseLedTypeList(full).rows.size(), MaxLedTypes);
        // One row more than the limit makes 10001, and the writer returns an empty text instead of
        // cutting the list short.
        rows.append(rows.first());
        QVERIFY(ledTypeListText(rows, QStringLiteral("v"), &error).isEmpty());
        QVERIFY2(error.contains(QStringLiteral("at most 10000")), qPrintable(error));
    }

    void textsAreKeptAsTheyStand()
    {
        const QByteArray text = wrap("    <ledType manufacturer=\" Roe &amp; Co \" productName=\"CLO 3.9\" "
                                     "tileX=\"128.0\" weight=\"5,5\"/>\n");
        const LedTypeFileContent c = parseLedTypeList(text);
        QVERIFY(c.ok());
        // Only the entity is resolved: the outer blanks stay, and so does "128.0", although the
        // field holds a whole number.
        QCOMPARE(c.rows.first()[0], QStringLiteral(" Roe & Co "));
        QCOMPARE(c.rows.first()[2], QStringLiteral("128.0"));
        QCOMPARE(c.rows.first()[8], QStringLiteral("5,5"));
        QCOMPARE(ledTypeFromRow(c.rows.first()).weight, 5.0); // Val stops at the comma
    }

    void writerRoundTrip()
    {
        const LedTypeFileContent builtIn = parseLedTypeList(builtInLedTypeText());
        QList<LedTypeRow> rows = builtIn.rows;
        // The quotes, angle brackets and ampersand would break the markup if the writer did not
        // escape them.
        LedTypeRow odd = {"A \"quoted\" <maker>", "P&Q", "1", "2", "3", "4", "5", "6", "7.25"};
        rows << odd;
        const QByteArray written = ledTypeListText(rows, QStringLiteral("2.220-1728"));
        QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ledType "
                                   "xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" version=\"2.220-1728\">\n"
                                   "  <product>\n    <ledType manufacturer=\"Infiled\" productName=\"ER5\""));
        const LedTypeFileContent back = parseLedTypeList(written);
        QVERIFY(back.ok());
        QCOMPARE(back.rows, rows);
        // Records survive the trip through rows.
        for (const LedTypeRow &r : builtIn.rows) {
            const ledType t = ledTypeFromRow(r);
            // Records are compared here, not rows, so a number may be spelled differently in the
            // new row without failing the check.
            QCOMPARE(ledTypeFromRow(rowFromLedType(t)), t);
        }
        // An empty list is a valid list: the root and an empty product element.
        QVERIFY(ledTypeListText({}, QStringLiteral("2.220-1728")).contains("version=\"2.220-1728\">\n  <product/>\n</ledType>"));
        // The reader accepts what the writer makes of no types: the status is Ok and there are no
        // rows.
        const LedTypeFileContent empty = parseLedTypeList(ledTypeListText({}, QStringLiteral("2.220-1728")));
        QVERIFY(empty.ok());
        QVERIFY(empty.rows.isEmpty());
    }
};

// The tests need no window, so this main creates only a QCoreApplication and runs without a
// display.
QTEST_GUILESS_MAIN(TestLedTypes)
#include "tst_ledtypes.moc"
