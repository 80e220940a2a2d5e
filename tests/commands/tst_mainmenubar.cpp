// The menu bar: its menus and items with captions, shortcuts, visibility
// and availability, items shared by every bar, and the commands that the
// main window already offers.
#include "commands/mainmenubar.h"
#include "core/datafolder.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

namespace {

// Compares the main window's menu bar with the expected names, captions, shortcuts and states,
// then triggers a few items to see their effect. The items are QAction objects shared by all bars
// and reached by object name, so a change made in one test is still there in the next and has to
// be undone. initTestCase() shows the main window once for the whole suite. The quit test is
// declared last and so runs last: it can leave that window hidden, and it shows it again at the
// start of each row.
QMenu *topMenu(QMenuBar *bar, const QString &name)
{
    for (QAction *a : bar->actions()) {
        // The object name is compared and not the caption, so CanvasMenu is found although it
        // reads "View". An action without a menu is passed over.
        if (a->menu() && a->objectName() == name)
            return a->menu();
    }
    return nullptr;
}

QStringList entryNames(QMenu *menu, bool visibleOnly)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        // isVisible() tells whether the entry would be shown, so the menu need not be open.
        // Separators and submenus are entries too and keep their place in the list.
        if (!visibleOnly || a->isVisible())
            out << a->objectName();
    }
    return out;
}

} // namespace

class TestMainMenuBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menus();
    void entriesInOrder();
    void items_data();
    void items();
    void windowFindsEveryItem();
    void barsShareTheirItems();
    void deSelectClearsTheSelection();
    void quitAsksFirst_data();
    void quitAsksFirst();

private:
    // Deleted with its contents when the suite object goes, so files written during the run do not
    // stay behind.
    QTemporaryDir m_dir;
    Window1 *w = nullptr;
};

void TestMainMenuBar::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The data folder and the overrides are set before the first Window1::instance(), so that the
    // window is made under them.
    setDataFolderOverride(m_dir.path());
    Services::setDarkModeOverride(false);
    Services::setAltKeyOverride(false);
    w = Window1::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void TestMainMenuBar::menus()
{
    QMenuBar *bar = w->menuBar();
    QVERIFY(qobject_cast<MainMenuBar *>(bar));
    QStringList names, texts;
    for (QAction *a : bar->actions()) {
        names << a->objectName();
        texts << a->text();
    }
    QCOMPARE(names, (QStringList{"FileMenu", "EditMenu", "CanvasMenu"}));
    QCOMPARE(texts, (QStringList{"&File", "&Edit", "View"}));
}

void TestMainMenuBar::entriesInOrder()
{
    QMenuBar *bar = w->menuBar();
    QMenu *file = topMenu(bar, "FileMenu");
    QMenu *edit = topMenu(bar, "EditMenu");
    QMenu *view = topMenu(bar, "CanvasMenu");
    QVERIFY(file && edit && view);
    QCOMPARE(entryNames(file, false),
             (QStringList{"FileAbout", "FilePreferences", "FileOpenXML", "FileSaveXML", "saveGridCanvasMenu",
                          "FileSaveDefault", "UntitledSeparator0", "FileLEDTypeEditor", "FileExport", "FileClose",
                          "FileQuit"}));
    // Export is an item with a submenu of its own, so these three do not appear among the entries
    // of File.
    QCOMPARE(entryNames(w->menuItem("FileExport")->menu(), false),
             (QStringList{"AEexport", "svgExportMenu", "ExportResolumeExport"}));
    QCOMPARE(entryNames(edit, false), (QStringList{"EditCopy1", "EditPaste", "EditUndo"}));
    QCOMPARE(entryNames(view, false),
             (QStringList{"ViewZoomIn", "ViewZoomOut", "ViewFitHeight", "ViewFitWidth", "View11", "deSelect",
                          "UntitledSeparator", "ViewGrid", "ViewCanvas", "FileOutput", "FileFullscreenOutput"}));
    // As built: ten in File (Close hidden), three in Edit, ten in View
    // (Fullscreen Output hidden).
    QCOMPARE(entryNames(file, true).size(), 10);
    QCOMPARE(entryNames(edit, true).size(), 3);
    QCOMPARE(entryNames(view, true).size(), 10);
    QVERIFY(w->menuItem("UntitledSeparator0")->isSeparator());
    QVERIFY(w->menuItem("UntitledSeparator")->isSeparator());
}

void TestMainMenuBar::items_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    // An item is expected to be visible and enabled unless its row says otherwise.
    auto row = [](const char *name, const char *text, const char *keys, bool visible = true, bool enabled = true) {
        QTest::newRow(name) << QString::fromUtf8(text) << QKeySequence(QString::fromLatin1(keys)) << visible
                            << enabled;
    };
    row("FileAbout", "About", "Ctrl+?");
    row("FilePreferences", "Preferences...", "Ctrl+,");
    row("FileOpenXML", "Open Grid List ...", "Ctrl+O");
    row("FileSaveXML", "Save Grid List ...", "Ctrl+S");
    row("saveGridCanvasMenu", "Save Grid as...", "Ctrl+Shift+S");
    row("FileSaveDefault", "Save Default list", "Ctrl+Alt+S");
    row("FileLEDTypeEditor", "LED Type Editor", "Ctrl+E");
    row("FileExport", "Export", "");
    row("AEexport", "After Effects Export", "");
    row("svgExportMenu", "svg Export (Millumin)", "");
    row("ExportResolumeExport", "Resolume Export", "");
    row("FileClose", "Close", "Ctrl+W", false);
    row("FileQuit", "E&xit", "");
    row("EditCopy1", "Copy", "Ctrl+C");
    row("EditPaste", "Paste", "Ctrl+V");
    row("EditUndo", "&Undo", "Ctrl+Z");
    row("ViewZoomIn", "Zoom In", "Ctrl+=");
    row("ViewZoomOut", "Zoom Out", "Ctrl+-");
    row("ViewFitHeight", "Fit Height", "Ctrl+3");
    row("ViewFitWidth", "Fit Width", "Ctrl+2");
    row("View11", "1 : 1", "Ctrl+1");
    row("deSelect", "De-Select", "Ctrl+D");
    // The window starts in grid view, so the item that leads there is disabled while its
    // counterpart Canvas can be chosen.
    row("ViewGrid", "Grid", "Ctrl+Alt+G", true, false);
    row("ViewCanvas", "Canvas", "Ctrl+Alt+C");
    row("FileOutput", "Live Output", "Ctrl+L");
    row("FileFullscreenOutput", "Fullscreen Output", "Ctrl+F", false);
}

void TestMainMenuBar::items()
{
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QAction *a = w->menuItem(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(a->shortcut(), shortcut);
    QCOMPARE(a->isVisible(), visible);
    // Qt reports a hidden action as disabled: look at it while shown.
    a->setVisible(true);
    QCOMPARE(a->isEnabled(), enabled);
    // Put back because the item is shared: barsShareTheirItems() starts by checking that Close is
    // hidden.
    a->setVisible(visible);
}

void TestMainMenuBar::windowFindsEveryItem()
{
    // The window's accessors and the global ones reach the same entries.
    for (const QString &name : MainMenuBar::itemNames())
        QCOMPARE(w->menuItem(name), MainMenuBar::item(name));
    QCOMPARE(w->FileClose(), MainMenuBar::FileClose());
    QCOMPARE(w->ViewGrid(), MainMenuBar::item("ViewGrid"));
    QCOMPARE(w->ViewCanvas(), MainMenuBar::item("ViewCanvas"));
    QCOMPARE(w->saveGridCanvasMenu(), MainMenuBar::item("saveGridCanvasMenu"));
    // menuItem() finds the top-level menus by name as well as their entries.
    QCOMPARE(w->menuItem("CanvasMenu")->text(), QStringLiteral("View"));
    QVERIFY(w->menuItem("NoSuchItem") == nullptr);
    // A name has to match as a whole; EditCopy is merely the beginning of EditCopy1 and finds
    // nothing.
    QVERIFY(MainMenuBar::item("EditCopy") == nullptr);
}

void TestMainMenuBar::barsShareTheirItems()
{
    // The second bar takes up the same action objects. It is destroyed at the end of this
    // function, while the items live on for the tests that follow.
    MainMenuBar second;
    QMenu *view = topMenu(&second, "CanvasMenu");
    QVERIFY(view);
    QCOMPARE(view->actions().size(), 11);
    // Showing Close in one bar shows it in every bar.
    QVERIFY(!MainMenuBar::FileClose()->isVisible());
    MainMenuBar::FileClose()->setVisible(true);
    QVERIFY(w->FileClose()->isVisible());
    QVERIFY(topMenu(&second, "FileMenu")->actions().contains(w->FileClose()));
    MainMenuBar::FileClose()->setVisible(false);
}

void TestMainMenuBar::deSelectClearsTheSelection()
{
    w->GridsList->selectRow(0);
    // Makes sure that there was a selection to clear; with an empty list the last check would pass
    // without proving anything.
    QVERIFY(w->GridsList->selectionModel()->hasSelection());
    w->menuItem("deSelect")->trigger();
    QVERIFY(!w->GridsList->selectionModel()->hasSelection());
}

// The answer travels as an int and is turned back into a MessageAnswer by the handler.
void TestMainMenuBar::quitAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("quits");
    QTest::newRow("Cancel") << int(MessageAnswer::Cancel) << false;
    QTest::newRow("Don't Save") << int(MessageAnswer::Alternate) << true;
}

void TestMainMenuBar::quitAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, quits);
    // The row before may have closed the window, and only a window that is visible now can show
    // that quitting closed it.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    int asked = 0;
    Services::setMessageHandler([&](const MessageRequest &, QWidget *) {
        ++asked;
        return MessageAnswer(answer);
    });
    App()->newChanges = true;
    w->menuItem("FileQuit")->trigger();
    QCOMPARE(asked, 1); // asked once: the window's own close finds nothing unsaved
    // Cancel leaves the window open and the changes unsaved. Don't Save hides the window and
    // clears the flag, which is why closing it raises no second question.
    QCOMPARE(w->isVisible(), !quits);
    QCOMPARE(App()->newChanges, !quits);
    App()->newChanges = false;
    // The handler refers to local variables, so it is removed before they go out of scope.
    Services::setMessageHandler({});
}

int main(int argc, char **argv)
{
    // Made before the suite, since the main window and App() need the program's application
    // object.
    TessalyApp app(argc, argv);
    TestMainMenuBar test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainmenubar.moc"
