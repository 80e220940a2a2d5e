// The preferences window's table of keys and the checking of its number
// fields.
#include "core/pictures.h"
#include "prefs/prefsfields.h"

#include <QTest>

using namespace tessaly;

// Pins the table of preference fields and the functions between field text and stored value,
// without opening a window. A key leads to its PrefField, checkPrefText() judges a text against
// the field's range, prefValueFromText() makes the typed value to store, and prefFieldText() goes
// the other way. shownText() closes the circle: what a field shows must itself pass the check. The
// slots share no state, and each _data slot feeds the slot of the same name.
class TestPrefsFields : public QObject
{
    Q_OBJECT
private slots:
    void tableInOrder();
    void rangesAreTheSharedOnes();
    void numberFromText_data();
    void numberFromText();
    void check_data();
    void check();
    void storedValues();
    void shownText_data();
    void shownText();
};

void TestPrefsFields::tableInOrder()
{
    QStringList keys, kinds;
    for (const PrefField &f : prefsFields()) {
        keys << QString::fromLatin1(f.key);
        kinds << QString::number(int(f.kind));
    }
    QCOMPARE(keys, (QStringList{"icon", "AEframerate", "AEduration", "AErandom", "fullcursor", "brCursor",
                                "logoCenPref", "gridStats", "omitWeight", "halfTilePos", "halfTileCol",
                                "CustomColour", "maskOffset", "defRasterSize"}));
    // The kinds are compared as plain numbers: 0 is the integer kind, 1 the tick boxes and 2 the
    // text field. Reordering PrefKind fails here even if the table is unchanged.
    QCOMPARE(kinds, (QStringList{"0", "0", "0", "1", "1", "1", "1", "1", "1", "1", "1", "2", "0", "0"}));
    QVERIFY(!prefsFieldByKey("Privacy"));
    // A control's name may differ from its key, so the two lookups can't stand in for each other.
    QCOMPARE(QString::fromLatin1(prefsFieldByControl("rasterSize")->key), QStringLiteral("defRasterSize"));
    QCOMPARE(QString::fromUtf8(prefsFieldByKey("icon")->caption), QStringLiteral("Logo Index"));
}

void TestPrefsFields::rangesAreTheSharedOnes()
{
    // Dereferences both the field pointer and its optional range, so it may only be given integer
    // keys that are in the table.
    auto range = [](const char *key) { return *prefsFieldByKey(key)->range; };
    QCOMPARE(range("icon").max, kIconRange.max);
    QCOMPARE(range("AEframerate").max, kFrameRateRange.max);
    QCOMPARE(range("AEduration").max, kDurationRange.max);
    QCOMPARE(range("maskOffset").min, kMaskOffsetRange.min);
    QCOMPARE(range("defRasterSize").min, kRasterSizeRange.min);
    // A range is present exactly for integer fields; code that dereferences it must look at the
    // kind first.
    for (const PrefField &f : prefsFields())
        QCOMPARE(f.range.has_value(), f.kind == PrefKind::Integer);
}

void TestPrefsFields::numberFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("whole") << "25" << qint64(25);
    QTest::newRow("fraction cut") << "5.7" << qint64(5);
    QTest::newRow("negative fraction toward zero") << "-1.5" << qint64(-1);
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("leading number") << "12fps" << qint64(12);
    // Too large a number stops at the top of qint64. If it wrapped round, it could land inside a
    // range and be stored.
    QTest::newRow("huge stays huge") << "1e30" << std::numeric_limits<qint64>::max();
}

void TestPrefsFields::numberFromText()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(prefNumberFromText(text), value);
}

void TestPrefsFields::check_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("fps in range") << "AEframerate" << "999" << true << "";
    // The message is built from the caption, both limits and the text as typed, not the number
    // read from it.
    QTest::newRow("fps too high")
        << "AEframerate" << "5000" << false
        << "AE framerate must be from 0 to 999. \"5000\" was not stored.";
    QTest::newRow("fps negative") << "AEframerate" << "-1" << false
                                  << "AE framerate must be from 0 to 999. \"-1\" was not stored.";
    QTest::newRow("duration day") << "AEduration" << "86400" << true << "";
    QTest::newRow("duration beyond") << "AEduration" << "86401" << false
                                     << "AE duration must be from 0 to 86400. \"86401\" was not stored.";
    // The number is cut before it is judged: 5.7 becomes 5, which lies in 0 to 120.
    QTest::newRow("icon 5.7") << "icon" << "5.7" << true << "";
    // Letters read as 0 and pass only because 0 is inside this field's range.
    QTest::newRow("icon letters read 0") << "icon" << "logo" << true << "";
    QTest::newRow("icon 121") << "icon" << "121" << false
                              << "Logo Index must be from 0 to 120. \"121\" was not stored.";
    QTest::newRow("mask low edge") << "maskOffset" << "-32767" << true << "";
    QTest::newRow("mask beyond") << "maskOffset" << "-32768" << false
                                 << "Mask Offset must be from -32767 to 32767. \"-32768\" was not stored.";
    QTest::newRow("raster -1") << "defRasterSize" << "-1" << true << "";
    QTest::newRow("raster -2") << "defRasterSize" << "-2" << false
                               << "Raster Edge Size must be from -1 to 1000. \"-2\" was not stored.";
    QTest::newRow("raster huge") << "defRasterSize" << "1e30" << false
                                 << "Raster Edge Size must be from -1 to 1000. \"1e30\" was not stored.";
    QTest::newRow("text field passes") << "CustomColour" << "anything" << true << "";
}

void TestPrefsFields::check()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    const PrefCheck c = checkPrefText(*prefsFieldByKey(key), text);
    QCOMPARE(c.ok, ok);
    QCOMPARE(c.message, message);
}

void TestPrefsFields::storedValues()
{
    // Field texts from stored values and values from field texts, typed.
    QVERIFY(prefFieldChecked(QVariant(true)));
    // Both an empty text and a missing value count as unticked.
    QVERIFY(!prefFieldChecked(QVariant(QString())));
    QVERIFY(!prefFieldChecked(QVariant()));
    const QVariant n = prefValueFromText(*prefsFieldByKey("icon"), "5.7");
    // The type matters as well as the number: an integer field must store a number and not the
    // text "5.7".
    QCOMPARE(n.typeId(), int(QMetaType::LongLong));
    QCOMPARE(n.toLongLong(), 5);
    // Text fields are stored as typed, with the spaces at both ends.
    QCOMPARE(prefValueFromText(*prefsFieldByKey("CustomColour"), " #FF0000 ").toString(),
             QStringLiteral(" #FF0000 "));
}

void TestPrefsFields::shownText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");
    auto row = [](const char *name, const char *key, const QVariant &stored, const char *text) {
        QTest::newRow(name) << QString::fromLatin1(key) << stored << QString::fromLatin1(text);
    };
    row("integer", "AEframerate", QVariant(25), "25");
    row("whole double", "AEframerate", QVariant(25.0), "25");
    row("empty text", "AEduration", QVariant(QString()), "");
    row("missing", "AEduration", QVariant(), "");
    // 5.7 and "logo" read as 5 and 0, both in range, so the stored text is shown unchanged. Only
    // values outside the range are replaced.
    row("fraction in range, as stored", "icon", QVariant(QStringLiteral("5.7")), "5.7");
    row("letters, as stored", "icon", QVariant(QStringLiteral("logo")), "logo");
    row("range edge", "maskOffset", QVariant(-32767), "-32767");
    // Outside the range: held to it, as the program reads it.
    row("above the top", "AEframerate", QVariant(5000), "999");
    // A logo index outside the range draws logo 1, as 1 does.
    row("logo index above the top", "icon", QVariant(500), "1");
    row("logo index below the bottom", "icon", QVariant(-7), "1");
    row("below the bottom", "AEframerate", QVariant(-3), "0");
    row("a day and a second", "AEduration", QVariant(qint64(86401)), "86400");
    row("far below, as a double", "maskOffset", QVariant(-1e12), "-32767");
    row("huge double", "defRasterSize", QVariant(1e300), "1000");
    row("number as text", "defRasterSize", QVariant(QStringLiteral("5000")), "1000");
    // Even cut toward zero, -2.5 is -2 and still below the minimum of -1.
    row("fraction below", "defRasterSize", QVariant(-2.5), "-1");
    row("text field as stored", "CustomColour", QVariant(QStringLiteral("5000")), "5000");
}

void TestPrefsFields::shownText()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    const PrefField &field = *prefsFieldByKey(key);
    QCOMPARE(prefFieldText(field, stored), text);
    QVERIFY(checkPrefText(field, text).ok); // closing stores what is shown
    // Only the icon key is mapped to 1 instead of the nearest limit. For a stored 500 this
    // compares chooseLogo(500) with chooseLogo(1), which must give the same number and
    // transparency.
    if (key == QLatin1String("icon") && stored.canConvert<int>()) {
        // Storing what is shown keeps the logo the program draws.
        const LogoChoice before = chooseLogo(stored.toInt());
        const LogoChoice after = chooseLogo(text.toInt());
        QCOMPARE(after.number, before.number);
        QCOMPARE(after.transparency, before.transparency);
    }
}

QTEST_GUILESS_MAIN(TestPrefsFields)
#include "tst_prefsfields.moc"
