// Opening and saving grid lists, reading legacy grid files and saving PNG
// pictures through the main window: menu items, buttons, dialogs answered by
// the test, real files in a temporary data folder.
#include "core/datafolder.h"
#include "core/filetypes.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/formcontrols.h"
#include "document/window1.h"
#include "files/gridlistfile.h"
#include "files/legacygridfile.h"

#include "realsavedialogs.h"
#include "specialfiles.h"
#include "unwritableplace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessaly;

// Lets the enum be stored in a QVariant, which the kind column of specialFilesAreNotRead_data
// needs. It has to stand outside the unnamed namespace and before that column is added.
Q_DECLARE_METATYPE(SpecialKind)

namespace {

// Makes a grid of 4 by 3 tiles of 10 by 12, which renders to 40 by 36 pixels. The texts are given
// in column order: tile size, columns and rows, offsets, name. The sizes come back in suggested
// file names and in the pixels compared further down, so a change here must be carried over there.
GridRow smallGrid(const QString &name, const QString &ox = QStringLiteral("0"))
{
    GridRow g;
    g.text = {QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("4"), QStringLiteral("3"),
              ox,                   QStringLiteral("0"),  name};
    g.background = QStringLiteral("Red");
    g.type = QStringLiteral("---");
    // The checks up to ColCross are on and the later ones off, so that a file which mixes up two
    // check columns on either side of that border shows in a comparison.
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        g.setCheck(c, c <= ColCross);
    return g;
}

// A file that cannot be opened gives the same empty bytes as an empty file. Where that matters,
// the test also checks that the bytes are not empty, as typedNameTooLongSaysWhy does.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces what was in the file. The result is true when the file opened and took the full number
// of bytes; the file is closed when f goes out of scope, so a caller can load it straight away.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Gives an empty string for a well-formed file and otherwise the reason, so that a QCOMPARE with
// QString() prints what xmllint said. A build without xmllint gives a text as well, which makes
// the tests fail instead of passing unchecked. Nothing but the XML syntax is tested, not the
// element names.
QString lint(const QString &path)
{
    const QString xmllint = QStringLiteral(TESSALY_XMLLINT);
    if (xmllint.isEmpty())
        return QStringLiteral("xmllint was not found when the build was configured");
    QProcess p;
    p.start(xmllint, {QStringLiteral("--noout"), path});
    // A program that could not be started also ends up here, because waitForFinished then returns
    // false.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" (xmllint failed)");
    return QString();
}

// What a load may change, to compare before and after.
struct Snapshot
{
    QList<GridRow> rows;
    QList<Tile> blank;
    CanvasSettings canvas;
    QString palette;
    QString title;
    bool newChanges = false;
    // True while the canvas view is shown, false in the grid view.
    bool GorC = false;

    // Takes copies, so the snapshot keeps the old state when the window later loads or edits
    // something. The palette comes from the preferences and not from the document, as a grid list
    // file carries it too and a load may replace it.
    static Snapshot of(Window1 *w)
    {
        Snapshot s;
        s.rows = w->document()->rows();
        s.blank = w->document()->Blank();
        s.canvas = w->document()->canvas();
        s.palette = PreferencesModule::Preferences()->textValue(QStringLiteral("CustomColour"));
        s.title = w->windowTitle();
        s.newChanges = App()->newChanges;
        s.GorC = w->GorC;
        return s;
    }
};

} // namespace

// Drives one main window through all tests. Dialogs are replaced by handlers that record what was
// asked and take their answers from queues, so a test first queues its answers, then triggers the
// command and then looks at messages, suggested names, files and the window. The document, the
// preferences and the temporary folder live on from test to test; init resets only the queues, the
// selection, the view and the unsaved mark, so a test sets up its own document.
class TestWindow1Files : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The window that Window1::instance() hands out, set in initTestCase and not deleted here.
    // Ticks a test sets on it stay for the next test unless the test takes them back.
    Window1 *w = nullptr;
    QStringList m_messages;
    QStringList m_explanations; // the smaller text of each message
    // Answers for coming messages, used from the front. With none left the answer is Action, which
    // for the question about unsaved changes means "Save".
    QList<MessageAnswer> m_answers;
    QStringList m_openPaths;  // answers of the open dialog, in order ("" cancels)
    QStringList m_savePaths;  // answers of the save dialog
    QStringList m_suggested;  // names the save dialogs suggested
    QStringList m_filters;

    // Files of all tests share this one folder, so a name used twice meets the file of the earlier
    // test. Tests that need a fresh file remove the old one first.
    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QString dataFolder() const { return path(QStringLiteral("data")); }

    // Puts a document in place without a file and brings the window up to date with it. Tests that
    // depend on the unsaved mark set it after this call, so that what the replacement does to the
    // mark does not count.
    void setDocument(const QList<GridRow> &rows, const QList<Tile> &blank, const CanvasSettings &canvas)
    {
        w->document()->replaceAll(rows, blank, canvas);
        w->UpdateScreen(true);
    }

    // A document with something in every field.
    void editedDocument()
    {
        CanvasSettings c;
        c.canvasName = QStringLiteral("Main & <Co>");
        c.outH = QStringLiteral("320");
        c.outV = QStringLiteral("200");
        c.raster = false;
        c.transparentCanvas = true;
        c.gridNumbers = true;
        c.gridColour = 1;
        c.TP = 4;
        c.tileIdStyle = 3;
        c.textColour = QColor(10, 20, 30, 200);
        c.gradStartCol = QColor(0, 255, 0);
        // The names hold what a writer has to escape or keep: quotes, angle brackets, an ampersand
        // in the canvas name, a tab, a letter outside ASCII, and no text at all. The backslash and
        // n in the first name are two characters, not a line break.
        QList<GridRow> rows{smallGrid(QStringLiteral(">Left\\nTop \"1\"")), smallGrid(QStringLiteral("Bühne\t2"), "50"),
                            smallGrid(QString(), "100")};
        // Half a tile is allowed: 4.5 columns of 10 pixels make this grid 45 pixels wide, a width
        // that later tests look for.
        rows[1].text[ColCols] = QStringLiteral("4.5");
        rows[2].background = QStringLiteral("Custom Colour");
        rows[2].setCheck(ColStats, true);
        setDocument(rows, {{0, 1, 1, true}, {1, 3, 2, true}, {1, 2, 1, true}}, c);
        // The palette is a preference that is saved with the list, so it gets a value of its own
        // here. A load that left it out would show in compareDocuments.
        PreferencesModule::Preferences()->Set(QStringLiteral("CustomColour"), QStringLiteral("&cFF000000,#00FF0080"));
    }

    // Compares what a grid list holds, along with gridSolo and maskMode. Title, unsaved mark, view
    // and rendered pictures are left to the tests, since these may rightly differ after a load. A
    // failed check returns from this function only: the calling test is marked as failed but goes
    // on.
    void compareDocuments(const Snapshot &got, const Snapshot &want)
    {
        // Must come before the loop, which reads both lists with the same index.
        QCOMPARE(got.rows.size(), want.rows.size());
        for (qsizetype r = 0; r < want.rows.size(); ++r) {
            QCOMPARE(got.rows[r].text, want.rows[r].text);
            QCOMPARE(got.rows[r].background, want.rows[r].background);
            QCOMPARE(got.rows[r].type, want.rows[r].type);
            QCOMPARE(got.rows[r].checks, want.rows[r].checks);
        }
        QCOMPARE(got.blank, want.blank);
        QCOMPARE(got.canvas.canvasName, want.canvas.canvasName);
        QCOMPARE(got.canvas.outH, want.canvas.outH);
        QCOMPARE(got.canvas.outV, want.canvas.outV);
        QCOMPARE(got.canvas.raster, want.canvas.raster);
        QCOMPARE(got.canvas.transparentCanvas, want.canvas.transparentCanvas);
        QCOMPARE(got.canvas.gridNumbers, want.canvas.gridNumbers);
        QCOMPARE(got.canvas.gridColour, want.canvas.gridColour);
        QCOMPARE(got.canvas.TP, want.canvas.TP);
        QCOMPARE(got.canvas.tileIdStyle, want.canvas.tileIdStyle);
        // Colours are compared by their rgba value, because two QColor objects can show the same
        // colour and still be unequal when they were made in different ways.
        QCOMPARE(got.canvas.textColour.rgba(), want.canvas.textColour.rgba());
        QCOMPARE(got.canvas.gradStartCol.rgba(), want.canvas.gradStartCol.rgba());
        QCOMPARE(got.canvas.gridSolo, want.canvas.gridSolo);
        QCOMPARE(got.canvas.maskMode, want.canvas.maskMode);
        QCOMPARE(got.palette, want.palette);
    }

    // Runs a menu command by its item name, as a click in the menu would. The check returns before
    // a missing item could be used as a null pointer, and prints the name that was not found.
    void trigger(const char *item)
    {
        QAction *a = w->menuItem(QString::fromLatin1(item));
        QVERIFY2(a, item);
        a->trigger();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Comes before the preferences are set up, so that loading and saving them, and the
        // default list, work in the temporary folder and not in the data of the user who runs the
        // tests.
        setDataFolderOverride(dataFolder());
        PreferencesModule::Initialize(QStringLiteral("Tessaly"));
        PreferencesModule::Preferences()->Load(); // creates the data folder
        QVERIFY(QDir(dataFolder()).exists());
        // Dark mode and the Alt key are fixed, so the results do not depend on the desktop or on a
        // key held down during the run.
        Services::setDarkModeOverride(false);
        Services::setAltKeyOverride(false);
        // Stands in for the message boxes, which would otherwise wait for a click. Message and
        // explanation are recorded together, so the same index in both lists belongs to the same
        // message.
        Services::setMessageHandler([this](const MessageRequest &r, QWidget *) {
            m_messages << r.message;
            m_explanations << r.explanation;
            return m_answers.isEmpty() ? MessageAnswer::Action : m_answers.takeFirst();
        });
        // With no path left the dialog counts as cancelled, the same as for an empty path in the
        // queue.
        Services::setOpenFileHandler([this](QWidget *, const QString &, const QString &, const QString &filter) {
            m_filters << filter;
            return m_openPaths.isEmpty() ? QString() : m_openPaths.takeFirst();
        });
        w = Window1::instance();
        w->show();
        // The window has to be on screen before the tests start, since they click with the mouse
        // and ask whether labels and boxes are visible.
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void init()
    {
        // Set again each time: a test with the real dialogs takes it away.
        Services::setSaveFileHandler(
            [this](QWidget *, const QString &, const QString &suggested, const QString &filter) {
                m_suggested << suggested;
                m_filters << filter;
                return m_savePaths.isEmpty() ? QString() : m_savePaths.takeFirst();
            });
        // Answers a failed test left unused must not reach the next one, where they would open or
        // save a file it never asked for.
        m_messages.clear();
        m_explanations.clear();
        m_answers.clear();
        m_openPaths.clear();
        m_savePaths.clear();
        m_suggested.clear();
        m_filters.clear();
        // Each test starts without a selected row and in the grid view. The unsaved mark is
        // cleared last, so that it is clear whatever the steps before did to it.
        w->GridsList->clearSelection();
        w->canvasGridSelect(0);
        App()->newChanges = false;
    }

    void saveAndOpenThroughTheMenu()
    {
        editedDocument();
        QCheckBox *solo = w->Grid_Solo;
        // Taken before the save, so the later comparison also shows whether saving itself changed
        // the document.
        const Snapshot saved = Snapshot::of(w);
        App()->newChanges = true;

        m_savePaths << path(QStringLiteral("show")); // no extension typed
        trigger("FileSaveXML");
        QCOMPARE(m_suggested, QStringList{QStringLiteral("Grid List Main & <Co>.ty3")});
        QCOMPARE(m_filters.first(), GridFileType::ty3().filter());
        const QString file = path(QStringLiteral("show.ty3"));
        QVERIFY(QFile::exists(file));
        QCOMPARE(lint(file), QString());
        QVERIFY(w->lastSaveOk);
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - show.ty3"));
        QVERIFY(!App()->newChanges);
        QVERIFY(m_messages.isEmpty());

        // Something else in the window, in canvas view with solo ticked.
        setDocument({smallGrid(QStringLiteral("other"))}, {}, CanvasSettings());
        // Gives the palette a value that differs from the saved one. Without this step the
        // comparison after the load would pass even if the file's palette were ignored.
        PreferencesModule::Preferences()->Set(QStringLiteral("CustomColour"), QStringLiteral("#000000"));
        w->canvasGridSelect(1);
        solo->setChecked(true);
        App()->newChanges = false;

        m_openPaths << file;
        trigger("FileOpenXML");
        QVERIFY(m_messages.isEmpty());
        QVERIFY(w->lastLoadOk);
        // The expected state is the saved one except for gridSolo, which keeps what the window had
        // at the time of the load, here ticked.
        Snapshot want = saved;
        want.canvas.gridSolo = true; // not in the file: kept
        compareDocuments(Snapshot::of(w), want);
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - show.ty3"));
        QVERIFY(!App()->newChanges);
        // The load ends in the grid view, every grid rendered.
        QVERIFY(!w->GorC);
        QCOMPARE(w->GridCanvas_select->selectedIndex(), 0);
        QCOMPARE(w->saveGridCanvasMenu()->text(), QStringLiteral("Save Grid as..."));
        QVERIFY(w->ViewCanvas()->isEnabled());
        QVERIFY(!w->ViewGrid()->isEnabled());
        QVERIFY(!solo->isVisible());
        for (const GridRow &g : w->document()->rows())
            QVERIFY(!g.picture.isNull());
        QCOMPARE(w->document()->rowAt(1).picture.width(), 45); // 4.5 tiles of 10
        // The window is shared, so the tick is taken away again for the tests that follow.
        solo->setChecked(false);
    }

    // Saves, loads that file and saves again. Equal bytes show that reading loses nothing the
    // writer puts out and that values such as 4.5 or the colours are not written differently the
    // second time. With false, SaveFileXml asks the save dialog, so both names are queued in
    // order.
    void savedFileReadsBackByteForByte()
    {
        editedDocument();
        m_savePaths << path(QStringLiteral("a.ty3")) << path(QStringLiteral("b.ty3"));
        w->SaveFileXml(false);
        w->LoadFileXml(path(QStringLiteral("a.ty3")));
        w->SaveFileXml(false);
        QCOMPARE(readFile(path(QStringLiteral("b.ty3"))), readFile(path(QStringLiteral("a.ty3"))));
    }

    void cancelledDialogsChangeNothing()
    {
        editedDocument();
        w->setWindowTitle(QStringLiteral("Editor - before.ty3"));
        App()->newChanges = true;
        // Set to true beforehand, so that false afterwards can only come from the cancelled save.
        // The failing saves further down prepare the flag in the same way.
        w->lastSaveOk = true;
        const Snapshot before = Snapshot::of(w);
        // The list of files is compared at the end, to show that a cancelled dialog leaves no new
        // or half-made file behind.
        const QStringList files = QDir(m_dir.path()).entryList(QDir::Files);
        trigger("FileSaveXML");
        QCOMPARE(m_suggested.size(), 1);
        QVERIFY(!w->lastSaveOk);
        App()->newChanges = false;
        w->LoadFileXml();
        QVERIFY(!w->lastLoadOk);
        App()->newChanges = true;
        compareDocuments(Snapshot::of(w), before);
        QCOMPARE(w->windowTitle(), before.title);
        QVERIFY(App()->newChanges);
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), files);
    }

    // The suggestion is built from the canvas name, which may hold anything. Slashes and control
    // characters are dropped and double quotes turn into single ones, so "../etc/x" cannot lead to
    // another folder, while the harmless dots, brackets and the ampersand stay.
    void suggestedListNameIsNeverAPath()
    {
        editedDocument();
        CanvasSettings c = w->document()->canvas();
        c.canvasName = QStringLiteral("../etc/x\x01\ny \"<&>\"");
        w->document()->setCanvas(c);
        w->SaveFileXml(false); // cancelled
        QCOMPARE(m_suggested, QStringList{QStringLiteral("Grid List ..etcxy '<&>'.ty3")});

        // A name too long for the file system is cut short before ".ty3".
        m_suggested.clear();
        c.canvasName = QString(300, u'x');
        w->document()->setCanvas(c);
        w->SaveFileXml(false);
        // "Grid List " takes 10 bytes and ".ty3" takes 4, so 234 letters fill the name up to 248
        // bytes. The cut falls on the canvas name and leaves the extension whole.
        QCOMPARE(m_suggested, QStringList{"Grid List " + QString(234, u'x') + ".ty3"});
    }

    void saveDefaultAndStartUp()
    {
        // Save Default list writes to a fixed name in the data folder and shows no dialog.
        // Event_Opening, run here by hand, does what a program start does and has to bring back
        // the same document, the title of the file and a clear unsaved mark.
        editedDocument();
        const Snapshot saved = Snapshot::of(w);
        App()->newChanges = true;
        trigger("FileSaveDefault");
        QVERIFY(m_suggested.isEmpty()); // no dialog
        const QString file = QDir(dataFolder()).filePath(QStringLiteral("default.ty3"));
        QCOMPARE(lint(file), QString());
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - default.ty3"));
        QVERIFY(!App()->newChanges);

        // The next start loads it.
        PreferencesModule::Preferences()->Save();
        // Another document and a plain title take the place of the saved ones, so that what is
        // compared below must have come from the file.
        setDocument({smallGrid(QStringLiteral("other"))}, {}, CanvasSettings());
        w->setWindowTitle(QStringLiteral("Editor"));
        App()->Event_Opening();
        QVERIFY(m_messages.isEmpty());
        Snapshot want = saved;
        compareDocuments(Snapshot::of(w), want);
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - default.ty3"));
        QVERIFY(!App()->newChanges);
    }

    void unreadableDefaultIsKept()
    {
        const QString file = QDir(dataFolder()).filePath(QStringLiteral("default.ty3"));
        // The elements are never closed, so the text breaks off in the middle of the XML. The
        // start reports it, keeps the document it has and copies the bytes to default.ty3.bak,
        // since the next Save Default list would overwrite them.
        const QByteArray bad = "<gridList><canvas>";
        QVERIFY(writeFile(file, bad));
        setDocument({smallGrid(QStringLiteral("first"))}, {}, CanvasSettings());
        PreferencesModule::Preferences()->Save();
        const Snapshot before = Snapshot::of(w);
        App()->Event_Opening();
        QCOMPARE(m_messages, QStringList{QStringLiteral("XML Error.")});
        compareDocuments(Snapshot::of(w), before);
        QCOMPARE(readFile(file + QStringLiteral(".bak")), bad);
        // Saving the default list now loses nothing.
        trigger("FileSaveDefault");
        QVERIFY(w->lastSaveOk);
        QCOMPARE(readFile(file + QStringLiteral(".bak")), bad);
        // The copy and the list are both removed: the second part of the test needs a start
        // without a default list, and later tests should not find these files.
        QFile::remove(file + QStringLiteral(".bak"));

        // A missing default is skipped without a word.
        QFile::remove(file);
        m_messages.clear();
        App()->Event_Opening();
        QVERIFY(m_messages.isEmpty());
        compareDocuments(Snapshot::of(w), before);
    }

    // A default list its user may write but not read (mode 0200): as root
    // every file can be read, so the program runs as nobody in a child
    // process. The start cannot open the list and can keep no copy of it;
    // "Save Default list" then leaves it as it is and says so.
    void unreadableDefaultOfAnotherUser()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString folder = QDir(home.path()).filePath(QStringLiteral("Tessaly"));
        const QString file = QDir(folder).filePath(QStringLiteral("default.ty3"));
        QVERIFY(QDir().mkpath(folder));
        // The window itself writes the list, so the file is a valid one and the child can fail
        // only because of the permissions.
        m_savePaths << file;
        w->SaveFileXml(false);
        const QByteArray saved = readFile(file);
        QVERIFY(saved.contains("<gridList"));
        // The child must own the folders as well as the file, because a temporary folder admits no
        // one but its owner. Giving files away needs root, so the test fails here when run as
        // another user.
        for (const QString &p : {home.path(), folder, file})
            QVERIFY2(::chown(QFile::encodeName(p).constData(), 65534, 65534) == 0, qPrintable(p));
        // From here on the owner, user 65534, may write the file but not read it. This process can
        // still read it as root, which the comparison of the bytes at the end relies on.
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        // This program, where nobody may run it whatever folder it was built in.
        const QString program = QDir(home.path()).filePath(QStringLiteral("saver"));
        // The copy lies in a folder the child can enter. It keeps the permissions of the program,
        // to which reading and running by others are added.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOther | QFileDevice::ReadOther));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable makes main run saveDefaultAsAnotherUser in the child instead of the tests.
        // The offscreen platform is chosen because the other user may have no access to the
        // display.
        env.insert(QStringLiteral("TESSALY_TEST_SAVE_DEFAULT_IN"), folder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        // Both user and group are changed and the extra groups of root are dropped, as a group
        // left over could still give access to files the child should not reach.
        child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                QStringLiteral("--clear-groups"), program});
        QVERIFY2(child.waitForFinished(120000), qPrintable(child.errorString()));
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(err));
        const QStringList told = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The lines the child printed, in order: the start could not open the list, the save was
        // refused, and the changes are still marked unsaved.
        QCOMPARE(told, (QStringList{QStringLiteral("The file could not be opened."),
                                    QStringLiteral("The file could not be created!"), QStringLiteral("unsaved")}));
        QCOMPARE(readFile(file), saved);
        struct stat st;
        // The masked mode leaves out the file type bits. Write-only for the owner, as before,
        // together with the unchanged bytes shows that the list was not replaced by a new file. No
        // copy may exist either, since the child could not read what it would have copied.
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0200));
        QVERIFY(!QFile::exists(file + QStringLiteral(".bak")));
    }

    void failedSaves_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("toDefault");
        // Three targets go through the save dialog and fail for different reasons: no such folder,
        // a folder with the name of the file, and a plain file where a folder is needed. The last
        // row has no target, as Save Default list does not ask for one.
        QTest::newRow("folder missing") << QStringLiteral("missing/x.ty3") << false;
        QTest::newRow("a folder in its place") << QStringLiteral("taken.ty3") << false;
        QTest::newRow("a file as the folder") << QStringLiteral("plain.txt/x.ty3") << false;
        QTest::newRow("default folder missing") << QString() << true;
    }

    void failedSaves()
    {
        QFETCH(QString, target);
        QFETCH(bool, toDefault);
        // The obstacles are made anew for each row, which does no harm when they are already
        // there. The checks at the end make sure that neither the folder nor the plain file was
        // touched.
        QDir(m_dir.path()).mkpath(QStringLiteral("taken.ty3"));
        QVERIFY(writeFile(path(QStringLiteral("plain.txt")), "plain"));
        editedDocument();
        w->setWindowTitle(QStringLiteral("Editor - before.ty3"));
        App()->newChanges = true;
        w->lastSaveOk = true;
        if (toDefault) {
            // The data folder is pointed at a path that does not exist only for the length of the
            // command. It is set back before the checks, because a failed check leaves the
            // function at once and the next tests would then run with the wrong folder.
            setDataFolderOverride(path(QStringLiteral("gone")));
            trigger("FileSaveDefault");
            setDataFolderOverride(dataFolder());
        } else {
            m_savePaths << path(target);
            trigger("FileSaveXML");
        }
        QCOMPARE(m_messages, QStringList{QStringLiteral("The file could not be created!")});
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - before.ty3"));
        QVERIFY(App()->newChanges);
        QVERIFY(!w->lastSaveOk);
        QCOMPARE(readFile(path(QStringLiteral("plain.txt"))), QByteArray("plain"));
        QVERIFY(QFileInfo(path(QStringLiteral("taken.ty3"))).isDir());
    }

    // A save that cannot be written leaves the file that was there whole
    // and says why: a full disk (where Qt reports a cut file as written),
    // or a pipe or a device (or a link to one) in the file's place, which is
    // never written over. The title and the unsaved mark stay.
    void failedSavesKeepTheOldFile_data()
    {
        // Each command is combined with the kinds of place that cannot be written. The test reads
        // the columns command, place and reason, where reason is the text the message has to give.
        addUnwritablePlaceRows("command", {"Save Grid List", "Save Default list", "Save Canvas", "Save Grid"});
    }
    void failedSavesKeepTheOldFile()
    {
        QFETCH(QString, command);
        QFETCH(QString, place);
        QFETCH(QString, reason);
        editedDocument();
        // Save Default list picks its own name, so the obstacle must be called default.ty3 to be
        // in its way. The other commands get the full path through the dialog.
        const QString name = command == QStringLiteral("Save Default list") ? QStringLiteral("default.ty3")
            : command == QStringLiteral("Save Grid List")                  ? QStringLiteral("show.ty3")
                                                                           : QStringLiteral("picture.png");
        UnwritablePlace unwritable(place, name, "the old bytes");
        QVERIFY2(unwritable.ok(), qPrintable(unwritable.error()));
        const QString file = unwritable.filePath();
        w->setWindowTitle(QStringLiteral("Editor - before.ty3"));
        App()->newChanges = true;
        w->lastSaveOk = true;
        // Needed for the default list, which goes to the data folder. Like the queued path, it is
        // set for the other commands too, and it is undone before the first check.
        setDataFolderOverride(unwritable.folder());
        m_savePaths << file;
        if (command == QStringLiteral("Save Grid List")) {
            trigger("FileSaveXML");
        } else if (command == QStringLiteral("Save Default list")) {
            trigger("FileSaveDefault");
        } else if (command == QStringLiteral("Save Canvas")) {
            // The picture buttons need their view and selection first: the canvas is saved from
            // the canvas view, and a selected row makes the other button save that grid alone
            // instead of asking once for each grid.
            w->canvasGridSelect(1);
            QTest::mouseClick(w->SaveAsCanvas, Qt::LeftButton);
        } else {
            w->GridsList->selectRow(0);
            QTest::mouseClick(w->SaveAsGrid, Qt::LeftButton);
        }
        setDataFolderOverride(dataFolder());
        QCOMPARE(m_messages, QStringList{QStringLiteral("The file could not be created!")});
        // The explanation names the file and then the cause, so a user can tell a full disk from a
        // device in the file's place. Both parts are compared as one text.
        QCOMPARE(m_explanations.first(), QDir::toNativeSeparators(file) + QStringLiteral(": ") + reason);
        QVERIFY(unwritable.untouched());
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - before.ty3"));
        QVERIFY(App()->newChanges);
        // Matches the two list commands in either spelling, "List" or "list". For the picture
        // commands lastSaveOk is not checked.
        if (command.endsWith(QStringLiteral("list"), Qt::CaseInsensitive))
            QVERIFY(!w->lastSaveOk);
    }

    // Names made up from a 300-character canvas or grid name leave room for
    // the temporary name a replacing save writes first: each kind, taken as
    // the real dialog shows it, is saved a second time over the first,
    // answering Yes to the dialog's question.
    void longNamesSaveTwice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("letter"); // the canvas and grid names: 300 of it
        for (const char *kind : {"grid list", "grid picture", "canvas picture", "solo canvas picture", "mask picture",
                                 "script", "screen setup", "outline"})
            QTest::addRow("%s", kind) << kind << QStringLiteral("x");
        // File systems count bytes and not letters, so names with longer letters get rows of their
        // own. A grid list name of 248 bytes leaves 234 for the canvas name, which is 234 plain
        // letters but at most 78 letters of three bytes.
        QTest::newRow("grid list, three-byte letters") << "grid list" << QStringLiteral("\u96EA");
        QTest::newRow("grid picture, two-byte letters") << "grid picture" << QStringLiteral("\u00E9");
    }
    void longNamesSaveTwice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, letter);
        editedDocument();
        CanvasSettings c = w->document()->canvas();
        c.canvasName = letter.repeated(300);
        w->document()->setCanvas(c);
        w->document()->setCellText(0, ColName, letter.repeated(300));
        const QString folder = path(QStringLiteral("long"));
        // The folder is emptied for each row. Otherwise a file from another kind could bring up
        // the replace question at the first save or spoil the count of files at the end.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        // Takes the place of the save handler set in init and works in the folder given. It
        // records the names shown, the questions asked and the names refused, which are looked at
        // after the two rounds.
        RealSaveDialogs dialogs(folder);
        for (int i = 0; i < 2; ++i) {
            if (kind == QStringLiteral("grid list")) {
                trigger("FileSaveXML");
            } else if (kind == QStringLiteral("grid picture")) {
                // View, row and ticks are set again in each round, so that both rounds start the
                // command from the same state. The same menu item saves a grid or the canvas,
                // depending on the view.
                w->canvasGridSelect(0);
                w->GridsList->selectRow(0);
                trigger("saveGridCanvasMenu");
            } else if (kind.endsWith(QStringLiteral("canvas picture")) || kind == QStringLiteral("mask picture")) {
                w->canvasGridSelect(1);
                w->GridsList->selectRow(0);
                // Solo and mask change the made-up name of a canvas picture, so each has its own
                // row. A plain canvas picture needs both ticks off.
                w->Grid_Solo->setChecked(kind.startsWith(QStringLiteral("solo")));
                w->MaskMode->setChecked(kind.startsWith(QStringLiteral("mask")));
                trigger("saveGridCanvasMenu");
            } else if (kind == QStringLiteral("script")) {
                w->withGrids = false;
                w->AfterEffect(false);
            } else {
                trigger(kind == QStringLiteral("outline") ? "svgExportMenu" : "ExportResolumeExport");
            }
        }
        // Both ticks go before the checks, because a failing check would return and leave them set
        // for later tests.
        w->Grid_Solo->setChecked(false);
        w->MaskMode->setChecked(false);
        // No message is expected. If one came up, its text is given as the reason for the failure,
        // which says more than a wrong count would.
        for (qsizetype i = 0; i < m_messages.size(); ++i)
            QFAIL(qPrintable(m_messages.at(i) + QLatin1Char(' ') + m_explanations.at(i)));
        QCOMPARE(dialogs.refused, QStringList());
        QCOMPARE(dialogs.shown.size(), 2);
        // The second save has to suggest the same name as the first, or it would not replace
        // anything and the question counted below would not come up.
        QCOMPARE(dialogs.shown.at(1), dialogs.shown.at(0));
        QCOMPARE(dialogs.questions.size(), 1); // the second time only
        const QString name = dialogs.shown.first();
        // Common file systems allow 255 bytes, so 7 are left for the longer temporary name. The
        // next check makes sure that the cut still leaves a good part of the long name in it.
        QVERIFY2(QFile::encodeName(name).size() <= 248, qPrintable(name));
        QVERIFY(name.contains(letter.repeated(20)));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{name});
    }

    // A name typed in the dialog may still be too long to replace the file:
    // the message says so in the system's words, the file keeps what the
    // first save wrote and the unsaved mark stays.
    void typedNameTooLongSaysWhy()
    {
        editedDocument();
        const QString folder = path(QStringLiteral("typed"));
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        // At 250 bytes the name itself is within the usual limit of 255, so the first save, with
        // nothing to replace, succeeds. The second save has to write a longer temporary name
        // beside the file first, and that one no longer fits.
        const QString name = QString(246, u'y') + QStringLiteral(".ty3"); // 250 bytes
        RealSaveDialogs dialogs(folder);
        dialogs.typed = QStringList{name, name};
        trigger("FileSaveXML");
        QVERIFY(m_messages.isEmpty());
        const QString file = QDir(folder).filePath(name);
        const QByteArray first = readFile(file);
        QVERIFY(!first.isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - ") + name);

        // The document now differs from the file, so finding the old bytes afterwards proves that
        // the second save wrote nothing into it.
        w->document()->setCellText(0, ColName, QStringLiteral("changed"));
        App()->newChanges = true;
        trigger("FileSaveXML");
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(m_messages, QStringList{QStringLiteral("The file could not be created!")});
        QCOMPARE(m_explanations.first(), QDir::toNativeSeparators(file) + QStringLiteral(": File name too long"));
        QCOMPARE(readFile(file), first);
        QVERIFY(App()->newChanges);
        QVERIFY(!w->lastSaveOk);
    }

    void saveAnswerOfTheQuestionUsesTheRealWriter_data()
    {
        // goesOn is what checkChanges should return: true lets the caller close or replace the
        // document. A cancelled dialog and a failed write both have to stop it, or the changes
        // would be lost although "Save" was chosen.
        QTest::addColumn<QString>("target"); // "" cancels the save dialog
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("written") << QStringLiteral("saved.ty3") << true;
        QTest::newRow("save dialog cancelled") << QString() << false;
        QTest::newRow("write failed") << QStringLiteral("missing/saved.ty3") << false;
    }

    void saveAnswerOfTheQuestionUsesTheRealWriter()
    {
        QFETCH(QString, target);
        QFETCH(bool, goesOn);
        editedDocument();
        App()->newChanges = true;
        m_answers << MessageAnswer::Action; // "Save"
        // With an empty target nothing is queued, and the save handler then answers as if the
        // dialog had been cancelled.
        if (!target.isEmpty())
            m_savePaths << path(target);
        QCOMPARE(App()->checkChanges(), goesOn);
        // The mark is cleared by a finished save only, so it must be the opposite of the returned
        // value in each row.
        QCOMPARE(App()->newChanges, !goesOn);
        if (!target.isEmpty())
            QCOMPARE(QFile::exists(path(target)), goesOn);
        if (goesOn)
            QCOMPARE(lint(path(target)), QString());
    }

    void closingWithAFailedSaveKeepsTheWindow()
    {
        editedDocument();
        App()->newChanges = true;
        m_answers << MessageAnswer::Action; // "Save", then the dialog is cancelled
        // close() returns false when the window refuses to close. The question is answered with
        // "Save", but the dialog that follows has no path and counts as cancelled, so the window
        // has to stay with its changes.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY(App()->newChanges);
        QCOMPARE(m_messages.first(), QStringLiteral("Do you want to save changes to this document before closing?"));
        QCOMPARE(m_suggested.size(), 1);
    }

    void failedLoadsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // null: no file
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("toGridView");
        // A null QByteArray stands for no file at all, whereas the one made from "" is empty but
        // not null and gives a file of zero bytes. The two lead to different messages.
        QTest::newRow("missing file") << QByteArray() << QStringLiteral("The file could not be opened.") << false;
        QTest::newRow("malformed") << QByteArray("<gridList><canvas canvasName=\"x\"><grid/>")
                                   << QStringLiteral("XML Error.") << false;
        QTest::newRow("empty file") << QByteArray("") << QStringLiteral("XML Error.") << false;
        // The XML is well formed but is not a grid list. This is the one case where the window
        // goes to the grid view although the load fails.
        QTest::newRow("wrong root") << QByteArray("<ledType><canvas canvasName=\"x\"><grid/></canvas></ledType>")
                                    << QStringLiteral("Not a gridList XML file.") << true;
        QByteArray many = "<gridList><canvas>";
        // Counts up to and including the limit, which makes one grid more than a list may hold.
        for (int i = 0; i <= MaxGridListGrids; ++i)
            many += "<grid/>";
        many += "</canvas></gridList>";
        QTest::newRow("too many grids") << many << QStringLiteral("XML Error.") << false;
        // UTF-7 text consists of plain ASCII bytes, so these files look harmless until they are
        // decoded. The fault then lies in the decoded text here, and in the next row in characters
        // that base64 does not have.
        QTest::newRow("UTF-7 that decodes to half a surrogate pair")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><gridList><canvas outH=\"+280-\"/></gridList>")
            << QStringLiteral("XML Error.") << false;
        QTest::newRow("UTF-7 with broken base64")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?><gridList><canvas canvasName=\"+!!-\"/>"
                          "</gridList>")
            << QStringLiteral("XML Error.") << false;
        QByteArray crowded = "<gridList><canvas";
        // The attribute names are all different, from a0 to a99999, so the file cannot be turned
        // down just for a repeated attribute.
        for (int i = 0; i < 100000; ++i)
            crowded += " a" + QByteArray::number(i) + "=\"\"";
        crowded += "/></gridList>";
        QTest::newRow("a canvas with 100,000 attributes") << crowded << QStringLiteral("XML Error.") << false;
        QTest::newRow("a folder") << QByteArray("folder") << QStringLiteral("The file could not be opened.")
                                  << false;
    }

    void failedLoadsChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(bool, toGridView);
        const QString file = path(QStringLiteral("bad.ty3"));
        // The row before may have left a file or a folder under this name. Each call removes one
        // of the two kinds, so that the missing-file row really finds nothing.
        QFile::remove(file);
        QDir(file).removeRecursively();
        if (bytes == "folder")
            QDir().mkpath(file);
        else if (!bytes.isNull())
            QVERIFY(writeFile(file, bytes));
        editedDocument();
        // Starts in the canvas view, so that a switch to the grid view can be seen. The last check
        // expects the canvas view to remain unless the row says otherwise.
        w->canvasGridSelect(1);
        w->setWindowTitle(QStringLiteral("Editor - before.ty3"));
        App()->newChanges = true;
        const Snapshot before = Snapshot::of(w);
        m_openPaths << file;
        w->LoadFileXml();
        QCOMPARE(m_messages, QStringList{message});
        QVERIFY(!w->lastLoadOk);
        // A load has to read and check the whole file before it changes the document. If grids
        // were put in place while reading, the faults late in the file would leave a mixture of
        // old and new here.
        compareDocuments(Snapshot::of(w), before);
        QCOMPARE(w->windowTitle(), before.title);
        QVERIFY(App()->newChanges);
        QCOMPARE(w->GorC, !toGridView);
    }

    void oddValuesLoadWithoutHarm()
    {
        // Three grids of different kinds: numbers that make no sense, a size that is a proper
        // number but far too large at 40000 by 40000, or 1.6 billion pixels, and a small grid that
        // is merely placed far away.
        const QByteArray text =
            "<gridList><canvas outH=\"1e308\" outV=\"-5\" textPosition=\"99\" colDtype=\"nan\" "
            "colourGridPopUp=\"-3\" textColour=\"99999999999999999999\">"
            "<grid tileX=\"1e308\" tileY=\"-5\" cols=\"99999999\" rows=\"nan\" offX=\"1e308\" offY=\"-1e308\">"
            "<blanking row=\"99999999999\" col=\"-1\"/></grid>"
            "<grid tileX=\"40000\" tileY=\"40000\" cols=\"1\" rows=\"1\"/>"
            "<grid tileX=\"10\" tileY=\"10\" cols=\"2\" rows=\"2\" offX=\"99999999\"/></canvas></gridList>";
        QVERIFY(writeFile(path(QStringLiteral("odd.ty3")), text));
        w->LoadFileXml(path(QStringLiteral("odd.ty3")));
        QVERIFY(w->lastLoadOk);
        QCOMPARE(w->document()->count(), 3);
        QCOMPARE(w->document()->canvas().outH, QStringLiteral("1e308"));
        // The text position 99 is brought down to 6, the highest value, while the sizes are texts
        // and stay as written, so that a user can see and correct them.
        QCOMPARE(w->document()->canvas().TP, 6);
        QCOMPARE(w->document()->rowAt(0).text[ColTileX], QStringLiteral("1e308"));
        // The first two grids are kept in the list but get no picture. The third gives 2 by 2
        // tiles of 10, or 20 by 20 pixels, which shows that one bad grid does not stop the ones
        // after it and that a distant offset does not matter for the picture.
        QVERIFY(w->document()->rowAt(0).picture.isNull());
        QVERIFY(w->document()->rowAt(1).picture.isNull());
        QCOMPARE(w->document()->rowAt(2).picture.size(), QSize(20, 20));
        // The views and a save still work.
        w->canvasGridSelect(1);
        w->canvasGridSelect(0);
        m_savePaths << path(QStringLiteral("odd-again.ty3"));
        w->SaveFileXml(false);
        QVERIFY(w->lastSaveOk);
    }

    void listWithoutGrids()
    {
        editedDocument();
        // Points at the third grid of the old document. After the load there is no such row, so
        // the index has to go back to 0.
        w->PicIndex = 2;
        GridListData empty;
        empty.canvas.outH = QStringLiteral("64");
        empty.canvas.outV = QStringLiteral("48");
        // The text is built with the same function and version tag that the comparison with the
        // later save depends on: that save has to give exactly these bytes.
        QVERIFY(writeFile(path(QStringLiteral("empty.ty3")), gridListText(empty, TessalyApp::versionTag())));
        w->LoadFileXml(path(QStringLiteral("empty.ty3")));
        QVERIFY(w->lastLoadOk);
        QCOMPARE(w->document()->count(), 0);
        QCOMPARE(w->PicIndex, 0);
        QVERIFY(w->document()->Blank().isEmpty());
        w->canvasGridSelect(1);
        w->canvasGridSelect(0);
        w->UpdateScreen(true);
        // Unlike update(), repaint() draws at once, so a paint routine that reads a row of the
        // empty list would fail here and not in some later test.
        w->repaint();

        // The canvas still composes and saves.
        w->canvasGridSelect(1);
        m_savePaths << path(QStringLiteral("empty.png"));
        QTest::mouseClick(w->SaveAsCanvas, Qt::LeftButton);
        // With no canvas name the dash is followed directly by the space and the size.
        QCOMPARE(m_suggested.last(), QStringLiteral("Canvas- 64x48.png"));
        QCOMPARE(QImage(path(QStringLiteral("empty.png"))).size(), QSize(64, 48));
        w->canvasGridSelect(0);

        // A save writes an empty list; saving grids has nothing to do.
        m_savePaths << path(QStringLiteral("empty-again.ty3"));
        w->SaveFileXml(false);
        QCOMPARE(readFile(path(QStringLiteral("empty-again.ty3"))), readFile(path(QStringLiteral("empty.ty3"))));
        // saveGrid goes through the rows and asks for a name for each picture. Without rows the
        // number of dialogs must not grow.
        const int dialogs = m_suggested.size();
        w->saveGrid();
        QCOMPARE(m_suggested.size(), dialogs);

        // Add Grid starts again from the first row.
        QTest::mouseClick(w->AddGrid, Qt::LeftButton);
        QCOMPARE(w->document()->count(), 1);
        QCOMPARE(w->document()->rowAt(0).name(), QStringLiteral("Screen One"));
        QVERIFY(!w->document()->rowAt(0).picture.isNull());
    }

    void handedOverDocuments()
    {
        editedDocument();
        m_savePaths << path(QStringLiteral("handed.ty3"));
        w->SaveFileXml(false);
        const Snapshot saved = Snapshot::of(w);
        setDocument({smallGrid(QStringLiteral("other"))}, {}, CanvasSettings());
        App()->newChanges = false;
        // This is the way a document arrives from the system instead of the open dialog. The
        // ending of the name decides between the two readers, as the .ty3 file here and the
        // missing .ty2 file below both go through it.
        App()->Event_DocumentOpened(path(QStringLiteral("handed.ty3")));
        QVERIFY(m_messages.isEmpty());
        compareDocuments(Snapshot::of(w), saved);
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - handed.ty3"));

        App()->Event_DocumentOpened(path(QStringLiteral("nothere.ty2")));
        QCOMPARE(m_messages, QStringList{QStringLiteral("The file could not be opened.")});
        // The list loaded just before must still be there, since a file that cannot be opened may
        // not cost the user the current document.
        compareDocuments(Snapshot::of(w), saved);
    }

    void specialFilesAreNotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("handedOver"); // or chosen in the open dialog
        QTest::addColumn<SpecialKind>("kind");
        // Both formats are tried both ways with each kind, because opening from the dialog and
        // being handed a document start from different functions.
        for (const char *name : {"show.ty3", "old.ty2"}) {
            for (bool handedOver : {false, true}) {
                for (SpecialKind kind : allSpecialKinds)
                    QTest::addRow("%s %s, %s", name, handedOver ? "handed over" : "opened", specialKindName(kind))
                        << QString::fromLatin1(name) << handedOver << kind;
            }
        }
    }
    void specialFilesAreNotRead()
    {
        QFETCH(QString, name);
        QFETCH(bool, handedOver);
        QFETCH(SpecialKind, kind);
        // Stands at the path the load is given and notices whether it gets opened. It has to exist
        // before the command runs.
        SpecialFile special(path(name), kind);
        QVERIFY(special.ok());
        editedDocument();
        const Snapshot before = Snapshot::of(w);
        if (handedOver) {
            App()->Event_DocumentOpened(path(name));
        } else {
            m_openPaths << path(name);
            if (name.endsWith(QStringLiteral(".ty3")))
                trigger("FileOpenXML");
            else
                w->LoadFile(); // no menu item: its own open dialog
            QCOMPARE(m_openPaths, QStringList()); // the dialog was asked
        }
        QCOMPARE(m_messages, QStringList{QStringLiteral("The file could not be opened.")});
        QVERIFY(!w->lastLoadOk);
        compareDocuments(Snapshot::of(w), before);
        // The refusal must come before the file is opened, not after a failed read: opening a
        // pipe, for instance, can block until something writes to it, and the window would hang.
        QVERIFY(!special.wasOpened());
    }

    void legacyFile()
    {
        editedDocument();
        QVERIFY(!w->document()->Blank().isEmpty());
        App()->newChanges = true;
        m_answers << MessageAnswer::Alternate; // "Don't Save"
        // The canvas line has 13 fields, two more than the format knows. The first grid line is
        // full with 16, and the second has 15, which is why the note about an old version is
        // expected as well.
        const QByteArray text = "320,200,False,True,false,255,x,Old Show,2.9,1,TRUE,extra,more\r\n"
                                "10,10,2,2,0,0,Left,Red,True,True,True,True,True,True,True,True\r\n"
                                "10,10,3,1,30,0,Right,Green,True,False,False,False,False,False,False\r\n";
        QVERIFY(writeFile(path(QStringLiteral("old.ty2")), text));
        App()->Event_DocumentOpened(path(QStringLiteral("old.ty2")));
        QCOMPARE(m_messages.first(), QStringLiteral("Do you want to save changes to this document before closing?"));
        // The question about unsaved changes came first and was answered with "Don't Save". It is
        // taken out so that the remaining messages, those of the load itself, can be compared as a
        // whole.
        m_messages.removeFirst();
        // Two surplus fields, then once the old-version note.
        QCOMPARE(m_messages, (QStringList{QStringLiteral("Too many parameters, possibly corrupt."),
                                          QStringLiteral("Too many parameters, possibly corrupt."),
                                          QStringLiteral("Possibly saved from an old version, please check and re-save")}));
        QCOMPARE(w->document()->count(), 2);
        QVERIFY(w->document()->Blank().isEmpty());
        QCOMPARE(w->document()->canvas().canvasName, QStringLiteral("Old Show"));
        QCOMPARE(w->document()->canvas().TP, 2);
        // The box in the window must follow the loaded setting. The file says 2.9, which is cut to
        // 2.
        QCOMPARE(w->TextPos->currentIndex(), 2);
        QCOMPARE(w->document()->canvas().textColour.rgba(), QColor(0, 0, 255).rgba());
        QVERIFY(w->document()->canvas().transparentCanvas); // not in the format: kept
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - old.ty2"));
        // The canvas view, composed from rendered grids, with its menu text.
        QVERIFY(w->GorC);
        QCOMPARE(w->saveGridCanvasMenu()->text(), QStringLiteral("Save Canvas as..."));
        QVERIFY(w->Grid_Solo->isVisible());
        for (const GridRow &g : w->document()->rows())
            QVERIFY(!g.picture.isNull());
        QCOMPARE(w->OutCanvas.size(), QSize(320, 200));
        // The grid named Right stands at x 30 on the canvas: not the backdrop.
        const QImage right = w->document()->rowAt(1).picture.convertToFormat(QImage::Format_ARGB32);
        // The grid starts at x 30 and y 0, so canvas point (45, 5) is point (15, 5) of its
        // picture. Both images are converted to one format first, as otherwise the same colour
        // could be stored as different values.
        QCOMPARE(w->OutCanvas.convertToFormat(QImage::Format_ARGB32).pixel(45, 5), right.pixel(15, 5));
    }

    void brokenLegacyFiles()
    {
        editedDocument();
        const Snapshot before = Snapshot::of(w);
        // A line of surplus fields reports each, up to a limit.
        QVERIFY(writeFile(path(QStringLiteral("commas.ty2")), "64,48" + QByteArray(5000, ',') + "\n"));
        w->LoadFile(path(QStringLiteral("commas.ty2")));
        QCOMPARE(m_messages.count(QStringLiteral("Too many parameters, possibly corrupt.")), MaxLegacySurplusMessages);
        QCOMPARE(w->document()->count(), 0);
        // More grid lines than a grid list may hold: refused, nothing changes.
        editedDocument();
        m_messages.clear();
        // One grid line more than allowed. The file is refused as a whole, with the same message
        // as a file that cannot be opened.
        QVERIFY(writeFile(path(QStringLiteral("long.ty2")), "64,48\n" + QByteArray("1,1\n").repeated(MaxGridListGrids + 1)));
        w->LoadFile(path(QStringLiteral("long.ty2")));
        QCOMPARE(m_messages, QStringList{QStringLiteral("The file could not be opened.")});
        compareDocuments(Snapshot::of(w), before);
        QVERIFY(!w->lastLoadOk);
    }

    void emptyLegacyFileChangesNoSetting()
    {
        editedDocument();
        const Snapshot before = Snapshot::of(w);
        // A file of no bytes has not even a canvas line, so there is nothing to take settings or
        // grids from and the document stays. The load still counts as done: the title changes, the
        // canvas view is shown and the unsaved mark is clear.
        QVERIFY(writeFile(path(QStringLiteral("empty.ty2")), QByteArray()));
        m_openPaths << path(QStringLiteral("empty.ty2"));
        w->LoadFile();
        QCOMPARE(m_filters.last(), GridFileType::ty2().filter());
        QVERIFY(m_messages.isEmpty());
        compareDocuments(Snapshot::of(w), before);
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - empty.ty2"));
        QVERIFY(w->GorC);
        QVERIFY(!App()->newChanges);

        // A selected row and a clean document: the flag stays clear.
        w->GridsList->selectRow(1);
        App()->newChanges = false;
        QVERIFY(writeFile(path(QStringLiteral("one.ty2")), "64,48\n4,4,2,2,0,0,A,Red\n"));
        w->LoadFile(path(QStringLiteral("one.ty2")));
        QCOMPARE(w->document()->count(), 1);
        QVERIFY(!App()->newChanges);
    }

    void canvasPictureNames_data()
    {
        QTest::addColumn<QString>("canvasName");
        QTest::addColumn<bool>("solo");
        QTest::addColumn<bool>("mask");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("name");
        // A selected value of -1 means that no row is selected. The name is built from the canvas
        // name and the canvas size of 320 by 200, with additions for solo and mask.
        QTest::newRow("plain") << "Main" << false << false << -1 << "Canvas-Main 320x200.png";
        QTest::newRow("empty name") << "" << false << false << -1 << "Canvas- 320x200.png";
        // The name of the selected grid is joined on with its leading bracket and its backslash
        // and n still in it; only the double quotes are changed. Solo without a row adds nothing,
        // and together with mask it also keeps the mask word out, as the row for both shows.
        QTest::newRow("solo, row selected") << "Main" << true << false << 0 << "Canvas-Main >Left\\nTop '1'-320x200.png";
        QTest::newRow("mask") << "Main" << false << true << -1 << "Canvas-Mask-Main 320x200.png";
        QTest::newRow("solo and mask, no row") << "Main" << true << true << -1 << "Canvas-Main 320x200.png";
        QTest::newRow("unsafe name") << "../a/b\x01\"<&>\"" << false << false << -1 << "Canvas-..ab'<&>' 320x200.png";
    }

    void canvasPictureNames()
    {
        QFETCH(QString, canvasName);
        QFETCH(bool, solo);
        QFETCH(bool, mask);
        QFETCH(int, selected);
        QFETCH(QString, name);
        editedDocument();
        CanvasSettings c = w->document()->canvas();
        c.canvasName = canvasName;
        c.transparentCanvas = false;
        w->document()->setCanvas(c);
        w->canvasGridSelect(1);
        // The ticks are set in the canvas view and before the row is selected. Both influence the
        // picture and the name, so they have to be in place before the menu item is triggered.
        w->Grid_Solo->setChecked(solo);
        w->MaskMode->setChecked(mask);
        if (selected >= 0)
            w->GridsList->selectRow(selected);
        const QString file = path(QStringLiteral("canvas.png"));
        // The rows of this test all save under the same name. Without removing the file, a save
        // that did nothing would be compared with the picture of the row before.
        QFile::remove(file);
        m_savePaths << path(QStringLiteral("canvas")); // the extension is added
        trigger("saveGridCanvasMenu");
        QCOMPARE(m_suggested, QStringList{name});
        QCOMPARE(m_filters.last(), ImageFileTypeSet::Png().filter());
        const QImage back = QImage(file).convertToFormat(QImage::Format_ARGB32);
        const QImage shown = w->OutCanvas.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back.size(), QSize(320, 200));
        // The points include the first and last pixel of the canvas, so a picture that is shifted
        // or cut short would be noticed, along with points inside the grids and in the middle.
        for (const QPoint p : {QPoint(0, 0), QPoint(5, 5), QPoint(55, 7), QPoint(319, 199), QPoint(160, 100)})
            QCOMPARE(back.pixel(p), shown.pixel(p));
        w->Grid_Solo->setChecked(false);
        w->MaskMode->setChecked(false);
        QVERIFY(m_messages.isEmpty());
    }

    void threeGridsSecondCancelled()
    {
        editedDocument();
        const QString first = path(QStringLiteral("g0.png"));
        const QString third = path(QStringLiteral("g2.png"));
        // One answer for each grid. The empty one cancels the second dialog, which must skip that
        // grid only and not end the whole walk.
        m_savePaths << first << QString() << third;
        // These calls do more than keep the output quiet: a test fails if an announced message
        // does not come. They thus show that all three rows were visited.
        QTest::ignoreMessage(QtDebugMsg, "grid no. 0");
        QTest::ignoreMessage(QtDebugMsg, "grid no. 1");
        QTest::ignoreMessage(QtDebugMsg, "grid no. 2");
        QTest::mouseClick(w->SaveAsGrid, Qt::LeftButton);
        // The sizes are 4 times 10 by 3 times 12, or 40x36, and 45x36 for the grid of 4.5 columns.
        // In these names the leading bracket is gone, the backslash and n become a space, and the
        // tab is dropped. The grid without a name leaves two dashes in a row.
        QCOMPARE(m_suggested, (QStringList{QStringLiteral("Grid-Left Top '1'-40x36.png"),
                                           QStringLiteral("Grid-Bühne2-45x36.png"),
                                           QStringLiteral("Grid--40x36.png")}));
        QVERIFY(QFile::exists(first));
        QVERIFY(QFile::exists(third));
        // Counts by pattern in the shared folder, so a test that runs before this one must not
        // leave other files named g*.png there.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("g*.png")}).size(), 2);
        for (int r : {0, 2}) {
            const QImage back = QImage(r == 0 ? first : third).convertToFormat(QImage::Format_ARGB32);
            const QImage picture = w->document()->rowAt(r).picture.convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(back.size(), picture.size());
            for (const QPoint p : {QPoint(0, 0), QPoint(5, 6), QPoint(15, 18), QPoint(39, 35)})
                QCOMPARE(back.pixel(p), picture.pixel(p));
        }
    }

    void selectedGridIsRenderedAgain()
    {
        editedDocument();
        // With a row selected only this grid is saved, and one dialog comes up. Without a
        // selection the walk through all grids would start.
        w->GridsList->selectRow(1);
        // A stale picture: the saved one must be the fresh rendering.
        QImage stale(7, 7, QImage::Format_ARGB32_Premultiplied);
        stale.fill(Qt::magenta);
        // The wrong picture is 7 by 7 and magenta, so neither its size nor its colour can be taken
        // for the real one. Saving has to render the grid again and put the result into the
        // document too, which is where the comparison below reads it.
        w->document()->setPicture(1, stale);
        m_savePaths << path(QStringLiteral("sel.png"));
        trigger("saveGridCanvasMenu");
        QCOMPARE(m_suggested, QStringList{QStringLiteral("Grid-Bühne2-45x36.png")});
        const QImage back = QImage(path(QStringLiteral("sel.png"))).convertToFormat(QImage::Format_ARGB32);
        const QImage fresh = w->document()->rowAt(1).picture.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(back.size(), QSize(45, 36));
        for (const QPoint p : {QPoint(1, 1), QPoint(25, 18), QPoint(44, 35)})
            QCOMPARE(back.pixel(p), fresh.pixel(p));
    }

    void gridWalkGoesOnAfterFailures()
    {
        editedDocument();
        // A tile width of 0 leaves nothing to draw. Such a grid is passed over with a warning in
        // the log, and no dialog is shown for it.
        w->document()->setCellText(1, ColTileX, QStringLiteral("0")); // renders nothing
        // Two paths are enough for three grids, because the second grid does not ask. The first
        // path fails for want of its folder, and the last grid must still be saved.
        m_savePaths << path(QStringLiteral("missing/g0.png")) << path(QStringLiteral("g2.png"));
        QTest::ignoreMessage(QtDebugMsg, "grid no. 0");
        QTest::ignoreMessage(QtDebugMsg, "grid no. 1");
        QTest::ignoreMessage(QtWarningMsg, "Grid 1 has no picture; not saved");
        QTest::ignoreMessage(QtDebugMsg, "grid no. 2");
        w->saveGrid();
        QCOMPARE(m_suggested.size(), 2);
        QCOMPARE(m_messages, QStringList{QStringLiteral("The file could not be created!")});
        QVERIFY(QFile::exists(path(QStringLiteral("g2.png"))));
    }

    // A load takes the selection away with the old rows: the grid buttons and
    // the hint then say so, as after a deselection.
    void loadsLeaveNoSelection_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("file");
        QTest::newRow("Open Grid List") << "menu" << "list.ty3";
        QTest::newRow("grid list handed over") << "handed" << "list.ty3";
        QTest::newRow("legacy grid file handed over") << "handed" << "old.ty2";
    }
    void loadsLeaveNoSelection()
    {
        QFETCH(QString, how);
        QFETCH(QString, file);
        editedDocument();
        // The list is written from the current document, so the .ty3 rows open a file with three
        // grids. The legacy file has two.
        m_savePaths << path(QStringLiteral("list.ty3"));
        w->SaveFileXml(false);
        QVERIFY(writeFile(path(QStringLiteral("old.ty2")),
                          "320,200,False,True,false,255,x,Old Show,2,1,TRUE\r\n"
                          "10,10,2,2,0,0,Left,Red,True,True,True,True,True,True,True,True\r\n"
                          "10,10,3,1,30,0,Right,Green,True,False,False,False,False,False,False\r\n"));

        // A row chosen with the mouse.
        QTableView *list = w->GridsList;
        // A real click at the middle of the cell goes through the same selection handling as one
        // by the user. Its position is relative to the viewport, not to the table with its
        // headers.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(w->document()->index(2, ColName)).center());
        QCOMPARE(w->selectedRow(), 2);
        // With a row selected the buttons act on that row, and their captions say so. These checks
        // make sure the selection was noticed, as the opposite is expected after the load.
        QCOMPARE(w->AddGrid->Caption(), QStringLiteral("Copy Grid.."));
        QCOMPARE(w->SaveAsGrid->Caption(), QStringLiteral("Save Grid As.."));
        QVERIFY(w->deselectLabel->isVisible());
        App()->newChanges = false;

        if (how == QStringLiteral("menu")) {
            m_openPaths << path(file);
            trigger("FileOpenXML");
        } else {
            // The event with which the system asks a running program to open a file. sendEvent
            // delivers it at once, so the load is over when the call returns and its result can be
            // checked.
            QFileOpenEvent handedOver(path(file));
            QCoreApplication::sendEvent(qApp, &handedOver);
        }
        QVERIFY(w->lastLoadOk);
        QCOMPARE(w->windowTitle(), QStringLiteral("Editor - ") + file);
        // Both are checked: the selection of the table and the row the window believes to be
        // selected. If they differed, a later command could act on a row that is no longer there.
        QVERIFY(!list->selectionModel()->hasSelection());
        QCOMPARE(w->selectedRow(), -1);
        QCOMPARE(w->AddGrid->Caption(), QStringLiteral("Add Grid.."));
        QCOMPARE(w->SaveAsGrid->Caption(), QStringLiteral("Save All Grids As.."));
        QVERIFY(!w->deselectLabel->isVisible());
        // Losing the selection with the old rows is no change of the new document.
        QVERIFY(!App()->newChanges);

        // The next click on a row is a selection like any other.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(w->document()->index(1, ColName)).center());
        QCOMPARE(w->selectedRow(), 1);
        QCOMPARE(w->PicIndex, 1);
        QCOMPARE(w->AddGrid->Caption(), QStringLiteral("Copy Grid.."));
        QVERIFY(w->deselectLabel->isVisible());
    }

    void cleanupTestCase()
    {
        // The handlers hold a pointer to this object, which main destroys before the application.
        // They must be gone by then, since a message or dialog during the shutdown would otherwise
        // use the dead object.
        Services::setMessageHandler({});
        Services::setOpenFileHandler({});
        Services::setSaveFileHandler({});
        setDataFolderOverride(QString());
    }
};

// The child of unreadableDefaultOfAnotherUser, run as another user: starts
// with the data folder given, chooses Save Default list with changes made,
// and prints every message and whether the changes are still unsaved.
static int saveDefaultAsAnotherUser(const QString &folder)
{
    // Set before anything else, so that the start looks for default.ty3 in the folder the parent
    // prepared.
    setDataFolderOverride(folder);
    // Prints each message on a line of its own, which the parent splits again, and answers at
    // once, because nobody could click in the child.
    Services::setMessageHandler([](const MessageRequest &r, QWidget *) {
        std::printf("%s\n", qPrintable(r.message));
        return MessageAnswer::Action;
    });
    App()->Event_Opening();
    // Set after the start, so that the mark is set whatever the start did to it. A save that went
    // through would clear it, and the missing "unsaved" line would then tell the parent.
    App()->newChanges = true;
    Window1::instance()->menuItem(QStringLiteral("FileSaveDefault"))->trigger();
    if (App()->newChanges)
        std::printf("unsaved\n");
    std::fflush(stdout);
    // The exit code only says that the child reached its end. Whether the save was refused is told
    // by the printed lines.
    return 0;
}

int main(int argc, char **argv)
{
    // The program's own application class is used, as the tests call App() and its events. It has
    // to exist before the window is made and is destroyed after the test object.
    TessalyApp app(argc, argv);
    // Looked up before the tests are started: the copy of this program run by
    // unreadableDefaultOfAnotherUser must do its one save and not run all tests again.
    const QString childFolder = qEnvironmentVariable("TESSALY_TEST_SAVE_DEFAULT_IN");
    if (!childFolder.isEmpty())
        return saveDefaultAsAnotherUser(childFolder);
    // One test tries to close the main window. Even if that went through, the application should
    // not quit while tests are still to come.
    app.setQuitOnLastWindowClosed(false);
    TestWindow1Files test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window1files.moc"
