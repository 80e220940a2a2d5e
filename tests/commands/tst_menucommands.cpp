// The menu command table and the commands, run through the menu items the
// user chooses.
#include "commands/about.h"
#include "commands/mainmenubar.h"
#include "commands/menucommands.h"
#include "commands/windowstack.h"
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/debugwindow.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/window1.h"

#include <QAction>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QMimeData>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "mainwindowfixture.h"

using namespace tessaly;

namespace {

// Runs the menu commands as a user does, by triggering a shared menu item or pressing its
// shortcut, and reads the result from the main window, its document, the clipboard or the windows
// on screen. MenuCommands ties names to commands: handler() looks one up and dispatch() runs one
// by its name. Handlers set on Services take the place of dialogs, counting the questions and
// giving the answer of the data row. The main window is shown once and used by all tests in turn,
// so several of them put back the scale, view or canvas they changed.
QAction *item(const char *name)
{
    return MainMenuBar::item(QString::fromLatin1(name));
}

int visibleAboutWindows()
{
    int n = 0;
    // Each widget adds 1 or 0. Hidden About windows do not count, so one that is closed but not
    // yet deleted is left out.
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<About *>(w) && w->isVisible();
    return n;
}

} // namespace

class TestMenuCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void tableHoldsTheBoundNames();
    void everyItemReachesItsCommand();
    void lookupIgnoresCase_data();
    void lookupIgnoresCase();
    void itemRunsItsCommandOnce();
    void viewCommands();
    void deSelect();
    void copy_data();
    void copy();
    void openAsksFirst_data();
    void openAsksFirst();
    void afterEffectsQuestion_data();
    void afterEffectsQuestion();
    void fullscreenWithoutOutputDoesNothing();
    void canvasTakesTheOutputScreenSize();
    void onlyWindowsCount();
    void aboutTwiceGivesOneWindow();
    void closeHidesItselfAtOneWindow();
    void frontmostIsTheLastActivated();
    void debugWindowSharesTheActivationHandler();

private:
    QTemporaryDir m_dir;
    Window1 *w = nullptr;
};

void TestMenuCommands::initTestCase()
{
    // If the folder or the window is not ready, QtTest runs none of the test functions, so they
    // can use the main window without a check for null.
    QVERIFY(m_dir.isValid());
    w = testing::showMainWindow(m_dir.path());
    QVERIFY(w);
    w->BuildGrid(0);
}

void TestMenuCommands::cleanup()
{
    // These handlers refer to variables of the test that set them. The flag is cleared so that a
    // leftover change cannot raise a question in the next test.
    Services::setMessageHandler({});
    Services::setOpenFileHandler({});
    App()->newChanges = false;
}

// The bar has 26 named items besides its menus and separators. Without Paste, Undo and the Export
// submenu 23 remain, one for each bound name.
void TestMenuCommands::tableHoldsTheBoundNames()
{
    const QStringList names = MenuCommands::boundNames();
    QCOMPARE(names.size(), 23);
    // The list is not in alphabetical order, where ViewZoomIn would come after FileSaveDefault.
    QCOMPARE(names.first(), QStringLiteral("AEexport"));
    QCOMPARE(names.last(), QStringLiteral("FileSaveDefault"));
    for (const QString &n : names)
        QVERIFY2(MenuCommands::handler(n), qPrintable(n));
    // Paste and Undo have no command; neither have menus and separators.
    for (const char *n : {"EditPaste", "EditUndo", "FileMenu", "FileExport", "UntitledSeparator"})
        QVERIFY2(!MenuCommands::handler(QString::fromLatin1(n)), n);
    // dispatch() reports whether the name has a command, not whether the command changed anything;
    // fullscreenWithoutOutputDoesNothing() shows the other case.
    QVERIFY(!MenuCommands::dispatch(QStringLiteral("EditPaste")));
}

void TestMenuCommands::everyItemReachesItsCommand()
{
    // Every item of the bar but Paste, Undo, the menus and separators finds a
    // command, and every command has its item.
    QStringList withCommand;
    for (const QString &n : MainMenuBar::itemNames()) {
        if (MenuCommands::handler(n))
            withCommand << n;
    }
    QCOMPARE(withCommand.size(), 23);
    // Bound as FileLEDtypeeditor, this item is reached only because the lookup ignores case.
    QVERIFY(withCommand.contains(QStringLiteral("FileLEDTypeEditor")));
}

void TestMenuCommands::lookupIgnoresCase_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("bound");
    QTest::newRow("item name of the LED Type Editor") << "FileLEDTypeEditor" << "FileLEDtypeeditor";
    QTest::newRow("all capitals") << "VIEWZOOMIN" << "ViewZoomIn";
    QTest::newRow("all small") << "aeexport" << "AEexport";
}

void TestMenuCommands::lookupIgnoresCase()
{
    QFETCH(QString, asked);
    QFETCH(QString, bound);
    // Checked first, because two names without a command would both give null and compare as
    // equal.
    QVERIFY(MenuCommands::handler(asked));
    QVERIFY(MenuCommands::handler(asked) == MenuCommands::handler(bound));
}

// A command connected twice would take the scale past 55 on the first trigger. The shortcut is
// tried as well, since it reaches the same item through the window.
void TestMenuCommands::itemRunsItsCommandOnce()
{
    w->mScale = 50;
    item("ViewZoomIn")->trigger();
    QCOMPARE(w->mScale, 55.0);
    item("ViewZoomOut")->trigger();
    QCOMPARE(w->mScale, 50.0);
    QTest::keyClick(w, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w->mScale, 55.0);
    w->mScale = 50;
}

void TestMenuCommands::viewCommands()
{
    // GorC is false in grid view and true in canvas view, and the caption of saveGridCanvasMenu
    // follows it.
    QVERIFY(!w->GorC);
    item("ViewCanvas")->trigger();
    QVERIFY(w->GorC);
    QCOMPARE(item("saveGridCanvasMenu")->text(), QStringLiteral("Save Canvas as..."));
    item("ViewCanvas")->trigger(); // shown already: nothing
    QVERIFY(w->GorC);
    // trigger() does nothing on a disabled action, so this also proves that Grid, disabled at the
    // start, was enabled by the change to canvas view.
    item("ViewGrid")->trigger();
    QVERIFY(!w->GorC);
    QCOMPARE(item("saveGridCanvasMenu")->text(), QStringLiteral("Save Grid as..."));
    item("View11")->trigger();
    // The scale is a percentage, so 1 : 1 is 100.
    QCOMPARE(w->mScale, 100.0);
}

void TestMenuCommands::deSelect()
{
    w->GridsList->selectRow(0);
    QVERIFY(w->GridsList->selectionModel()->hasSelection());
    QTest::keyClick(w, Qt::Key_D, Qt::ControlModifier);
    QVERIFY(!w->GridsList->selectionModel()->hasSelection());
    // The shown grid is remembered, because clearing an empty selection must not switch the
    // picture.
    const int shown = w->PicIndex;
    item("deSelect")->trigger(); // nothing selected: nothing changes
    QVERIFY(!w->GridsList->selectionModel()->hasSelection());
    QCOMPARE(w->PicIndex, shown);
}

void TestMenuCommands::copy_data()
{
    QTest::addColumn<bool>("canvasView");
    QTest::addColumn<int>("picIndex");
    QTest::addColumn<bool>("noPicture");
    QTest::addColumn<bool>("copies");
    QTest::newRow("canvas view: the canvas") << true << 0 << false << true;
    QTest::newRow("grid view: the shown grid") << false << 0 << false << true;
    // Index 7 points past the end of the list, as when the shown row has been removed; the command
    // must leave the clipboard alone.
    QTest::newRow("grid view: row gone") << false << 7 << false << false;
    QTest::newRow("grid view: no picture yet") << false << 0 << true << false;
    QTest::newRow("canvas view: no canvas") << true << 0 << true << false;
}

void TestMenuCommands::copy()
{
    QFETCH(bool, canvasView);
    QFETCH(int, picIndex);
    QFETCH(bool, noPicture);
    QFETCH(bool, copies);
    w->canvasGridSelect(canvasView ? 1 : 0);
    // Built anew for each row, since an earlier row may have emptied the picture or the canvas.
    w->BuildGrid(0);
    w->UpdateScreen(false);
    const QImage gridPicture = w->document()->rowAt(0).picture;
    QVERIFY(!gridPicture.isNull());
    // Taken before the picture is emptied below. A QImage shares its data until one side changes,
    // so this copy keeps the old contents.
    QImage expected = canvasView ? w->OutCanvas : gridPicture;
    if (noPicture) {
        if (canvasView)
            w->OutCanvas = QImage();
        else
            w->document()->setPicture(0, QImage());
    }
    const int keptIndex = w->PicIndex;
    w->PicIndex = picIndex;
    // A known text, by which the cases that copy nothing can tell that the clipboard was not even
    // cleared.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    item("EditCopy1")->trigger();

    const QImage got = QGuiApplication::clipboard()->image();
    if (copies) {
        QCOMPARE(got.size(), expected.size());
        // Two opposite corners and the centre stand for the whole picture. rgb() leaves
        // transparency out of the comparison.
        for (const QPoint p : {QPoint(0, 0), QPoint(expected.width() / 2, expected.height() / 2),
                               QPoint(expected.width() - 1, expected.height() - 1)})
            QCOMPARE(got.pixelColor(p).rgb(), expected.pixelColor(p).rgb());
    } else {
        QVERIFY(got.isNull());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }
    // Restores the index and rebuilds the grid's picture, which the row without a picture removed
    // from the document.
    w->PicIndex = keptIndex;
    w->BuildGrid(0);
    w->canvasGridSelect(0);
}

void TestMenuCommands::openAsksFirst_data()
{
    QTest::addColumn<bool>("changes");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("loadTried");
    QTest::addColumn<bool>("changesAfter");
    // Without unsaved changes the answer is never used: no question is asked and the load goes
    // ahead.
    QTest::newRow("no changes: no question") << false << int(MessageAnswer::Cancel) << 0 << true << false;
    QTest::newRow("Cancel: nothing") << true << int(MessageAnswer::Cancel) << 1 << false << true;
    // Nothing was read: the document keeps its unsaved changes.
    QTest::newRow("Don't Save, then no file") << true << int(MessageAnswer::Alternate) << 1 << true << true;
}

void TestMenuCommands::openAsksFirst()
{
    QFETCH(bool, changes);
    QFETCH(int, answer);
    QFETCH(int, asked);
    QFETCH(bool, loadTried);
    QFETCH(bool, changesAfter);
    int questions = 0;
    Services::setMessageHandler([&](const MessageRequest &r, QWidget *) {
        ++questions;
        // QCOMPARE leaves its function with a plain return, which a lambda that returns an answer
        // cannot contain. The inner lambda takes that return, and the outer one still answers.
        [&] { QCOMPARE(r.title, QStringLiteral("Un-saved Changes")); }();
        return MessageAnswer(answer);
    });
    Services::setOpenFileHandler([](QWidget *, const QString &, const QString &, const QString &) {
        return QString(); // the open dialog is cancelled
    });
    App()->newChanges = changes;
    // Set to true so that a change can be seen: a load that gets no file name turns it false,
    // while Cancel never reaches the load and leaves it true.
    w->lastLoadOk = true;
    QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(questions, asked);
    QCOMPARE(!w->lastLoadOk, loadTried);
    QCOMPARE(App()->newChanges, changesAfter);
    w->lastLoadOk = true;
}

// The second answer is no way out: "No" comes back as Cancel, yet the export goes on without the
// grids.
void TestMenuCommands::afterEffectsQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("withGrids");
    QTest::addColumn<QString>("logged");
    QTest::newRow("Yes") << int(MessageAnswer::Action) << true << "With grids True";
    QTest::newRow("No still exports") << int(MessageAnswer::Cancel) << false << "With grids False";
}

void TestMenuCommands::afterEffectsQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, withGrids);
    QFETCH(QString, logged);
    // Keeps a copy of the request, so its texts can be compared after the command has returned.
    MessageRequest asked;
    Services::setMessageHandler([&](const MessageRequest &r, QWidget *) {
        asked = r;
        return MessageAnswer(answer);
    });
    // The export itself asks where to write the script; cancelled, it writes nothing.
    QStringList scriptDialogs;
    Services::setSaveFileHandler([&](QWidget *, const QString &, const QString &name, const QString &) {
        scriptDialogs << name;
        return QString();
    });
    // Starts from the opposite value, so the last comparison passes only if the command has really
    // stored the answer.
    w->withGrids = !withGrids;
    DebugLog::instance().setEnabled(true);
    DebugLog::instance().clear();
    item("AEexport")->trigger();
    // The dialog appears for both answers, which shows that "No" does not stop the export.
    QCOMPARE(scriptDialogs.size(), 1);
    QVERIFY(scriptDialogs.first().endsWith(QStringLiteral(".jsx")));
    DebugLog::instance().setEnabled(false);
    QCOMPARE(asked.title, QStringLiteral("Save with Grids"));
    QCOMPARE(asked.message, QStringLiteral("Would you like to generate a script with the grids included?"));
    QCOMPARE(asked.explanation, QStringLiteral("Layers created in After Effects will contain the individual grids. "));
    QCOMPARE(asked.actionCaption, QStringLiteral("Yes"));
    QVERIFY(asked.cancelShown);
    QCOMPARE(asked.cancelCaption, QStringLiteral("No"));
    QVERIFY(asked.alternateCaption.isEmpty());
    QCOMPARE(w->withGrids, withGrids);
    QVERIFY(!DebugLog::instance().lines().isEmpty());
    // The line begins with text that is not compared; the row's message must follow " : " at its
    // end.
    QVERIFY(DebugLog::instance().lines().first().endsWith(QStringLiteral(" : ") + logged));
    // A debug window left open would upset closeHidesItselfAtOneWindow(), which expects an exact
    // number of windows.
    if (debugWindow::exists())
        debugWindow::instance()->close();
}

void TestMenuCommands::fullscreenWithoutOutputDoesNothing()
{
    const CanvasSettings before = w->document()->canvas();
    w->OutputIsOpen = false;
    // The name is bound, so dispatch() answers true although the command finds no open output and
    // changes neither canvas size nor flag.
    QVERIFY(MenuCommands::dispatch(QStringLiteral("FileFullscreenOutput")));
    QCOMPARE(w->document()->canvas().outH, before.outH);
    QCOMPARE(w->document()->canvas().outV, before.outV);
    QVERIFY(!App()->newChanges);
}

void TestMenuCommands::canvasTakesTheOutputScreenSize()
{
    // The screen's size in device pixels, whatever size the window has yet.
    QWidget output;
    output.resize(300, 200);
    output.show();
    QVERIFY(QTest::qWaitForWindowExposed(&output));
    QScreen *screen = output.screen();
    // A screen of 1920 by 1080 with a pixel ratio of 1.5, for example, gives 2880 by 1620. The
    // output window's own 300 by 200 must not show up in the result.
    const QSize expected = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    // Run with both values of the flag, because fitting the canvas must neither mark the document
    // as changed nor clear an existing mark.
    for (const bool changes : {false, true}) {
        CanvasSettings small = w->document()->canvas();
        small.outH = QStringLiteral("640");
        small.outV = QStringLiteral("480");
        // Back to a small canvas in each round, so that the second cannot pass on the size left by
        // the first.
        w->document()->setCanvas(small);
        App()->newChanges = changes;
        MenuCommands::matchCanvasToOutput(&output);
        QCOMPARE(w->document()->canvas().outH, QString::number(expected.width()));
        QCOMPARE(w->document()->canvas().outV, QString::number(expected.height()));
        // The new size has to reach the input field and the drawn canvas as well as the document.
        QCOMPARE(w->OutH->text(), QString::number(expected.width()));
        QCOMPARE(w->OutCanvas.size(), expected);
        QCOMPARE(App()->newChanges, changes);
    }
    CanvasSettings back = w->document()->canvas();
    back.outH = QStringLiteral("1920");
    back.outV = QStringLiteral("1080");
    w->document()->setCanvas(back);
}

void TestMenuCommands::onlyWindowsCount()
{
    // Counted from whatever is open already, so the test does not depend on the windows left by
    // earlier ones.
    const int base = WindowStack::windowCount();
    QMessageBox box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    menu.popup(QPoint(10, 10));
    QWidget hidden; // a window not shown, like the unused debug window
    QWidget tip(nullptr, Qt::ToolTip);
    tip.show();
    QCOMPARE(WindowStack::windowCount(), base);
    QVERIFY(!WindowStack::countsAsWindow(&box));
    QVERIFY(!WindowStack::countsAsWindow(&menu));
    QVERIFY(!WindowStack::countsAsWindow(&hidden));
    QWidget real;
    real.show();
    // An ordinary top-level widget counts as soon as it is shown. All of these are locals, so they
    // leave the count again when the function ends.
    QCOMPARE(WindowStack::windowCount(), base + 1);
}

void TestMenuCommands::aboutTwiceGivesOneWindow()
{
    item("FileAbout")->trigger();
    QVERIFY(About::exists());
    About *first = About::instance();
    item("FileAbout")->trigger();
    QCOMPARE(About::instance(), first);
    // Comparing pointers is not enough: a second window could be on screen without being the one
    // instance() returns.
    QCOMPARE(visibleAboutWindows(), 1);
    QCOMPARE(first->Label5->text(), QStringLiteral("v2.220-1728"));
    QVERIFY(item("FileClose")->isVisible());
    first->close();
    // A window with delete-on-close is destroyed later from the event loop, so the check is
    // repeated while events are processed.
    QTRY_VERIFY(!About::exists());
}

void TestMenuCommands::closeHidesItselfAtOneWindow()
{
    item("FileAbout")->trigger();
    // A QPointer turns null when its object is destroyed, which makes the end of the window
    // visible without touching a dead pointer.
    QPointer<About> about = About::instance();
    // frontmost() goes by activation, so the test has to wait until the window system has made
    // this window active.
    QVERIFY(QTest::qWaitForWindowActive(about));
    QVERIFY(item("FileClose")->isVisible());
    QCOMPARE(WindowStack::frontmost(), about.data());
    QCOMPARE(WindowStack::windowCount(), 2);
    // Ctrl+W in the About window reaches File > Close.
    QTest::keyClick(about, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(about.isNull());
    // Two windows, the main one and About, become one, and with it Close disappears. The main
    // window itself must stay open.
    QCOMPARE(WindowStack::windowCount(), 1);
    QVERIFY(!item("FileClose")->isVisible());
    QVERIFY(w->isVisible());
}

void TestMenuCommands::frontmostIsTheLastActivated()
{
    // With two windows besides the main one, Close closes the active one and
    // keeps itself while two windows remain.
    item("FileAbout")->trigger();
    QPointer<About> about = About::instance();
    QVERIFY(QTest::qWaitForWindowActive(about));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Other"));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCOMPARE(WindowStack::frontmost(), &other);
    QCOMPARE(WindowStack::windowCount(), 3);
    // Brings the older window back to the front. Close must now take About and not Other, although
    // Other was opened last.
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about));
    item("FileClose")->trigger();
    QTRY_VERIFY(about.isNull());
    QVERIFY(other.isVisible());
    // Of three windows two remain, which is enough to keep Close visible.
    QCOMPARE(WindowStack::windowCount(), 2);
    QVERIFY(item("FileClose")->isVisible());
}

void TestMenuCommands::debugWindowSharesTheActivationHandler()
{
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!item("FileClose")->isVisible());
    debugWindow *debug = debugWindow::instance();
    debug->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(debug));
    QVERIFY(item("FileClose")->isVisible());
    // The item must belong to the debug window too, or its shortcut would not work there.
    QVERIFY(debug->actions().contains(item("FileClose")));
    // The debug window is still open at this point, so here it is the activation of the main
    // window that hides Close, not the closing of another one.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!item("FileClose")->isVisible());
    debug->close();
}

int main(int argc, char **argv)
{
    // The commands act on App() and on widgets, so the program's application object comes before
    // the suite.
    TessalyApp app(argc, argv);
    TestMenuCommands test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_menucommands.moc"
