/*
 * Checks the preference store and its JSON file, from a first start through saving to damaged
 * files. The tests share one temporary directory, but init removes the data folder inside it and
 * points the program there, so nothing carries over from test to test and the user's own
 * preferences are not touched. Load settles the file path and fills the store, Set and Get work on
 * the values in memory, and Save writes them back. The debug log is switched on and emptied as
 * well, because some tests count its lines.
 */
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/prefs.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

class TestPrefs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder is one level below the temporary directory, so that it can be missing at the
    // start of a test and Load has to create it.
    QString folder() const { return QDir(m_dir.path()).filePath(QStringLiteral("Tessaly")); }
    QString prefFile() const { return QDir(folder()).filePath(QStringLiteral("Tessaly.pref")); }

    void writePrefFile(const QByteArray &bytes)
    {
        // Opening a file for writing does not create its folder, so that is made first. The file
        // closes when f goes out of scope, so the bytes are on disk before a following Load.
        QDir().mkpath(folder());
        QFile f(prefFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        // A file that cannot be opened gives the same empty array as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // QTest calls init before each test function and each data row, so the rows of one table
        // also start without a folder. A folder placed at the file's path by a test is removed
        // here too.
        QDir(folder()).removeRecursively();
        setDataFolderOverride(folder());
        DebugLog::instance().setEnabled(true);
        DebugLog::instance().clear();
    }
    void cleanup()
    {
        // An empty override ends the redirection, and the log is switched off again for the same
        // reason: both are settings shared by the whole process.
        setDataFolderOverride(QString());
        DebugLog::instance().setEnabled(false);
    }

    void firstStartCreatesFolderAndAnswersFalse()
    {
        Prefs p(QStringLiteral("Tessaly"));
        // Constructing the store must not touch the disk; the folder appears with Load.
        QVERIFY(!QDir(folder()).exists());
        QVERIFY(!p.Save()); // before Load there is no file to write
        // Load answers false because there is no file yet, but it still creates the folder and
        // settles the path, which is what lets the Save below succeed.
        QVERIFY(!p.Load());
        QVERIFY(QDir(folder()).exists());
        QVERIFY(!QFile::exists(prefFile()));
        QCOMPARE(p.filePath(), prefFile());
        // Save creates the file Load named.
        p.Set(QStringLiteral("icon"), 1);
        QVERIFY(p.Save());
        QVERIFY(QFile::exists(prefFile()));
    }

    void roundTripKeepsJsonTypes()
    {
        {
            // The block ends this store before the file is read, so the checks below see what was
            // written and not what is still in memory.
            Prefs p(QStringLiteral("Tessaly"));
            p.Load();
            p.Set(QStringLiteral("icon"), 1);
            p.Set(QStringLiteral("AErandom"), true);
            p.Set(QStringLiteral("brCursor"), false);
            p.Set(QStringLiteral("CustomColour"), QStringLiteral("#1B8F8B00,#6BD83500,#2F3E9200"));
            // The version is set as text on purpose: it must come back as the JSON string "1728"
            // and not turn into a number.
            p.Set(QStringLiteral("Version"), QStringLiteral("1728"));
            p.Set(QStringLiteral("frameRate"), 29.97); // a hand-edited fraction
            QVERIFY(p.Save());
        }
        const QJsonObject o = QJsonDocument::fromJson(readFile(prefFile())).object();
        QVERIFY(o.value(QStringLiteral("icon")).isDouble());
        QCOMPARE(o.value(QStringLiteral("icon")).toInt(), 1);
        QCOMPARE(o.value(QStringLiteral("AErandom")), QJsonValue(true));
        QCOMPARE(o.value(QStringLiteral("brCursor")), QJsonValue(false));
        QCOMPARE(o.value(QStringLiteral("Version")), QJsonValue(QStringLiteral("1728")));
        // The raw bytes are searched because a parsed number would hide a spelling such as
        // 29.969999999999999.
        QVERIFY(readFile(prefFile()).contains("29.97"));

        Prefs again(QStringLiteral("Tessaly"));
        QVERIFY(again.Load());
        QCOMPARE(again.intValue(QStringLiteral("icon")), 1);
        QCOMPARE(again.boolValue(QStringLiteral("AErandom")), true);
        QCOMPARE(again.boolValue(QStringLiteral("brCursor")), false);
        QCOMPARE(again.textValue(QStringLiteral("CustomColour")), QStringLiteral("#1B8F8B00,#6BD83500,#2F3E9200"));
        QCOMPARE(again.textValue(QStringLiteral("Version")), QStringLiteral("1728"));
        QCOMPARE(again.textValue(QStringLiteral("frameRate")), QStringLiteral("29.97"));
        // As an integer the fraction is cut, so 29.97 gives 29 and not 30.
        QCOMPARE(again.intValue(QStringLiteral("frameRate")), 29);
        // Six keys were set, so reading the typed values has added none.
        QCOMPARE(again.values().size(), 6);
    }

    void getDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("icon is the text 1") << "icon" << QVariant(QStringLiteral("1"));
        QTest::newRow("AEframerate is the text 25") << "AEframerate" << QVariant(QStringLiteral("25"));
        QTest::newRow("halfTilePos") << "halfTilePos" << QVariant(true);
        QTest::newRow("gridStats") << "gridStats" << QVariant(false);
        QTest::newRow("omitWeight") << "omitWeight" << QVariant(true);
        QTest::newRow("FirstRun") << "FirstRun" << QVariant(true);
        QTest::newRow("maskOffset") << "maskOffset" << QVariant(0);
        // The blanks before some of the commas belong to the expected text, which is compared
        // character by character.
        QTest::newRow("CustomColour is the eight colour list")
            << "CustomColour"
            << QVariant(QStringLiteral("&c3F3F3F00,&c118AD400,&c82258500 ,&cD6222E00,&cF16C1A00 ,"
                                       "&cF8AA1F00,&c52B13700 ,&c00000000"));
    }
    void getDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        // An empty object is a valid file without keys, so Load succeeds and what Get answers can
        // only be the default.
        writePrefFile("{}");
        Prefs p(QStringLiteral("Tessaly"));
        QVERIFY(p.Load());
        const QVariant first = p.Get(key);
        QCOMPARE(Prefs::toText(first), Prefs::toText(expected));
        // The text alone cannot tell the string "1" from the number 1, so this line checks which
        // of the two it is. The exact number type is left open.
        QCOMPARE(first.typeId() == QMetaType::QString, expected.typeId() == QMetaType::QString);
        QVERIFY(p.contains(key)); // the default is stored
        // The second read finds the value the first one stored and must give the same answer.
        QCOMPARE(Prefs::toText(p.Get(key)), Prefs::toText(expected));
        QVERIFY(DebugLog::instance().lines().isEmpty()); // defaults are not logged
    }

    void missingKeyWithoutDefaultIsCreatedEmptyAndLoggedOnce()
    {
        writePrefFile("{}");
        Prefs p(QStringLiteral("Tessaly"));
        QVERIFY(p.Load());
        // The first read answers an invalid QVariant and creates the key. The reads after it find
        // the key, which is why the log holds one line and not four.
        QVERIFY(!p.Get(QStringLiteral("halfTileCol")).isValid());
        QCOMPARE(p.boolValue(QStringLiteral("halfTileCol")), false);
        QCOMPARE(p.intValue(QStringLiteral("halfTileCol")), 0);
        QCOMPARE(p.textValue(QStringLiteral("halfTileCol")), QString());
        const QStringList lines = DebugLog::instance().lines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(QStringLiteral(" : Preference value 'halfTileCol' does not exist. Created")));
        QVERIFY(p.Save());
        const QJsonObject o = QJsonDocument::fromJson(readFile(prefFile())).object();
        // The missing value is saved as an empty JSON string, neither null nor left out.
        QCOMPARE(o.value(QStringLiteral("halfTileCol")), QJsonValue(QString()));
    }

    void conversions_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("asInt");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<QString>("asText");
        QTest::newRow("nothing") << QVariant() << 0 << false << "";
        QTest::newRow("empty text") << QVariant(QString()) << 0 << false << "";
        // A bool counts as 1 or 0 but is written as "True" or "False", with a capital.
        QTest::newRow("true") << QVariant(true) << 1 << true << "True";
        QTest::newRow("false") << QVariant(false) << 0 << false << "False";
        QTest::newRow("digits text") << QVariant(QStringLiteral("25")) << 25 << true << "25";
        QTest::newRow("zero text") << QVariant(QStringLiteral("0")) << 0 << false << "0";
        // The word is true as a bool although it has no number in it and so gives 0 as an integer.
        // Text is therefore not converted to bool by way of its integer value.
        QTest::newRow("True text") << QVariant(QStringLiteral("True")) << 0 << true << "True";
        QTest::newRow("integer") << QVariant(qint64(60)) << 60 << true << "60";
        // 2.9 is cut to 2, while its text keeps the fraction.
        QTest::newRow("real truncates") << QVariant(2.9) << 2 << true << "2.9";
    }
    void conversions()
    {
        QFETCH(QVariant, value);
        QFETCH(int, asInt);
        QFETCH(bool, asBool);
        QFETCH(QString, asText);
        QCOMPARE(Prefs::toInt(value), asInt);
        QCOMPARE(Prefs::toBool(value), asBool);
        QCOMPARE(Prefs::toText(value), asText);
    }

    void emptyOrBlankFileIsAnEmptyStore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("white space") << QByteArray(" \n\t\n");
    }
    void emptyOrBlankFileIsAnEmptyStore()
    {
        QFETCH(QByteArray, bytes);
        writePrefFile(bytes);
        Prefs p(QStringLiteral("Tessaly"));
        // A blank file counts as loaded, unlike a missing or a damaged one, and there is nothing
        // in it worth a backup.
        QVERIFY(p.Load());
        QVERIFY(p.values().isEmpty());
        QVERIFY(p.backupPath().isEmpty());
    }

    void badFileIsKeptAsBackup_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << QByteArray("this is not JSON \x01\x02");
        QTest::newRow("cut off") << QByteArray("{\n  \"icon\": 3,\n  \"AEfr");
        // Well-formed JSON is still refused if its top level is not an object, since there would
        // be no keys to read.
        QTest::newRow("array, not object") << QByteArray("[1, 2, 3]");
    }
    void badFileIsKeptAsBackup()
    {
        QFETCH(QByteArray, bytes);
        writePrefFile(bytes);
        Prefs p(QStringLiteral("Tessaly"));
        // Set works before any Load. The value is there to show that a failed Load leaves the
        // store as it was instead of emptying it.
        p.Set(QStringLiteral("kept"), 7); // Load keeps what the store held
        QVERIFY(!p.Load());
        QCOMPARE(p.intValue(QStringLiteral("kept")), 7);
        const QString bak = prefFile() + QStringLiteral(".bak");
        QCOMPARE(p.backupPath(), bak);
        // The copy must equal the bad file byte for byte, so that its owner can still repair it by
        // hand.
        QCOMPARE(readFile(bak), bytes);
        QVERIFY(DebugLog::instance().lines().first().contains(bak));

        // The next save may replace the file: the original is safe in the copy.
        p.Set(QStringLiteral("icon"), 1);
        QVERIFY(p.Save());
        QCOMPARE(readFile(bak), bytes);
        // After the save the preference file is valid JSON again, while the check above shows that
        // the backup did not change with it.
        QVERIFY(QJsonDocument::fromJson(readFile(prefFile())).isObject());
    }

    void secondBadFileDoesNotOverwriteFirstBackup()
    {
        // The file's content differs between the two loads, so the backups can be told apart by
        // their bytes.
        writePrefFile("first bad");
        {
            Prefs p(QStringLiteral("Tessaly"));
            QVERIFY(!p.Load());
        }
        writePrefFile("second bad");
        Prefs p(QStringLiteral("Tessaly"));
        QVERIFY(!p.Load());
        QCOMPARE(readFile(prefFile() + QStringLiteral(".bak")), QByteArray("first bad"));
        // ".bak" is taken by the first file, so the second copy gets another name, which
        // backupPath reports; callers should ask for it instead of building the name themselves.
        QCOMPARE(readFile(p.backupPath()), QByteArray("second bad"));
        // Loading the same bad file again makes no third copy.
        Prefs q(QStringLiteral("Tessaly"));
        QVERIFY(!q.Load());
        // The content already has a backup, so that path is answered again; otherwise each start
        // with the same bad file would leave one more copy.
        QCOMPARE(q.backupPath(), p.backupPath());
    }

    void saveFailureAnswersFalseAndKeepsValues()
    {
        Prefs p(QStringLiteral("Tessaly"));
        // The result is ignored because there is no file yet. The call is needed for the path, as
        // Save fails without one and would then fail here for the wrong reason.
        p.Load();
        p.Set(QStringLiteral("icon"), 4);
        // A folder where the file should be: it cannot be written.
        QVERIFY(QDir().mkpath(prefFile()));
        QVERIFY(!p.Save());
        // A failed save must not cost the user the settings held in memory, so that a later
        // attempt can still write them.
        QCOMPARE(p.intValue(QStringLiteral("icon")), 4);
    }

    void moduleHoldsOneStore()
    {
        PreferencesModule::Initialize(QStringLiteral("Tessaly"));
        Prefs *first = PreferencesModule::Preferences();
        QVERIFY(first);
        // The value is set but not saved, so it lives in this store alone.
        first->Set(QStringLiteral("icon"), 9);
        PreferencesModule::Initialize(QStringLiteral("Tessaly"));
        // A second Initialize starts with a store that lacks the key. The pointer is fetched anew
        // instead of using first, which was obtained before that call.
        QVERIFY(!PreferencesModule::Preferences()->contains(QStringLiteral("icon")));
        PreferencesModule::Reset();
        // After Reset the answer is null until the next Initialize, so code that may run that late
        // has to test the pointer.
        QVERIFY(!PreferencesModule::Preferences());
    }
};

QTEST_GUILESS_MAIN(TestPrefs)
#include "tst_prefs.moc"
