/*
 * Takes the application object through starts and quits, unreadable and unwritable data files, the
 * unsaved-changes question and thrown exceptions. Message boxes, opened URLs and termination are
 * diverted to recorders. init() points the data folder into a new temporary directory and resets
 * the state of the single TessalyApp that would carry over. A typical test writes files there,
 * calls Event_Opening() and often Event_Closing(), then compares the recorded messages and the
 * bytes on disk. The main window is shared by the tests and init() does not reset it.
 */
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/ledtypefile.h"
#include "core/prefs.h"
#include "core/safefile.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"

#include "fulldisk.h"
#include "specialfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

using namespace tessaly;

// Lets SpecialKind be a column of a test table, whose cells are stored by meta-type; the macro has
// to stand at global scope.
Q_DECLARE_METATYPE(SpecialKind)

namespace {

// A widget whose handlers throw, to reach the unhandled-exception report.
class ThrowingWidget : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent *) override { throw std::runtime_error("pressed the wrong way"); }
};

class ThrowingObject : public QObject
{
protected:
    bool event(QEvent *e) override
    {
        // Other events go on to QObject::event, so only the one the test sends on purpose throws.
        if (e->type() == QEvent::User)
            throw std::out_of_range("row 7 of 3");
        return QObject::event(e);
    }
};

// Has no std::exception base and so no what(): its type name is all a report can tell about it.
struct CustomError
{
};

} // namespace

class TestTessalyApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Requests in the order they were made. Tests with two phases clear the list in between, so
    // that first() belongs to the second phase.
    QList<MessageRequest> m_asked;
    // Answers for the coming requests, taken from the front. With the list empty, the reply is
    // Action, so a test that queues nothing accepts the main button of whatever is asked.
    QList<MessageAnswer> m_answers;
    QList<QUrl> m_opened;
    // Counted in place of ending the process, so the tests go on after a reported exception.
    int m_terminations = 0;

    TessalyApp *app() { return App(); }
    // A subfolder that init() does not create: a test that writes nothing begins with no data
    // folder at all, as on a first start.
    QString folder() const { return QDir(m_dir->path()).filePath(QStringLiteral("Tessaly")); }
    QString file(const QString &name) const { return QDir(folder()).filePath(name); }

    // A missing or unreadable file gives the same empty result as an empty one, so a test that
    // must tell them apart also asks whether the file exists.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Creates the data folder when needed, and the file is closed on return, so the application
    // can read it straight away. QVERIFY leaves only this helper: the calling test runs on, though
    // it is already marked as failed.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(folder());
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QStringList messages() const
    {
        QStringList out;
        for (const MessageRequest &r : m_asked)
            out << r.message;
        return out;
    }
    static bool logged(const QString &text)
    {
        // The text must follow the separator directly and end the line, so a longer message that
        // merely ends in the same words does not match.
        for (const QString &line : DebugLog::instance().lines())
            if (line.endsWith(QStringLiteral(" : ") + text))
                return true;
        return false;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        setDataFolderOverride(folder());
        m_asked.clear();
        m_answers.clear();
        m_opened.clear();
        m_terminations = 0;
        Services::setMessageHandler([this](const MessageRequest &r, QWidget *) {
            m_asked << r;
            return m_answers.isEmpty() ? MessageAnswer::Action : m_answers.takeFirst();
        });
        Services::setUrlHandler([this](const QUrl &url) { m_opened << url; });
        // Alt held during the opening means a debug start, so the key is forced up here and a test
        // that wants debug mode forces it down.
        Services::setAltKeyOverride(false);
        TessalyApp::setTerminationHook([this] { ++m_terminations; });
        app()->setSaveDocumentHook({});
        app()->newChanges = false;
        app()->types.clear();
        DebugLog::instance().clear();
    }
    // Qt Test runs this after a failed test too, so a hook set inside a test body is dropped even
    // when a check returned early. The handlers set in init() capture this object and must not
    // outlive it.
    void cleanup()
    {
        Services::setMessageHandler({});
        Services::setUrlHandler({});
        Services::setAltKeyOverride(std::nullopt);
        TessalyApp::setTerminationHook({});
        app()->setSaveDocumentHook({});
        setBackupCopyHook({});
        // A debug start turns recording on; without this the log would stay on for the tests that
        // follow.
        DebugLog::instance().setEnabled(false);
        setDataFolderOverride(QString());
    }

    void versionData()
    {
        // A new release changes these values together. The build number also appears as text in
        // firstStart(), as the saved "Version", and in the "same build" row of startCheck_data().
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("2.220"));
        QCOMPARE(TessalyApp::BuildNumber, 1728);
        QCOMPARE(TessalyApp::versionTag(), QStringLiteral("2.220-1728"));
        QCOMPARE(App(), qobject_cast<TessalyApp *>(qApp));
    }

    void firstStart()
    {
        QVERIFY(!QDir(folder()).exists());
        app()->Event_Opening();

        QVERIFY(!app()->debug);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(m_asked.isEmpty());
        QVERIFY(DebugLog::instance().lines().isEmpty()); // nothing recorded outside debug mode

        // The built-in LED type list, written and read.
        QCOMPARE(readFile(file(QStringLiteral("LEDType.lts"))), builtInLedTypeText());
        QCOMPARE(app()->types.size(), 7);
        QCOMPARE(app()->types.first().mfr, QStringLiteral("Infiled"));
        QCOMPARE(app()->types.first().pn, QStringLiteral("ER5"));
        QCOMPARE(app()->types.first().xSize, 84);
        QCOMPARE(app()->types.first().ySize, 168);

        // The first-start preferences, in memory only until the program ends.
        Prefs *prefs = PreferencesModule::Preferences();
        QVERIFY(prefs);
        QVERIFY(!QFile::exists(file(QStringLiteral("Tessaly.pref"))));
        const QStringList keys = {"icon",     "AEframerate", "AEduration", "AErandom", "fullcursor",
                                  "brCursor", "gridStats",   "omitWeight", "halfTilePos", "CustomColour",
                                  "FirstRun", "Privacy",     "Version",    "maskOffset", "defRasterSize"};
        for (const QString &k : keys)
            QVERIFY2(prefs->contains(k), qPrintable(k));

        // Logo 1 at 65 on the main window.
        QCOMPARE(app()->logoOpacity, 65);
        QCOMPARE(Window1::instance()->icon.size(), QSize(1141, 1142));
        QVERIFY(Window1::instance()->isVisible());
        // main() begins with this off, so it is the opening that turns it on.
        QVERIFY(QApplication::quitOnLastWindowClosed());

        app()->Event_Closing();
        QVERIFY(m_asked.isEmpty());
        // An absent key reads as undefined and equals none of the values below, so each comparison
        // proves presence as well. The JSON type counts too: "Version" has to be the text "1728",
        // while "icon" has to be the number 1.
        const QJsonObject saved = QJsonDocument::fromJson(readFile(file(QStringLiteral("Tessaly.pref")))).object();
        QCOMPARE(saved.value(QStringLiteral("icon")), QJsonValue(1));
        QCOMPARE(saved.value(QStringLiteral("AEframerate")), QJsonValue(25));
        QCOMPARE(saved.value(QStringLiteral("AEduration")), QJsonValue(60));
        QCOMPARE(saved.value(QStringLiteral("AErandom")), QJsonValue(true));
        QCOMPARE(saved.value(QStringLiteral("fullcursor")), QJsonValue(true));
        QCOMPARE(saved.value(QStringLiteral("brCursor")), QJsonValue(false));
        QCOMPARE(saved.value(QStringLiteral("gridStats")), QJsonValue(false));
        QCOMPARE(saved.value(QStringLiteral("omitWeight")), QJsonValue(true));
        QCOMPARE(saved.value(QStringLiteral("halfTilePos")), QJsonValue(true));
        QCOMPARE(saved.value(QStringLiteral("CustomColour")), QJsonValue(QStringLiteral("#1B8F8B00,#6BD83500,#2F3E9200")));
        QCOMPARE(saved.value(QStringLiteral("FirstRun")), QJsonValue(true));
        QCOMPARE(saved.value(QStringLiteral("Privacy")), QJsonValue(false));
        QCOMPARE(saved.value(QStringLiteral("Version")), QJsonValue(QStringLiteral("1728")));
        QCOMPARE(saved.value(QStringLiteral("maskOffset")), QJsonValue(0));
        QCOMPARE(saved.value(QStringLiteral("defRasterSize")), QJsonValue(1));
    }

    void debugStartRecordsAndOpensFolder()
    {
        // Has to come before the opening, which looks at the key to decide on debug mode; that
        // mode starts the log and opens the data folder.
        Services::setAltKeyOverride(true);
        app()->Event_Opening();
        QVERIFY(app()->debug);
        QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(folder())});
        QVERIFY(QDir(folder()).exists());
        QVERIFY(logged(QStringLiteral("No preference file, created default")));
        QVERIFY(logged(QStringLiteral("written default types")));
        QVERIFY(logged(QStringLiteral("No default file")));
        // Newest first: the default-file line came last.
        QVERIFY(DebugLog::instance().lines().first().endsWith(QStringLiteral(" : No default file")));
        // last() is the oldest record. With the check above, it fixes the order of a first start:
        // preferences, then LED types, then the default grid list.
        QVERIFY(DebugLog::instance().lines().last().endsWith(QStringLiteral(" : No preference file, created default")));
    }

    void laterStartUsesExistingFiles()
    {
        // Two entries, so that a fall back to the built-in list of 7 would show in the size as
        // well as in the names.
        const QByteArray types = ledTypeListText(
            {{"Maker", "Panel A", "64", "64", "1500", "120", "500", "500", "7.5"},
             {"Maker", "Panel B", "128", "128", "900", "200", "500", "500", "9"}},
            QStringLiteral("2.220-1728"));
        writeFile(QStringLiteral("LEDType.lts"), types);
        // Icon 5 goes with opacity 10 and a 600 by 165 picture, which cannot be confused with the
        // 65 and 1141 by 1142 of a first start.
        writeFile(QStringLiteral("Tessaly.pref"), "{ \"icon\": 5, \"FirstRun\": false }");
        writeFile(QStringLiteral("default.ty3"), "<gridList/>");
        // Debug mode makes the log record. Without it the three checks for absent lines below
        // would pass on an empty log and prove nothing.
        Services::setAltKeyOverride(true);
        app()->Event_Opening();

        QCOMPARE(readFile(file(QStringLiteral("LEDType.lts"))), types); // not rewritten
        QCOMPARE(app()->types.size(), 2);
        QCOMPARE(app()->types.at(1).pn, QStringLiteral("Panel B"));
        QCOMPARE(app()->logoOpacity, 10);
        QCOMPARE(Window1::instance()->icon.size(), QSize(600, 165));
        QVERIFY(!logged(QStringLiteral("No preference file, created default")));
        QVERIFY(!logged(QStringLiteral("written default types")));
        QVERIFY(!logged(QStringLiteral("No default file")));
        QCOMPARE(app()->defaultFilePath(), file(QStringLiteral("default.ty3")));
        QVERIFY(m_asked.isEmpty());
    }

    void badLedTypeListIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the text starts with a zero byte, where a constructor that
        // measures the string would stop. 18 is the two control bytes, 15 characters and the
        // literal's closing zero.
        QTest::newRow("garbage") << QByteArray("\x00\x01 not xml at all", 18);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("another root") << QByteArray("<?xml version=\"1.0\"?><gridList><canvas/></gridList>");
        QTest::newRow("cut off") << builtInLedTypeText().left(500);
        // In this row and the next the root and the nesting are right and only an attribute's
        // bytes fail to decode. Such a list must be refused as a whole, not loaded with damaged
        // text.
        QTest::newRow("UTF-7 with broken base64")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><ledType><product>"
                          "<ledType manufacturer=\"+!!-\"/></product></ledType>");
        QTest::newRow("EUC-JP with a code no character is assigned to")
            << QByteArray("<?xml version=\"1.0\" encoding=\"EUC-JP\"?><ledType><product>"
                          "<ledType manufacturer=\"\xA4\xA2\xA9\xA1\"/></product></ledType>");
    }
    void badLedTypeListIsKept()
    {
        QFETCH(QByteArray, bytes);
        writeFile(QStringLiteral("LEDType.lts"), bytes);
        // An entry placed beforehand shows whether a refused file clears or partly replaces the
        // list in memory.
        ledType earlier;
        earlier.pn = QStringLiteral("kept");
        app()->types = {earlier};

        // True even though the file is refused, so the return value does not tell whether a list
        // was loaded.
        QVERIFY(app()->LoadTypes());
        QCOMPARE(messages(), QStringList{QStringLiteral("Not a LEDList XML file.")});
        QCOMPARE(app()->types.size(), 1); // the list keeps what it held
        QCOMPARE(app()->types.first().pn, QStringLiteral("kept"));
        QCOMPARE(readFile(file(QStringLiteral("LEDType.lts"))), bytes);
        QCOMPARE(readFile(file(QStringLiteral("LEDType.lts.bak"))), bytes);
        // For the empty file the comparison above would also hold with no copy at all; only this
        // check proves that one was made.
        QVERIFY(QFile::exists(file(QStringLiteral("LEDType.lts.bak"))));
    }

    // A list built to stall the reader (140 KB nested 20,000 deep) is
    // refused at once with the start-up message and kept like any bad list.
    void hostileLedTypeListIsRefusedAtStart()
    {
        // The root is the expected one and each tag is closed, so the depth is what sets this list
        // apart from a harmless one.
        const QByteArray deep = "<ledType><product>" + QByteArray("<a>").repeated(20000)
            + QByteArray("</a>").repeated(20000) + "</product></ledType>";
        writeFile(QStringLiteral("LEDType.lts"), deep);
        ledType earlier;
        earlier.pn = QStringLiteral("kept");
        app()->types = {earlier};

        QVERIFY(app()->LoadTypes());
        QCOMPARE(messages(), QStringList{QStringLiteral("Not a LEDList XML file.")});
        QCOMPARE(app()->types.size(), 1);
        QCOMPARE(app()->types.first().pn, QStringLiteral("kept"));
        QCOMPARE(readFile(file(QStringLiteral("LEDType.lts.bak"))), deep);
    }

    void badFilesSurviveAWholeRun()
    {
        const QByteArray badPrefs = "{ this is : not json";
        const QByteArray badTypes = "LED types? no.";
        writeFile(QStringLiteral("Tessaly.pref"), badPrefs);
        writeFile(QStringLiteral("LEDType.lts"), badTypes);
        app()->Event_Opening();
        // One message names the kept copy of the preferences.
        QCOMPARE(messages(), (QStringList{QStringLiteral("The preferences could not be read."),
                                          QStringLiteral("Not a LEDList XML file.")}));
        QVERIFY2(m_asked.first().explanation.contains(QDir::toNativeSeparators(file(QStringLiteral("Tessaly.pref.bak")))),
                 qPrintable(m_asked.first().explanation));
        // The built-in types fill in for a missing file only. Here the file exists but is
        // unreadable, so the list stays as empty as init() left it.
        QVERIFY(app()->types.isEmpty());
        QCOMPARE(app()->logoOpacity, 65); // first-start values
        // The preferences were copied at the opening, so the quit may write over them; the LED
        // type list is not written at all and keeps its bad bytes.
        app()->Event_Closing();
        QCOMPARE(readFile(file(QStringLiteral("Tessaly.pref.bak"))), badPrefs);
        QCOMPARE(readFile(file(QStringLiteral("LEDType.lts"))), badTypes);
        QCOMPARE(readFile(file(QStringLiteral("LEDType.lts.bak"))), badTypes);
        // The preference file itself was replaced by a sound one.
        QVERIFY(QJsonDocument::fromJson(readFile(file(QStringLiteral("Tessaly.pref")))).isObject());
    }

    void specialDataFilesAreNotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SpecialKind>("kind");
        QTest::addColumn<QStringList>("expectedMessages"); // at start, then at the end
        const QStringList files = {QStringLiteral("Tessaly.pref"), QStringLiteral("LEDType.lts"),
                                   QStringLiteral("default.ty3")};
        // Matched to files by index. The preferences have two messages because they are also
        // written at the quit: a pipe or device cannot be copied, so the save is refused as well.
        // The other two files are only read in this run.
        const QList<QStringList> messages = {
            {QStringLiteral("The preferences could not be read."), QStringLiteral("Could not save preferences.")},
            {QStringLiteral("Not a LEDList XML file.")},
            {QStringLiteral("The file could not be opened.")}};
        for (qsizetype i = 0; i < files.size(); ++i) {
            for (SpecialKind kind : allSpecialKinds)
                QTest::addRow("%s, %s", qPrintable(files.at(i)), specialKindName(kind))
                    << files.at(i) << kind << messages.at(i);
        }
    }
    void specialDataFilesAreNotRead()
    {
        QFETCH(QString, name);
        QFETCH(SpecialKind, kind);
        QFETCH(QStringList, expectedMessages);
        QVERIFY(QDir().mkpath(folder()));
        SpecialFile special(file(name), kind);
        QVERIFY(special.ok());
        // Both halves of a run matter: the opening is where the special file might be read or
        // copied, the closing where it might be replaced.
        app()->Event_Opening();
        app()->Event_Closing();
        QCOMPARE(messages(), expectedMessages);
        // Only the preferences' message is checked for its explanation, which has to name the file
        // itself, since there is no copy to point to.
        if (name == QStringLiteral("Tessaly.pref")) {
            const QString told = m_asked.first().explanation;
            QVERIFY2(told.contains(QDir::toNativeSeparators(file(name))) && told.contains(QStringLiteral("no copy")),
                     qPrintable(told));
        }
        QVERIFY(!special.wasOpened());
        QVERIFY(special.stillThere());
        // Without QDir::System the listing would pass over pipes and devices, and a copy that was
        // itself one of these would go unnoticed.
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("*.bak*")}, QDir::AllEntries | QDir::System), QStringList());
    }

    void unreadablePreferencesAreToldOnce_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("told");
        // A message and a copy go together: both appear for broken JSON and for valid JSON that is
        // not an object, and neither for an empty file, which holds nothing to keep.
        QTest::newRow("not JSON") << QByteArray("{ \"icon\": ") << true;
        QTest::newRow("a JSON list") << QByteArray("[1, 2]") << true;
        QTest::newRow("sound file") << QByteArray("{ \"icon\": 3 }") << false;
        QTest::newRow("empty file") << QByteArray() << false;
    }
    void unreadablePreferencesAreToldOnce()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, told);
        writeFile(QStringLiteral("Tessaly.pref"), bytes);
        app()->Event_Opening();
        // Counts the one message, so being told twice fails just as being told never does.
        QCOMPARE(messages().count(QStringLiteral("The preferences could not be read.")), told ? 1 : 0);
        QCOMPARE(QFile::exists(file(QStringLiteral("Tessaly.pref.bak"))), told);
        if (told)
            QVERIFY(m_asked.first().explanation.contains(QStringLiteral("Tessaly.pref.bak")));
    }

    void unreadablePreferencesWithoutACopyAreNotWrittenOver()
    {
        const QByteArray bad = "{ \"icon\": ";
        writeFile(QStringLiteral("Tessaly.pref"), bad);
        // An empty name from the hook means that no copy could be made.
        setBackupCopyHook([](const QString &) { return QString(); });
        app()->Event_Opening();
        // Copying works again before the quit, and the save must still be refused: what counts is
        // that the opening kept no copy of the unread file.
        setBackupCopyHook({});
        app()->Event_Closing();
        QCOMPARE(messages(), (QStringList{QStringLiteral("The preferences could not be read."),
                                          QStringLiteral("Could not save preferences.")}));
        QVERIFY(m_asked.first().explanation.contains(QDir::toNativeSeparators(file(QStringLiteral("Tessaly.pref")))));
        QCOMPARE(readFile(file(QStringLiteral("Tessaly.pref"))), bad);
    }

    // The quit says the preferences could not be saved, and why; the file
    // that was there stays whole.
    void preferencesThatCannotBeSaved_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder in the file's place") << "folder" << QStringLiteral("It is a folder");
        QTest::newRow("full disk") << "full disk" << QStringLiteral("No space left on device");
    }
    void preferencesThatCannotBeSaved()
    {
        QFETCH(QString, place);
        QFETCH(QString, reason);
        // Stays null for the folder row, which works in the usual data folder; the checks on disk
        // below depend on that.
        std::unique_ptr<FullDisk> disk;
        const QByteArray old = "{ \"icon\": 5 }";
        QString prefsFile = file(QStringLiteral("Tessaly.pref"));
        if (place == QStringLiteral("full disk")) {
            disk = std::make_unique<FullDisk>();
            QVERIFY2(disk->ok(), qPrintable(disk->error()));
            setDataFolderOverride(disk->path());
            prefsFile = disk->filePath(QStringLiteral("Tessaly.pref"));
            QFile f(prefsFile);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
            f.close();
            // Filled only after the old preferences are written and closed, as they would not fit
            // afterwards. The opening then reads a sound file, and the quit is what meets the full
            // disk.
            QVERIFY2(disk->fill(), qPrintable(disk->error()));
        }
        app()->Event_Opening();
        // Made after the opening, which would otherwise find a folder there and report unreadable
        // preferences, a different failure from the one tested.
        if (place == QStringLiteral("folder"))
            QVERIFY(QDir().mkpath(prefsFile));
        // Drops what the opening had to say, for instance about files it could not write on the
        // full disk, so that only the quit's message is compared.
        m_asked.clear();
        app()->Event_Closing();
        QCOMPARE(messages(), QStringList{QStringLiteral("Could not save preferences.")});
        QCOMPARE(m_asked.first().explanation, QDir::toNativeSeparators(prefsFile) + QStringLiteral(": ") + reason);
        if (disk)
            QCOMPARE(readFile(prefsFile), old);
        // Points the data folder away from the small disk before that goes, at the end of this
        // function.
        setDataFolderOverride(folder());
    }

    // Data files linked into a folder of their own (a dotfile manager's)
    // whose targets are not there yet: a first start, and each target is
    // created through its link when its file is first written.
    void danglingLinksAreFilledIn()
    {
        const QString elsewhere = QDir(m_dir->path()).filePath(QStringLiteral("dotfiles"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(folder()));
        const QStringList names = {QStringLiteral("Tessaly.pref"), QStringLiteral("LEDType.lts"),
                                   QStringLiteral("default.ty3")};
        // The first argument is the target, which does not exist yet; the link is created all the
        // same and dangles.
        for (const QString &name : names)
            QVERIFY(QFile::link(QDir(elsewhere).filePath(name), file(name)));
        app()->Event_Opening();
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(readFile(QDir(elsewhere).filePath(QStringLiteral("LEDType.lts"))), builtInLedTypeText());
        // The start writes the LED types and the quit writes the preferences, but the default grid
        // list is written only on request, so this call fills the third link.
        Window1::instance()->SaveFileXml(true);
        app()->Event_Closing();
        // Fails with the text of the first message, which says more than a bare check for an empty
        // list.
        for (const MessageRequest &r : m_asked)
            QFAIL(qPrintable(r.message + QLatin1Char(' ') + r.explanation));
        QVERIFY(QJsonDocument::fromJson(readFile(QDir(elsewhere).filePath(QStringLiteral("Tessaly.pref")))).isObject());
        QVERIFY(readFile(QDir(elsewhere).filePath(QStringLiteral("default.ty3"))).contains("<gridList"));
        // A save that put a new file in the link's place would still give the right content under
        // that name, so each link itself is checked too.
        for (const QString &name : names)
            QVERIFY2(QFileInfo(file(name)).isSymLink(), qPrintable(name));
        // The next start reads what the last one wrote.
        app()->Event_Opening();
        QVERIFY(m_asked.isEmpty());
    }

    // A default grid list that could not be read is written over by "Save
    // Default list" only with a copy of it beside it: where no copy can be
    // made, the save says so, the file and the unsaved mark stay.
    void unreadDefaultListWithoutACopyIsNotWrittenOver()
    {
        const QByteArray bad = "<gridList><canvas>";
        writeFile(QStringLiteral("default.ty3"), bad);
        setBackupCopyHook([](const QString &) { return QString(); });
        app()->Event_Opening();
        QCOMPARE(messages(), QStringList{QStringLiteral("XML Error.")});
        m_asked.clear();
        // The mark and the title below are set by hand to values that a successful save would
        // change, so a failed save that touched either is noticed.
        app()->newChanges = true;
        Window1 *main = Window1::instance();
        main->setWindowTitle(QStringLiteral("Editor - before.ty3"));
        // The hook is still in force, so the copy fails again at this save. Unlike the
        // preferences, the default list gets another try at each save, which is why the same menu
        // item succeeds further down.
        main->menuItem(QStringLiteral("FileSaveDefault"))->trigger();
        QCOMPARE(messages(), QStringList{QStringLiteral("The file could not be created!")});
        QVERIFY2(m_asked.first().explanation.contains(QDir::toNativeSeparators(file(QStringLiteral("default.ty3")))),
                 qPrintable(m_asked.first().explanation));
        QCOMPARE(readFile(file(QStringLiteral("default.ty3"))), bad);
        QVERIFY(!QFile::exists(file(QStringLiteral("default.ty3.bak"))));
        QVERIFY(app()->newChanges);
        QCOMPARE(main->windowTitle(), QStringLiteral("Editor - before.ty3"));

        // Once a copy can be made, the save keeps it and writes the list.
        setBackupCopyHook({});
        m_asked.clear();
        main->menuItem(QStringLiteral("FileSaveDefault"))->trigger();
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(readFile(file(QStringLiteral("default.ty3.bak"))), bad);
        QVERIFY(readFile(file(QStringLiteral("default.ty3"))).contains("<gridList"));
        QVERIFY(!app()->newChanges);
        app()->newChanges = false;
    }

    void checkChanges_data()
    {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<int>("answer"); // MessageAnswer
        // Only matters in rows that are asked and answer Action; elsewhere the save hook must not
        // run at all.
        QTest::addColumn<bool>("saves");  // what the save dialog and writing come to
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<bool>("dirtyAfter");
        QTest::addColumn<bool>("asked");
        QTest::newRow("nothing unsaved") << false << int(MessageAnswer::Action) << true << true << false << false;
        QTest::newRow("save, saved") << true << int(MessageAnswer::Action) << true << true << false << true;
        QTest::newRow("save, dialog cancelled") << true << int(MessageAnswer::Action) << false << false << true << true;
        QTest::newRow("don't save") << true << int(MessageAnswer::Alternate) << true << true << false << true;
        QTest::newRow("cancel") << true << int(MessageAnswer::Cancel) << true << false << true << true;
    }
    void checkChanges()
    {
        QFETCH(bool, dirty);
        QFETCH(int, answer);
        QFETCH(bool, saves);
        QFETCH(bool, goOn);
        QFETCH(bool, dirtyAfter);
        QFETCH(bool, asked);
        int saveCalls = 0;
        // The hook leaves newChanges alone, so in the "save, saved" row it is checkChanges()
        // itself that clears the mark.
        app()->setSaveDocumentHook([&] {
            ++saveCalls;
            return saves;
        });
        app()->newChanges = dirty;
        m_answers << MessageAnswer(answer);
        // True means that the caller may go on and close the document. That takes a clean
        // document, a save that worked or a refusal to save; a cancelled save dialog counts as
        // Cancel.
        QCOMPARE(app()->checkChanges(), goOn);
        QCOMPARE(app()->newChanges, dirtyAfter);
        QCOMPARE(m_asked.size(), asked ? 1 : 0);
        QCOMPARE(saveCalls, asked && answer == int(MessageAnswer::Action) ? 1 : 0);
        if (asked) {
            const MessageRequest &r = m_asked.first();
            QCOMPARE(r.icon, MessageRequest::Icon::Caution);
            QCOMPARE(r.title, QStringLiteral("Un-saved Changes"));
            QCOMPARE(r.message, QStringLiteral("Do you want to save changes to this document before closing?"));
            QCOMPARE(r.explanation, QStringLiteral("If you don't save, your changes will be lost. "));
            QCOMPARE(r.actionCaption, QStringLiteral("Save"));
            QCOMPARE(r.alternateCaption, QStringLiteral("Don't Save"));
            QVERIFY(r.cancelShown);
            QVERIFY(!r.alternateIsCancel);
        }
    }

    void checkChangesSavesThroughMainWindow()
    {
        // Without the hook, Save goes to the main window, whose outcome decides.
        app()->newChanges = true;
        Window1::instance()->lastSaveOk = true; // a stale value must not count
        m_answers << MessageAnswer::Action;
        const QString saved = QDir(m_dir->path()).filePath(QStringLiteral("saved.ty3"));
        Services::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return saved; });
        // The result is stored and the handler dropped before the first check. cleanup() does not
        // drop this handler, which refers to a local variable, so a check that returned early
        // would leave it pointing at a dead string.
        const bool goOn = app()->checkChanges();
        Services::setSaveFileHandler({});
        QCOMPARE(goOn, Window1::instance()->lastSaveOk);
        QCOMPARE(app()->newChanges, !goOn);
        QVERIFY(goOn);
        QVERIFY(QFile::exists(saved));
    }

    void escapeMeansCancel()
    {
        Services::setMessageHandler({}); // the real dialog
        app()->newChanges = true;
        bool sawDialog = false;
        // Queued before the question is asked, since checkChanges() does not return while the box
        // is open; the box's own event loop then runs the timer and presses Escape.
        QTimer::singleShot(0, this, [&] {
            QWidget *box = QApplication::activeModalWidget();
            sawDialog = qobject_cast<QMessageBox *>(box) != nullptr;
            if (box)
                QTest::keyClick(box, Qt::Key_Escape);
        });
        QVERIFY(!app()->checkChanges());
        QVERIFY(sawDialog);
        QVERIFY(app()->newChanges);
    }

    void documentOpened_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QStringList>("expectedMessages");
        const QString ask = QStringLiteral("Do you want to save changes to this document before closing?");
        QTest::newRow("grid list, clean") << "show.ty3" << false << QStringList{};
        QTest::newRow("grid list, unsaved changes ask first") << "show.ty3" << true << QStringList{ask};
        // The upper-case suffix shows that the type is recognised without regard to case.
        QTest::newRow("legacy grid file, unsaved changes") << "old.TY2" << true << QStringList{ask};
        // Despite the unsaved changes only the file type is reported: a file that cannot be opened
        // must not lead to the save question.
        QTest::newRow("LED type list") << "LEDType.lts" << true << QStringList{QStringLiteral("Invalid FileType")};
        QTest::newRow("text file") << "notes.txt" << false << QStringList{QStringLiteral("Invalid FileType")};
    }
    void documentOpened()
    {
        QFETCH(QString, name);
        QFETCH(bool, dirty);
        QFETCH(QStringList, expectedMessages);
        app()->newChanges = dirty;
        // Cancel keeps the current document, so the unsaved mark has to come out as it went in.
        m_answers << MessageAnswer::Cancel; // keep the document
        const QString path = QDir(m_dir->path()).filePath(name);
        QFile grids(path);
        QVERIFY(grids.open(QIODevice::WriteOnly));
        // The same valid grid list goes into each file, whatever its name, so the name alone
        // decides between opening and refusing.
        grids.write("<gridList><canvas outH=\"64\" outV=\"48\"><grid tileX=\"4\" tileY=\"4\" cols=\"2\" "
                    "rows=\"2\"/></canvas></gridList>");
        grids.close();
        app()->Event_DocumentOpened(path);
        QCOMPARE(messages(), expectedMessages);
        QCOMPARE(app()->newChanges, dirty);
        QVERIFY(Window1::instance()->isVisible());
    }

    void startCheck_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("privacy");
        QTest::newRow("same build") << "1728" << false;
        QTest::newRow("other build") << "1597" << false;
        QTest::newRow("other build, privacy") << "1597" << true;
    }
    void startCheck()
    {
        QFETCH(QString, version);
        QFETCH(bool, privacy);
        writeFile(QStringLiteral("Tessaly.pref"),
                  QJsonDocument(QJsonObject{{"Version", version}, {"Privacy", privacy}, {"FirstRun", true}}).toJson());
        app()->Event_Opening();
        app()->StartCheck();
        Prefs *prefs = PreferencesModule::Preferences();
        // The check uses up the first-run mark in each row, whether or not the build matches and
        // whatever the privacy setting.
        QCOMPARE(prefs->boolValue(QStringLiteral("FirstRun")), false);
        QCOMPARE(prefs->textValue(QStringLiteral("Version")), version); // left as it was
    }

    void exceptionInEventHandlerIsReported()
    {
        ThrowingObject target;
        QEvent e(QEvent::User);
        // The handler runs within this call. The exception has to be caught on its way out, before
        // it reaches the test, so the report and the termination are already recorded on the next
        // line.
        QCoreApplication::sendEvent(&target, &e);
        QCOMPARE(m_terminations, 1);
        QCOMPARE(m_asked.size(), 1);
        const QString text = m_asked.first().message;
        QVERIFY2(text.startsWith(QStringLiteral("std::out_of_range\n\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("row 7 of 3")));
        // The report is the type name, a blank line and then the details, joined by line feeds
        // with none left at the end.
        QVERIFY(!text.endsWith(QLatin1Char('\n')));
    }

    void exceptionInWidgetAndTimerIsReported()
    {
        ThrowingWidget w;
        w.resize(50, 50);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(&w, Qt::LeftButton);
        QCOMPARE(m_terminations, 1);
        QVERIFY(m_asked.last().message.startsWith(QStringLiteral("std::runtime_error\n\n")));
        QVERIFY(m_asked.last().message.contains(QStringLiteral("pressed the wrong way")));

        QTimer::singleShot(0, this, [] { throw CustomError(); });
        QTRY_COMPARE(m_terminations, 2);
        // contains() and not startsWith(), because the type sits in an unnamed namespace and its
        // printed name may carry a prefix for that.
        QVERIFY(m_asked.last().message.contains(QStringLiteral("CustomError\n\n")));
    }

    void reportWithoutExceptionShowsNothing()
    {
        // Neither a name nor any lines: there is nothing to tell, so no box appears. The first()
        // below therefore belongs to the second call.
        QVERIFY(!app()->Event_UnhandledException(QString(), {}));
        QVERIFY(m_asked.isEmpty());
        QVERIFY(!app()->Event_UnhandledException(QStringLiteral("E"), {QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(m_asked.first().message, QStringLiteral("E\n\na\nb"));
    }

    void quitFromOutsideAsksOnce()
    {
        // A quit the window did not start (the desktop logging out, a system
        // quit request) with unsaved changes: each window is asked once, and
        // Cancel keeps the program running with its window open.
        Window1 *main = Window1::instance();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        app()->newChanges = true;
        // One Cancel more than should be needed: if the question came twice, an empty queue would
        // answer Action and start a save, hiding the real mistake behind another.
        m_answers = {MessageAnswer::Cancel, MessageAnswer::Cancel};
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(app(), &quit);
        QCOMPARE(messages(), QStringList{QStringLiteral("Do you want to save changes to this document before closing?")});
        QVERIFY(main->isVisible());
        QVERIFY(app()->newChanges);
        app()->newChanges = false;
    }

    void cancelClosingClosesEveryWindowOnce()
    {
        QWidget first, second;
        int secondCloses = 0;
        // Watches the second window and closes the first from within its close event, so the list
        // of open windows changes while the application is working through it.
        struct Closer : QObject
        {
            QWidget *other;
            int *count;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Close) {
                    ++*count;
                    other->close(); // closing one window closes another
                }
                // The event is only observed; returning true would swallow it and the second
                // window would stay open.
                return false;
            }
        } closer;
        closer.other = &first;
        closer.count = &secondCloses;
        second.installEventFilter(&closer);
        first.show();
        second.show();
        // The shared main window may still be open from an earlier test; hiding it leaves the two
        // local windows as the ones to close.
        Window1::instance()->hide();
        QVERIFY(!app()->Event_CancelClosing());
        QVERIFY(!first.isVisible());
        QVERIFY(!second.isVisible());
        QCOMPARE(secondCloses, 1);
    }
};

// Written out because App() has to find a TessalyApp, where the usual test macro would create a
// plain QApplication. The platform is chosen before the application is constructed, as its
// constructor loads the platform plugin. An empty variable counts as unset and gives offscreen;
// any other value is kept.
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    TessalyApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestTessalyApp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tessalyapp.moc"
