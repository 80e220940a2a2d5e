/*
 * Checks the built-in colour table and the parser that turns its texts into colours. A name goes
 * through lookup to a comma-separated text, parseColourList splits that text into pieces, and
 * readColour turns a single piece into a colour. Results are compared as hash texts, which makes
 * letter case and the different prefixes irrelevant. No state is changed, so the tests can run in
 * any order.
 */
#include "core/platform.h"
#include "document/palette.h"

#include <QTest>

using namespace tessaly;

class TestPalette : public QObject
{
    Q_OBJECT
private slots:
    void standardTableOrder()
    {
        const PaletteTable &t = PaletteTable::standard();
        QCOMPARE(t.size(), 61);
        // A copy of the names, which the duplicate check at the end may alter.
        QStringList names = t.names();
        QCOMPARE(names.first(), QStringLiteral("100% Colour"));
        QCOMPARE(names.at(1), QStringLiteral("50% Colour"));
        QCOMPARE(names.at(2), QStringLiteral("25% Colour"));
        QCOMPARE(names.at(19), QStringLiteral("Freedom Flag"));
        QCOMPARE(names.at(23), QStringLiteral("Transparent"));
        QCOMPARE(names.at(59), QStringLiteral("Veg"));
        QCOMPARE(names.last(), QStringLiteral("Camouflauge"));
        // removeDuplicates returns how many entries it took out, so 0 means every name is unique.
        QCOMPARE(names.removeDuplicates(), 0);
    }

    void lookup_data()
    {
        QTest::addColumn<QString>("name");
        // The last two digits count transparency, not opacity: FF is fully clear, and an opaque
        // colour is written without them.
        QTest::addColumn<QStringList>("colours"); // as "#RRGGBB[AA]" texts
        // Also what unknown and empty names give, so lookup never comes back without colours for
        // them.
        const QStringList quarter = {"#3F003F", "#003F3F", "#3F3F00", "#00003F", "#003F00", "#3F0000"};
        QTest::newRow("25% Colour") << "25% Colour" << quarter;
        QTest::newRow("unknown name falls back") << "No Such Pattern" << quarter;
        QTest::newRow("empty name falls back") << "" << quarter;
        QTest::newRow("letter case ignored") << "full rgb" << QStringList{"#FF0000", "#00FF00", "#0000FF"};
        QTest::newRow("sweep is one clear colour") << "Full H Colour sweep" << QStringList{"#000000FF"};
        QTest::newRow("vertical sweep") << "Full V Colour sweep" << QStringList{"#000000FF"};
        QTest::newRow("transparent") << "Transparent" << QStringList{"#000000FF"};
        QTest::newRow("mixed-case digits") << "Fruit"
                                           << QStringList{"#52B136", "#FBAA1F", "#F06D19", "#D62230", "#822685", "#118AD3"};
        QTest::newRow("search repeats colours")
            << "Search" << QStringList{"#346DF1", "#D02E2A", "#E7A009", "#346DF1", "#178F46", "#D02E2A"};
        QTest::newRow("four-digit entry reads completed with zeros")
            << "Camouflauge"
            << QStringList{"#50523C", "#D6CAB4", "#DBBE95", "#394730", "#3E3D00", "#394730", "#382225", "#802021"};
        QTest::newRow("flag holds two colours") << "Freedom Flag" << QStringList{"#0057B7", "#FFD700"};
    }
    void lookup()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, colours);
        // Order and repeats are kept, so the comparison covers the exact sequence and not just the
        // set of colours.
        const QList<QColor> got = PaletteTable::parseColourList(PaletteTable::standard().lookup(name));
        QStringList texts;
        for (const QColor &c : got)
            texts << colourToHashText(c);
        QCOMPARE(texts, colours);
    }

    void sameListsForTwins()
    {
        const PaletteTable &t = PaletteTable::standard();
        // Two names may share one colour list; these pairs must stay equal when either entry is
        // edited.
        QCOMPARE(t.lookup("Freedom"), t.lookup("Freedom Flag"));
        QCOMPARE(t.lookup("Grayscale V"), t.lookup("Grayscale H"));
    }

    void readColour_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("expected");
        QTest::newRow("six digits") << "#FF0000" << "#FF0000";
        // A final 00 means opaque, so the text comes back with six digits.
        QTest::newRow("eight digits opaque") << "#FF000000" << "#FF0000";
        QTest::newRow("eight digits clear") << "#000000ff" << "#000000FF";
        QTest::newRow("ampersand c") << "&c3F3F3F00" << "#3F3F3F";
        QTest::newRow("blank after") << "&c82258500 " << "#822585";
        QTest::newRow("four digits") << "#3e3d" << "#3E3D00";
        // Zeros are added on the right: 0048c becomes 0048c0, not 00048c.
        QTest::newRow("five digits") << "#0048c" << "#0048C0";
        // Digits after the eighth are dropped; the eighth pair is 00 here, so the colour is
        // opaque.
        QTest::newRow("ten digits keep eight") << "#3F3F3F0000" << "#3F3F3F";
        // Black here is opaque, unlike the clear "#000000FF".
        QTest::newRow("empty piece is black") << "" << "#000000";
        QTest::newRow("not a colour is black") << "blue" << "#000000";
    }
    void readColour()
    {
        QFETCH(QString, piece);
        QFETCH(QString, expected);
        QCOMPARE(colourToHashText(PaletteTable::readColour(piece)), expected);
    }

    void everyPieceCounts()
    {
        // A trailing comma gives one more colour; "&c" reads like "#".
        QCOMPARE(PaletteTable::parseColourList("#FF0000,#00FF00,").size(), 3);
        // Two commas separate three empty pieces, and each of them still yields a colour.
        QCOMPARE(PaletteTable::parseColourList(",,").size(), 3);
        QCOMPARE(PaletteTable::parseColourList("&cFF0000,&c00FF00"),
                 PaletteTable::parseColourList("#FF0000,#00FF00"));
    }
};

// No application object is created; QColor and string work do without one.
QTEST_APPLESS_MAIN(TestPalette)
#include "tst_palette.moc"
