/*
 * Checks the small text, number and colour helpers that the rest of the program builds on. Numbers
 * go both ways: Val reads the longest numeric start of a text, Str and Format write numbers, and
 * exact halves have to survive the trip from number to text and back. Colours go both ways too,
 * between QColor, a 32-bit value and several text forms. In those forms the extra byte is
 * transparency and not opacity, so it runs opposite to Qt's alpha.
 */
#include "core/platform.h"

#include <QTest>

#include <cmath>

using namespace tessaly;

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // Reading stops at the first character that cannot belong to the number, and text without
        // any number gives 0 instead of an error.
        QTest::newRow("plain integer") << "84" << 84.0;
        QTest::newRow("half tile count") << "4.5" << 4.5;
        QTest::newRow("leading blanks") << "  12" << 12.0;
        QTest::newRow("trailing text") << "15abc" << 15.0;
        QTest::newRow("negative") << "-20" << -20.0;
        QTest::newRow("not a number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("only a dot") << "." << 0.0;
        QTest::newRow("leading dot") << ".5" << 0.5;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        // An "e" with no digits after it is not part of the number, so the 2 before it still
        // counts.
        QTest::newRow("dangling exponent") << "2e" << 2.0;
        QTest::newRow("hex") << "&hFF" << 255.0;
        // Hex digits are read as a signed 32-bit number, so eight Fs are -1 and not 4294967295.
        QTest::newRow("hex colour is signed") << "&hFFFFFFFF" << -1.0;
        // A comma does not group digits here: "1,000" is 1. Text written by Format with "#,##0"
        // therefore does not read back.
        QTest::newRow("comma stops") << "1,000" << 1.0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(Val(text), expected);
    }

    void truncation()
    {
        QCOMPARE(ValInt("4.9"), 4);
        // The fraction is cut towards zero; rounding down would give -5.
        QCOMPARE(ValInt("-4.9"), -4);
        // Converting such values to int directly is undefined in C++, so NaN becomes 0 and values
        // out of range stop at the nearest int limit.
        QCOMPARE(truncToInt(std::numeric_limits<double>::quiet_NaN()), 0);
        QCOMPARE(truncToInt(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
        QCOMPARE(truncToInt(-1e300), std::numeric_limits<int>::min());
    }

    void str_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 1728.0 << "1728";
        QTest::newRow("negative whole") << -5.0 << "-5";
        QTest::newRow("fraction") << 0.29 << "0.29";
        // Ordinary fractions keep seven significant digits, so a third loses the rest and would
        // not read back as the same number.
        QTest::newRow("third") << 1.0 / 3.0 << "0.3333333";
        QTest::newRow("half") << 4.5 << "4.5";
        // Very large and very small values switch to an exponent with six decimals.
        QTest::newRow("large") << 1.5e20 << "1.500000e+20";
        QTest::newRow("tiny") << 1.5e-7 << "1.500000e-07";
        // A half ends in ".5" at every size; other fractions keep seven
        // significant digits below ten million.
        QTest::newRow("half below a million") << 999999.5 << "999999.5";
        QTest::newRow("half at a million") << 1000000.5 << "1000000.5";
        QTest::newRow("half of seven digits") << 1234567.5 << "1234567.5";
        QTest::newRow("negative half of seven digits") << -1234567.5 << "-1234567.5";
        QTest::newRow("half below ten million") << 9999999.5 << "9999999.5";
        QTest::newRow("half at ten million") << 10000000.5 << "10000000.5";
        QTest::newRow("half of eight digits") << 12345678.5 << "12345678.5";
        QTest::newRow("half below 1e15") << 999999999999999.5 << "999999999999999.5";
        QTest::newRow("half above 1e15") << 1000000000000000.5 << "1000000000000000.5";
        // This is 2^52 - 0.5. From 2^52 upwards neighbouring doubles are at least 1 apart, so no
        // larger half exists.
        QTest::newRow("largest half") << 4503599627370495.5 << "4503599627370495.5";
        QTest::newRow("negative half") << -0.5 << "-0.5";
        // Seven digits are used up before the point, so the quarter is rounded away; a half of the
        // same size is kept by the rule for halves.
        QTest::newRow("quarter of seven digits") << 1234567.25 << "1234567";
        QTest::newRow("near half of seven digits") << 1234567.51 << "1234568";
        QTest::newRow("tenth at a million") << 1000000.4 << "1000000";
        // From ten million on the fraction is written out again, unlike the quarter of seven
        // digits above.
        QTest::newRow("quarter of eight digits") << 12345678.25 << "12345678.25";
    }
    void str()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(Str(value), expected);
        // Only values with a fraction of exactly one half must read back unchanged. A third or a
        // tenth may have lost digits in the text, so they skip this check.
        if (std::fabs(value - std::trunc(value)) == 0.5)
            QCOMPARE(Val(Str(value)), value);
    }

    void format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("timing") << 12.345 << "#0.0" << "12.3";
        QTest::newRow("timing rounds up") << 0.05 << "#0.0" << "0.1";
        QTest::newRow("zero") << 0.0 << "#0.0" << "0.0";
        QTest::newRow("two places") << 0.29 << "0.00" << "0.29";
        // A "#" after the point shows a digit only if it is needed, so "#.##" gives 2.5 and not
        // 2.50.
        QTest::newRow("optional places") << 2.5 << "#.##" << "2.5";
        QTest::newRow("grouping") << 1234567.0 << "#,##0" << "1,234,567";
        QTest::newRow("literal suffix") << 3.0 << "#0 kW" << "3 kW";
        // -1.25 is held exactly and is a true tie; it goes away from zero to -1.3, where rounding
        // to even would give -1.2.
        QTest::newRow("negative") << -1.25 << "#0.0" << "-1.3";
    }
    void format()
    {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Format(value, pattern), expected);
    }

    void colourText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("rgba"); // Qt's QRgb, alpha 255 opaque
        QTest::newRow("hash six") << "#FF0000" << true << uint(qRgba(255, 0, 0, 255));
        // In the eight digit "#" form the last byte is transparency: 00 is opaque, which is Qt's
        // alpha 255.
        QTest::newRow("hash eight opaque") << "#1B8F8B00" << true << uint(qRgba(0x1B, 0x8F, 0x8B, 255));
        QTest::newRow("hash eight clear") << "#000000FF" << true << uint(qRgba(0, 0, 0, 0));
        QTest::newRow("amp c lower digits") << "&cdcb422" << true << uint(qRgba(0xDC, 0xB4, 0x22, 255));
        // 0x80 is 128, and 255 - 128 gives the alpha 127.
        QTest::newRow("amp c with alpha") << "&c00FF0080" << true << uint(qRgba(0, 255, 0, 127));
        // The "&h" form puts the transparency first and the colour after it, while "&c" and "#"
        // put it last.
        QTest::newRow("amp h alpha first") << "&h80FF0000" << true << uint(qRgba(255, 0, 0, 127));
        QTest::newRow("blanks around") << " &c52B13700 " << true << uint(qRgba(0x52, 0xB1, 0x37, 255));
        // Six or eight digits are accepted, nothing between; the rgba column is not looked at for
        // invalid rows.
        QTest::newRow("seven digits") << "#1234567" << false << 0u;
        QTest::newRow("not hex") << "#GG0000" << false << 0u;
        QTest::newRow("no prefix") << "FF0000" << false << 0u;
    }
    void colourText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(uint, rgba);
        const auto c = parseColourText(text);
        QCOMPARE(c.has_value(), valid);
        // QCOMPARE leaves the function on a mismatch, so the optional surely holds a value when it
        // is read here.
        if (valid)
            QCOMPARE(uint(c->rgba()), rgba);
    }

    void colourValueRoundTrip()
    {
        const QColor c(0xDC, 0xB4, 0x22);
        QCOMPARE(colourToValue(c), 0x00DCB422u);
        // The value keeps transparency in its top byte, so a fully clear black is 0xFF000000 while
        // an opaque colour starts with 00.
        QCOMPARE(colourToValue(QColor(0, 0, 0, 0)), 0xFF000000u);
        QCOMPARE(colourFromValue(0x00DCB422u).rgba(), c.rgba());
        QCOMPARE(colourToHashText(c), QStringLiteral("#DCB422"));
        // The "#" text leaves the transparency out when the colour is opaque and adds it
        // otherwise; the "&c" text below writes it even when it is 00.
        QCOMPARE(colourToHashText(QColor(0, 0, 0, 0)), QStringLiteral("#000000FF"));
        QCOMPARE(colourToAmpCText(c), QStringLiteral("&cDCB42200"));
    }

    void caseInsensitive()
    {
        QVERIFY(sameText("FileLEDtypeeditor", "FileLEDTypeEditor"));
        // The whole text has to match; a common start is not enough.
        QVERIFY(!sameText("Grid", "Grids"));
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
