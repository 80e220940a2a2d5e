// The grid list editor in the main window, driven through its widgets: cell
// editing with its messages and keys, selection, grid operations, the
// pop-ups and the context menu, the canvas settings handlers, cell painting
// and the Alt wheel offset edit.
#include "canvas/canvasview.h"
#include "canvas/editorcanvas.h"
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/formcontrols.h"
#include "document/window1.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tessaly;

namespace {
// Sends made-up mouse, key and wheel events to the grid list of the main window, then compares the
// document, the messages, the log and the recorded canvas calls. initTestCase() opens the one
// window that the tests share and puts handlers in place of message boxes and menus, which record
// what would be shown and answer at once. init() puts the rows, settings and overrides back before
// each case. Helpers turn rows and columns into events and find the open cell editor. A test that
// puts in its own message handler must call initTestCase() again before it ends.
GridRow grid(const QString &tileX, const QString &tileY, const QString &cols, const QString &rows,
             const QString &name, const QString &ox = QStringLiteral("0"), const QString &oy = QStringLiteral("0"))
{
    GridRow g;
    // The position in this list is the column number: cell() and the Col constants index it
    // directly.
    g.text = {tileX, tileY, cols, rows, ox, oy, name};
    g.background = QStringLiteral("25% Colour");
    g.type = QStringLiteral("P1");
    g.typeText = g.type;
    // The check columns up to ColCB start ticked and the later ones unticked. The tests count on
    // it: ColCircle is on and ColStats is off at first.
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        g.setCheck(c, c <= ColCB);
    return g;
}

// xSize and ySize are the tile width and height that choosing the type writes into a row's first
// two cells.
ledType type(const QString &pn, int x, int y)
{
    ledType t;
    t.mfr = QStringLiteral("Maker");
    t.pn = pn;
    t.xSize = x;
    t.ySize = y;
    return t;
}
} // namespace

// The test object. It owns neither the window nor its canvas view; it only keeps pointers to them
// from initTestCase() on.
class TestGridListEditor : public QObject
{
    Q_OBJECT
private:
    Window1 *w = nullptr;
    CanvasView *cv = nullptr;
    QTemporaryDir m_dir;
    QStringList messages;      // every message shown, in order
    // Filled only while watched names a valid row, so it matches messages entry for entry only if
    // watched was set before the first message.
    QStringList cellAtMessage; // the edited cell's text while each was shown
    // x is the row and y the column; a negative x switches the recording off.
    QPoint watched{-1, -1};    // the cell to record at each message
    // Used for messages with the caution icon; others are answered with Action.
    MessageAnswer cautionAnswer = MessageAnswer::Action;
    // Picks the entry in an opened menu. When it is empty or returns null, the menu counts as
    // dismissed.
    std::function<QAction *(QMenu *)> menuChoice;
    QStringList menuItems; // "text" or "text *" (checked) of the last menu

    GridDocument *doc() const { return w->document(); }
    QString cell(int r, int c) const { return doc()->rowAt(r).text[size_t(c)]; }
    QTableView *list() const { return w->GridsList; }
    // In viewport coordinates, which is why the mouse events go to the viewport and not to the
    // list itself.
    QPoint cellCentre(int r, int c) const { return list()->visualRect(doc()->index(r, c)).center(); }
    // Where a check box cell's box is drawn.
    QPoint checkCentre(int r, int c) const
    {
        // The style decides where the box sits inside the cell, so it is asked with the same cell
        // rectangle. Without HasCheckIndicator it would report no room for a box.
        QStyleOptionViewItem opt;
        opt.initFrom(list()->viewport());
        opt.rect = list()->visualRect(doc()->index(r, c));
        opt.features = QStyleOptionViewItem::HasCheckIndicator;
        return list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list()).center();
    }

    void setRows(const QList<GridRow> &rows)
    {
        // The resets at the end have to come after the changes to the list: clearing a selection,
        // for one, sets newChanges by itself.
        list()->clearSelection();
        doc()->removeAllRows();
        for (const GridRow &g : rows)
            doc()->appendRow(g);
        // Renders each row's picture, so that a test can tell a later rendering by a new cache
        // key.
        for (int i = 0; i < rows.size(); ++i)
            w->BuildGrid(i);
        w->prevListIndex = -1;
        w->cellaction = false;
        w->row = 0;
        w->column = 0;
        App()->newChanges = false;
        messages.clear();
        cellAtMessage.clear();
        DebugLog::instance().clear();
    }
    QStringList logLines() const
    {
        // Drops the part before the first separator of each line. Prepending turns the order of
        // lines() round.
        QStringList out;
        for (const QString &l : DebugLog::instance().lines())
            out.prepend(l.section(QStringLiteral(" : "), 1));
        return out;
    }
    void record()
    {
        // Old calls are dropped, so what is compared later began after this point. init() switches
        // the recording off again.
        cv->calls.clear();
        cv->recording = true;
    }
    QLineEdit *editor() const
    {
        // Qt hides a closed cell editor and deletes it later, so it can still be found as a child;
        // only a visible one counts as open.
        for (QLineEdit *e : list()->viewport()->findChildren<QLineEdit *>()) {
            if (e->isVisible())
                return e;
        }
        return nullptr;
    }
    // Opens the editor on a cell with a double click and types text.
    QLineEdit *typeInto(int r, int c, const QString &text)
    {
        // The click makes the cell current and the double click opens its editor. Null comes back
        // when no editor opened, which the callers check.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(r, c));
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(r, c));
        QLineEdit *e = editor();
        if (!e)
            return nullptr;
        // Typing then replaces the old text. With an empty text nothing is typed, and the editor
        // stays as it opened.
        e->selectAll();
        QTest::keyClicks(e, text);
        return e;
    }
    void wheel(int r, int c, int angleY)
    {
        const QPoint p = cellCentre(r, c);
        // The angle is 120 for one notch. The event carries no modifiers: Alt and Shift reach the
        // window through the overrides in Services.
        QWheelEvent event(QPointF(p), list()->viewport()->mapToGlobal(QPointF(p)), QPoint(), QPoint(0, angleY),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list()->viewport(), &event);
    }
    void contextMenuAt(QPoint p)
    {
        // The point is in viewport coordinates and may lie below the last row.
        QContextMenuEvent event(QContextMenuEvent::Mouse, p, list()->viewport()->mapToGlobal(p));
        QApplication::sendEvent(list()->viewport(), &event);
    }
    static QAction *find(QMenu *menu, const QString &text)
    {
        // Goes through the entries in order and into each submenu before comparing the entry's own
        // text. The first match wins, so a command hides an LED type of the same name in a later
        // submenu.
        for (QAction *a : menu->actions()) {
            if (a->menu()) {
                if (QAction *inner = find(a->menu(), text))
                    return inner;
            }
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

private slots:
    void initTestCase();
    // Runs before each data row as well, not just once for each test function, so a row never
    // starts with what the previous one typed.
    void init();

    void acceptedEditRendersAndRefreshes();
    void tooBigWithRealMessageBoxCommitsOnce();
    void fractionsAccepted_data();
    void fractionsAccepted();
    void editFaultsRecordCellText_data();
    void editFaultsRecordCellText();
    void tooBigRestoresTextAfterReturnMoved();
    void tooSmallStopsAndNextRefreshRenders();
    void tileSizeEditKeepsTheTypeWhileTheSizeStays_data();
    void tileSizeEditKeepsTheTypeWhileTheSizeStays();
    void statsWarning_data();
    void statsWarning();
    void checkBoxToggleEndsAnEdit();
    void keyMoves_data();
    void keyMoves();
    void backspaceDeletes();
    void selection();
    void completionAfterEditUsesTheCache();
    void copyGrid_data();
    void copyGrid();
    void createGridOnEmptyList();
    void deleteGrids_data();
    void deleteGrids();
    void centring_data();
    void centring();
    void backgroundPopUp();
    void typePopUp();
    void popUpReleaseBelowRows();
    void contextMenu_data();
    void contextMenu();
    void contextTypeActsOnRowOpenedOn();
    void contextTypeNamedLikeACommand();
    void contextWithoutTypes();
    void ledTypeTooBigChangesNothing();
    void canvasHandlers_data();
    void canvasHandlers();
    void sizeFields_data();
    void sizeFields();
    void sizeFieldLeftByMouse();
    void colourDialog_data();
    void colourDialog();
    void logoCentring_data();
    void logoCentring();
    void stripes_data();
    void stripes();
    void outlines_data();
    void outlines();
    void altWheel_data();
    void altWheel();
    void pointerTracking();
    void scrollBarWheel();
};

// Runs once at the start and again from tests that replaced the message handler, so each step here
// must bear being repeated.
void TestGridListEditor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the preferences are initialised and the window opens, so that the test's own
    // folder is already in force for both.
    setDataFolderOverride(m_dir.path());
    PreferencesModule::Initialize(QStringLiteral("tst_gridlisteditor"));
    DebugLog::instance().setEnabled(true);
    // Fixes the keys and the look, so the results do not depend on the keyboard or on the
    // desktop's settings.
    Services::setAltKeyOverride(false);
    Services::setShiftKeyOverride(false);
    Services::setDarkModeOverride(false);
    Services::setMessageHandler([this](const MessageRequest &r, QWidget *) {
        messages << r.message;
        // The row is checked again because the watched one may have been removed by the time a
        // message comes.
        if (watched.x() >= 0 && doc()->isValidRow(watched.x()))
            cellAtMessage << cell(watched.x(), watched.y());
        return r.icon == MessageRequest::Icon::Caution ? cautionAnswer : MessageAnswer::Action;
    });
    // Takes the place of showing the menu: it notes the top-level entries in order, with a mark
    // for checked ones and one for submenus, and returns the chosen entry at once.
    Services::setMenuHandler([this](QMenu *menu, const QPoint &) -> QAction * {
        menuItems.clear();
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                menuItems << "-";
            else
                menuItems << a->text() + (a->isChecked() ? " *" : "") + (a->menu() ? " >" : "");
        }
        return menuChoice ? menuChoice(menu) : nullptr;
    });
    App()->types = {type("P1", 84, 168), type("P2", 100, 50)};
    w = Window1::instance();
    cv = w->canvasView();
    w->Event_Opening();
    w->show();
    // The cell rectangles used for clicking need a window that has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The Alt key poll would change listState whenever it ticks between two
    // steps of a test; here it ticks only when a test calls poll().
    w->optionTimer1->stop();
}

void TestGridListEditor::init()
{
    // Lets events left over from the last test run before the state is reset, so that they cannot
    // change it afterwards.
    QCoreApplication::processEvents();
    // Set again because several tests put in a type list of their own.
    App()->types = {type("P1", 84, 168), type("P2", 100, 50)};
    w->GorC = false;
    w->listState = QStringLiteral("normal");
    cv->recording = false;
    watched = QPoint(-1, -1);
    cautionAnswer = MessageAnswer::Action;
    menuChoice = nullptr;
    menuItems.clear();
    Services::setAltKeyOverride(false);
    Services::setShiftKeyOverride(false);
    Services::setDarkModeOverride(false);
    Services::setColourHandler(nullptr);
    PreferencesModule::Preferences()->Set(QStringLiteral("gridStats"), false);
    CanvasSettings c;
    doc()->setCanvas(c);
    // Comes last because it also clears newChanges, the messages and the log, which the lines
    // before may have touched. The second grid starts at 15 x 84 = 1260, right beside the first,
    // and the third at 4 x 168 = 672, right below it.
    setRows({grid("84", "168", "15", "4", "Screen One"), grid("84", "168", "15", "4", "Screen Two", "1260"),
             grid("84", "168", "15", "4", "Screen Three", "0", "672")});
}

void TestGridListEditor::acceptedEditRendersAndRefreshes()
{
    // GorC true means the canvas is shown, false a single grid.
    w->GorC = true;
    QLineEdit *e = typeInto(1, ColTileX, "4*30");
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_Escape); // no commit: nothing happens
    // A full refresh before recording gets outstanding rendering done, so that the calls noted
    // later belong to the edit alone.
    w->UpdateScreen(true);
    record();
    QCOMPARE(cell(1, ColTileX), QStringLiteral("84"));
    e = typeInto(1, ColTileX, "4*30");
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(cell(1, ColTileX), QStringLiteral("120"));
    // Another tile width no longer fits the LED type, so the type is dropped and its cell shows
    // dashes.
    QCOMPARE(doc()->rowAt(1).typeShown(), QStringLiteral("---"));
    QCOMPARE(doc()->rowAt(1).picture.width(), 120 * 15);
    // One compose and one repaint: the edit refreshes the canvas once, without a second rendering
    // of the rows.
    QCOMPARE(cv->calls, (QStringList{"compose", "repaint editor"})); // BuildGrid itself is not a refresh call
    QVERIFY(w->cellaction);
    QVERIFY(App()->newChanges);
    QVERIFY(logLines().contains("cell action change"));
    QVERIFY(messages.isEmpty());
    // Tab went on to the next cell: its editor is open.
    QVERIFY(editor());
    QCOMPARE(list()->currentIndex(), doc()->index(1, ColTileY));
    // Left open, the editor would still be there when the next test looks for one.
    QTest::keyClick(editor(), Qt::Key_Escape);
}

void TestGridListEditor::tooBigWithRealMessageBoxCommitsOnce()
{
    // With an empty handler the real message box appears. That box takes the focus from the list,
    // which the recording handler never does, and so could set off a second commit.
    Services::MessageHandler none;
    Services::setMessageHandler(none);
    // With one column the typed 16001 is also the full width, one over the limit.
    doc()->setCellText(2, ColCols, QStringLiteral("1"));
    QStringList boxes;
    bool editorOpenDuringBox = false;
    QTimer closer;
    // keyClick() below does not return until the box is closed, so a timer has to close it; it
    // fires inside the box's own event loop.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            // Looked at while the box is up, and kept true once seen, since the timer may fire
            // more than once.
            editorOpenDuringBox = editorOpenDuringBox || editor();
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->buttons().first()->click();
        }
    });
    closer.start(20);
    QLineEdit *e = typeInto(2, ColTileX, "16001");
    QVERIFY(e);
    // Opening the editor and typing are left out of the count, so the log holds only what the
    // commit writes.
    DebugLog::instance().clear();
    QTest::keyClick(e, Qt::Key_Return); // the last row: the editor closes
    closer.stop();
    QCoreApplication::processEvents();
    QCOMPARE(boxes, QStringList{"Too Big!"});
    QVERIFY(!editorOpenDuringBox); // the action runs after the editor has closed
    // Exactly one end of edit, although the key, the closing editor and the change of focus could
    // each have caused one.
    QCOMPARE(logLines().count("cell action change"), 1);
    QCOMPARE(cell(2, ColTileX), QStringLiteral("84"));
    QVERIFY(!editor());
    initTestCase(); // the recording handlers again
}

void TestGridListEditor::fractionsAccepted_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("final");
    QTest::addColumn<QSize>("picture"); // row 0: 84 x 168 tiles, 15 by 4
    // The picture follows the fraction: 168 x 2.5 = 420 high, and 84 x 15.5 = 1302 wide in the
    // half column case. A tile of 84.5+0.5 = 85 gives 85 x 15 = 1275.
    QTest::newRow("half row") << int(ColRows) << "2.5" << "2.5" << QSize(1260, 420);
    QTest::newRow("half row alone") << int(ColRows) << "0.5" << "0.5" << QSize(1260, 84);
    QTest::newRow("half column as a quotient") << int(ColCols) << "31/2" << "15.5" << QSize(1302, 672);
    QTest::newRow("halves of a tile add up") << int(ColTileX) << "84.5+0.5" << "85" << QSize(1275, 672);
}

void TestGridListEditor::fractionsAccepted()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QLineEdit *e = typeInto(0, column, typed);
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(messages, QStringList());
    // QTEST compares with the named data column directly, so final and picture need no QFETCH.
    QTEST(cell(0, column), "final");
    QTEST(doc()->rowAt(0).picture.size(), "picture");
    // Return in row 0 has opened the editor one row down; it is closed without a commit.
    if (editor())
        QTest::keyClick(editor(), Qt::Key_Escape);
}

void TestGridListEditor::editFaultsRecordCellText_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("meanwhile");
    QTest::addColumn<QString>("final");
    // The same order as in the cell rules, now seen through the real list: tileX already holds 1
    // when the message appears, while tileY still holds the typed 0.
    QTest::newRow("tileX 0") << 0 << "0" << QStringList{"Too Small"} << QStringList{"1"} << "1";
    QTest::newRow("tileY 0") << 1 << "0" << QStringList{"Too Small"} << QStringList{"0"} << "1";
    QTest::newRow("rows 2.3") << 3 << "2.3" << QStringList{"Whole tiles, or half tiles only."} << QStringList{"2.3"}
                              << "2";
    // After the first message the cell is emptied, and the second one is shown over the empty
    // cell.
    QTest::newRow("tileY bad text") << 1 << "x" << QStringList{"Undefined identifier.", "Too Small"}
                                    << QStringList{"x", ""} << "1";
    QTest::newRow("OffsetX bad text") << 4 << "(1" << QStringList{"Too few parentheses."} << QStringList{"(1"} << "0";
    // The quotient is about 190.49 columns, which at 84 each make 16001. The value counts for the
    // limit, and the 15 from before is restored.
    QTest::newRow("16001 wide") << 2 << "16001/84" << QStringList{"Too Big!"} << QStringList{"15"} << "15";
}

void TestGridListEditor::editFaultsRecordCellText()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    // Set before the edit, so that the handler notes the cell for the very first message.
    watched = QPoint(0, column);
    QLineEdit *e = typeInto(0, column, typed);
    QVERIFY(e);
    QTest::keyClick(e, Qt::Key_Escape == 0 ? Qt::Key_Tab : Qt::Key_Return);
    QTEST(messages, "shown");
    QTEST(cellAtMessage, "meanwhile");
    QTEST(cell(0, column), "final");
    // A corrected or refused edit marks the document as changed too.
    QVERIFY(App()->newChanges);
    if (editor())
        QTest::keyClick(editor(), Qt::Key_Escape);
}

void TestGridListEditor::tooBigRestoresTextAfterReturnMoved()
{
    // A half is used so that the restored text differs from row 0's and from a rounded value.
    doc()->setCellText(1, ColRows, QStringLiteral("4.5"));
    QLineEdit *e = typeInto(0, ColRows, "5");
    QTest::keyClick(e, Qt::Key_Return); // accepted; the editor moves to row 1
    QCOMPARE(cell(0, ColRows), QStringLiteral("5"));
    // This editor was opened by Return and not by a click, so its opening text must have been kept
    // at that moment for Too Big to restore it.
    e = editor();
    QVERIFY(e);
    QCOMPARE(list()->currentIndex(), doc()->index(1, ColRows));
    e->selectAll();
    // 500 x 168 = 84000, far over the limit.
    QTest::keyClicks(e, "500");
    QTest::keyClick(e, Qt::Key_Tab); // Tab in rows moves on to OffsetX
    QCOMPARE(messages, QStringList{"Too Big!"});
    // The text comes back as it stood in this row, not as in the row edited before.
    QCOMPARE(cell(1, ColRows), QStringLiteral("4.5"));
    QTest::keyClick(editor(), Qt::Key_Escape);
}

void TestGridListEditor::tooSmallStopsAndNextRefreshRenders()
{
    w->GorC = true;
    w->UpdateScreen(true);
    // A cache key changes whenever the image is replaced or painted on, so an equal key later
    // means that nothing was rendered.
    const qint64 before = doc()->rowAt(0).picture.cacheKey();
    QLineEdit *e = typeInto(0, ColTileY, "0.2");
    record();
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(messages, QStringList{"Too Small"});
    // The corrected 1 is in the cell while the picture still shows the old height; the next full
    // refresh has to bring them together.
    QCOMPARE(cell(0, ColTileY), QStringLiteral("1"));
    QCOMPARE(doc()->rowAt(0).type, QStringLiteral("P1")); // Type kept
    QCOMPARE(doc()->rowAt(0).picture.cacheKey(), before);  // nothing rendered
    QVERIFY(!cv->calls.contains("compose"));
    QVERIFY(App()->newChanges);
    if (editor())
        QTest::keyClick(editor(), Qt::Key_Escape);
    cv->calls.clear();
    w->UpdateScreen(true);
    QVERIFY(cv->calls.contains("render 0"));
    // 4 rows of a tile height of 1 make 4 pixels.
    QCOMPARE(doc()->rowAt(0).picture.height(), 4);
}

void TestGridListEditor::tileSizeEditKeepsTheTypeWhileTheSizeStays_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed"); // empty: the editor is left as it opened
    QTest::addColumn<bool>("leftByClick"); // otherwise Return
    QTest::addColumn<QString>("final");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("rendered");
    // Leaving a cell without typing is still the end of an edit: it renders and marks a change,
    // but keeps the type.
    QTest::newRow("tileX opened and left by a click") << int(ColTileX) << "" << true << "84" << "P1" << QStringList()
                                                      << true;
    QTest::newRow("tileY opened, Return") << int(ColTileY) << "" << false << "168" << "P1" << QStringList() << true;
    // The result is compared and not the writing: 4*21 is 84 again, so the type stays.
    QTest::newRow("tileX 4*21 where 84 stood") << int(ColTileX) << "4*21" << false << "84" << "P1" << QStringList()
                                               << true;
    QTest::newRow("tileY 2*84, left by a click") << int(ColTileY) << "2*84" << true << "168" << "P1"
                                                 << QStringList() << true;
    QTest::newRow("tileX changed") << int(ColTileX) << "85" << false << "85" << "" << QStringList() << true;
    QTest::newRow("tileY changed by a click") << int(ColTileY) << "100" << true << "100" << "" << QStringList() << true;
    // 16001 wide tiles are refused: the old size and the type stay, and no picture is made.
    QTest::newRow("tileX refused") << int(ColTileX) << "16001" << false << "84" << "P1" << QStringList{"Too Big!"}
                                   << false;
}

// The LED type goes only when the edit gives the tile another size; the rest
// of the edit's ending is the same whatever the size.
void TestGridListEditor::tileSizeEditKeepsTheTypeWhileTheSizeStays()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(bool, leftByClick);
    QFETCH(bool, rendered);
    // A click into another cell takes the focus from the editor only in the
    // active window.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    const qint64 before = doc()->rowAt(0).picture.cacheKey();
    QLineEdit *e = typeInto(0, column, typed);
    QVERIFY(e);
    // Makes sure that an empty typed text really left the opened text in the editor.
    QCOMPARE(e->text(), typed.isEmpty() ? cell(0, column) : typed);
    DebugLog::instance().clear();
    if (leftByClick)
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(2, ColName));
    else
        QTest::keyClick(e, Qt::Key_Return);
    // Waits with a timeout, because the commit after a click follows from the change of focus and
    // need not be finished when mouseClick() returns.
    QTRY_VERIFY(logLines().contains("cell action change"));
    QTEST(cell(0, column), "final");
    QTEST(doc()->rowAt(0).type, "type");
    QTEST(messages, "shown");
    QVERIFY(App()->newChanges);
    // Neither the click nor Return may end the same edit twice.
    QCOMPARE(logLines().count("cell action change"), 1);
    QCOMPARE(doc()->rowAt(0).picture.cacheKey() != before, rendered);
    if (editor())
        QTest::keyClick(editor(), Qt::Key_Escape);
}

void TestGridListEditor::statsWarning_data()
{
    QTest::addColumn<bool>("warningOff");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("ticked");
    // Only the Action answer keeps the tick; the other two take it off again.
    QTest::newRow("understood") << false << int(MessageAnswer::Action) << true << true;
    QTest::newRow("huh") << false << int(MessageAnswer::Alternate) << true << false;
    QTest::newRow("closed otherwise") << false << int(MessageAnswer::Cancel) << true << false;
    // With the preference set the question is not asked, so the Alternate answer prepared here has
    // no effect and the tick stays.
    QTest::newRow("warning off") << true << int(MessageAnswer::Alternate) << false << true;
}

void TestGridListEditor::statsWarning()
{
    QFETCH(bool, warningOff);
    QFETCH(int, answer);
    PreferencesModule::Preferences()->Set(QStringLiteral("gridStats"), warningOff);
    cautionAnswer = MessageAnswer(answer);
    MessageRequest seen;
    Services::setMessageHandler([&](const MessageRequest &r, QWidget *parent) {
        seen = r;
        messages << r.message;
        // Given a parent this answers Cancel, and the first row would lose its tick. It passes
        // only when the request comes without one.
        return parent ? MessageAnswer::Cancel : cautionAnswer; // no parent: application-modal
    });
    const qint64 before = doc()->rowAt(0).picture.cacheKey();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, checkCentre(0, ColStats));
    QTEST(!messages.isEmpty(), "asked");
    QTEST(doc()->rowAt(0).check(ColStats), "ticked");
    QVERIFY(doc()->rowAt(0).picture.cacheKey() != before); // rendered in every case
    if (!messages.isEmpty()) {
        QCOMPARE(seen.icon, MessageRequest::Icon::Caution);
        QCOMPARE(seen.actionCaption, QStringLiteral("I Understand"));
        QCOMPARE(seen.alternateCaption, QStringLiteral("Huh?"));
        // Escape or closing the box thus counts as not understood, and no separate Cancel button
        // is offered.
        QVERIFY(seen.alternateIsCancel);
        QVERIFY(!seen.cancelShown);
        QCOMPARE(seen.message, QStringLiteral("Do you understand the calculated weight displayed is only the tiles?"));
    }
    // Unticking never asks.
    if (doc()->rowAt(0).check(ColStats)) {
        // Cleared so that the next click is judged alone. It applies only to the rows where the
        // tick stayed.
        messages.clear();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, checkCentre(0, ColStats));
        QVERIFY(messages.isEmpty());
        QVERIFY(!doc()->rowAt(0).check(ColStats));
    }
    // The handler above refers to local variables of this function and must be replaced before
    // they are gone.
    initTestCase();
}

void TestGridListEditor::checkBoxToggleEndsAnEdit()
{
    const qint64 before = doc()->rowAt(1).picture.cacheKey();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, checkCentre(1, ColCircle));
    QVERIFY(!doc()->rowAt(1).check(ColCircle));
    QVERIFY(App()->newChanges);
    // The click on the box ends one edit, though no text editor was open.
    QCOMPARE(logLines().count("cell action change"), 1);
    QVERIFY(doc()->rowAt(1).picture.cacheKey() != before);
    // A programmatic change is no edit.
    DebugLog::instance().clear();
    // Set through the document and not by the user: the log stays empty.
    doc()->setCheck(1, ColCircle, true);
    QCOMPARE(logLines().count("cell action change"), 0);
}

void TestGridListEditor::keyMoves_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("toRow"); // -1: the editor closed
    QTest::addColumn<int>("toColumn");
    // Tab goes from column to column as far as Name, column 6, and closes the editor there.
    QTest::newRow("Tab in OffsetY reaches Name") << 0 << 5 << int(Qt::Key_Tab) << false << 0 << 6;
    QTest::newRow("Tab in tileX") << 1 << 0 << int(Qt::Key_Tab) << false << 1 << 1;
    QTest::newRow("Tab in Name closes") << 0 << 6 << int(Qt::Key_Tab) << false << -1 << -1;
    QTest::newRow("Shift+Tab in OffsetX") << 0 << 4 << int(Qt::Key_Backtab) << true << 0 << 3;
    QTest::newRow("Shift+Tab in tileX closes") << 0 << 0 << int(Qt::Key_Backtab) << true << -1 << -1;
    // Shift+Tab does not lead back from Name to OffsetY; it closes the editor as in the first
    // column.
    QTest::newRow("Shift+Tab in Name closes") << 0 << 6 << int(Qt::Key_Backtab) << true << -1 << -1;
    // Return keeps the column and changes the row, down by default and up with Shift; at either
    // end of the list the editor closes.
    QTest::newRow("Return moves down") << 0 << 2 << int(Qt::Key_Return) << false << 1 << 2;
    QTest::newRow("Enter moves down") << 1 << 6 << int(Qt::Key_Enter) << false << 2 << 6;
    QTest::newRow("Return in the last row closes") << 2 << 2 << int(Qt::Key_Return) << false << -1 << -1;
    QTest::newRow("Shift+Return moves up") << 2 << 3 << int(Qt::Key_Return) << true << 1 << 3;
    QTest::newRow("Shift+Return in row 0 closes") << 0 << 3 << int(Qt::Key_Return) << true << -1 << -1;
}

void TestGridListEditor::keyMoves()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);
    // Types the text that is already there, so that the value rules do not stand in the way and
    // only the movement is tested.
    QLineEdit *e = typeInto(row, column, cell(row, column));
    QVERIFY(e);
    // Set only after the clicks in typeInto(), which would otherwise run with Shift down. Backtab
    // needs no override, as its key event carries the modifier.
    Services::setShiftKeyOverride(shift && key != Qt::Key_Backtab);
    QTest::keyClick(e, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    // Each key commits once, whether the editor moves on or closes.
    QCOMPARE(logLines().count("cell action change"), 1);
    if (toRow < 0) {
        QVERIFY(!editor());
    } else {
        QVERIFY(editor());
        QCOMPARE(list()->currentIndex(), doc()->index(toRow, toColumn));
        QTest::keyClick(editor(), Qt::Key_Escape);
    }
}

void TestGridListEditor::backspaceDeletes()
{
    // The key must reach the list and not a cell editor, where Backspace would delete text.
    list()->setFocus();
    list()->selectRow(1);
    QTest::keyClick(list(), Qt::Key_Backspace);
    QCOMPARE(doc()->count(), 2);
    // The last row has moved up into the place of the removed one.
    QCOMPARE(doc()->rowAt(1).name(), QStringLiteral("Screen Three"));
    QVERIFY(messages.isEmpty());
}

void TestGridListEditor::selection()
{
    w->GorC = true;
    // Selects another row first, so that the click below is a real change of selection.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(0, ColName));
    App()->newChanges = false;
    // Set so that the test can see the refresh clear it: a new selection needs no full rebuild.
    w->rebuild = true;
    record();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(2, ColName));
    QCOMPARE(w->PicIndex, 2);
    // With a row selected the buttons speak of that grid; the list as a whole is meant again once
    // nothing is selected.
    QCOMPARE(w->AddGrid->text(), QStringLiteral("Copy Grid.."));
    QCOMPARE(w->SaveAsGrid->text(), QStringLiteral("Save Grid As.."));
    QCOMPARE(w->SaveAsCanvas->text(), QStringLiteral("Save Canvas As.."));
    // Asks whether the label would show inside its window, which does not depend on the window
    // itself being visible.
    QVERIFY(w->deselectLabel->isVisibleTo(w));
    // Only composed and repainted: the pictures of the rows are used as they are.
    QCOMPARE(cv->calls, (QStringList{"compose", "repaint editor"}));
    QVERIFY(!w->rebuild);
    QVERIFY(App()->newChanges);
    // Deselecting keeps the shown grid.
    App()->newChanges = false;
    list()->clearSelection();
    QCOMPARE(w->PicIndex, 2);
    QCOMPARE(w->AddGrid->text(), QStringLiteral("Add Grid.."));
    QCOMPARE(w->SaveAsGrid->text(), QStringLiteral("Save All Grids As.."));
    QVERIFY(!w->deselectLabel->isVisibleTo(w));
    QCOMPARE(w->prevListIndex, -1);
    // Deselecting counts as a change as well, which is why setRows() clears the mark after
    // clearing the selection.
    QVERIFY(App()->newChanges);
}

void TestGridListEditor::completionAfterEditUsesTheCache()
{
    w->GorC = true;
    list()->selectRow(1);
    QLineEdit *e = typeInto(1, ColName, "Renamed");
    QTest::keyClick(e, Qt::Key_Return);
    if (editor())
        QTest::keyClick(editor(), Qt::Key_Escape);
    // The accepted edit leaves this mark for the next change of selection, which uses it up.
    QVERIFY(w->cellaction);
    DebugLog::instance().clear();
    record();
    // Return may have moved the list on, so the row is set back to the edited one before the
    // handler is called.
    w->row = 1;
    // Called directly, since selecting a row that is already selected sends no signal.
    w->GridsList_SelectionChanged(); // the same row selected again
    QCOMPARE(logLines().filter("gridList Change").value(0), QStringLiteral("gridList Change 1"));
    QVERIFY(cv->calls.filter("render").isEmpty()); // the edit rendered it already
    QVERIFY(cv->calls.contains("compose"));
    QVERIFY(!w->cellaction);
    // After an edit, a change to another row is a plain change of the shown grid.
    w->cellaction = true;
    DebugLog::instance().clear();
    w->rebuild = true;
    list()->selectRow(2);
    // This log line belongs to the path for the edited row; a change to another row must not take
    // it.
    QVERIFY(logLines().filter("gridList Change").isEmpty());
    QVERIFY(!w->rebuild);
    // The mark is used up on this path too, so it cannot affect a later selection.
    QVERIFY(!w->cellaction);
    QCOMPARE(w->PicIndex, 2);
}

void TestGridListEditor::copyGrid_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("copied");
    QTest::newRow("none selected: the last") << QList<int>() << "Screen Three";
    QTest::newRow("row 1 selected") << QList<int>{1} << "Screen Two";
    QTest::newRow("rows 0 and 2: the first") << QList<int>{0, 2} << "Screen One";
}

void TestGridListEditor::copyGrid()
{
    QFETCH(QList<int>, selected);
    // A blank tile is there before the copy, so the check further down shows that the new row
    // starts without blanks.
    doc()->addBlank(Tile{0, 1, 1, true});
    // Adds whole rows to the selection one by one; selectRow() could replace what was selected
    // before.
    for (int r : selected)
        list()->selectionModel()->select(doc()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const int shown = w->PicIndex;
    App()->newChanges = false;
    DebugLog::instance().clear();
    QTest::mouseClick(w->AddGrid, Qt::LeftButton);
    QCOMPARE(doc()->count(), 4);
    QTEST(doc()->rowAt(3).name(), "copied");
    // The source is the first selected row, or the last row when none is selected: index 2 of
    // three.
    QCOMPARE(doc()->rowAt(3).text, doc()->rowAt(selected.isEmpty() ? 2 : selected.first()).text);
    QVERIFY(!doc()->rowAt(3).picture.isNull());
    // Copying leaves the selection and the shown grid where they were; the new row is not
    // selected.
    QCOMPARE(w->selectedRows(), selected);
    QCOMPARE(w->PicIndex, shown);
    QCOMPARE(doc()->blanksOf(3).size(), 0);
    QVERIFY(App()->newChanges);
    QVERIFY(logLines().contains("newChanges add grid"));
}

void TestGridListEditor::createGridOnEmptyList()
{
    // With no row to copy from, createGrid() has to supply a grid with values of its own, already
    // rendered.
    doc()->removeAllRows();
    w->createGrid();
    QCOMPARE(doc()->count(), 1);
    QCOMPARE(doc()->rowAt(0).name(), QStringLiteral("Screen One"));
    QCOMPARE(doc()->rowAt(0).text[ColTileX], QStringLiteral("84"));
    QVERIFY(!doc()->rowAt(0).picture.isNull());
}

void TestGridListEditor::deleteGrids_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::addColumn<int>("rowAfter");
    // The last remaining grid cannot be deleted, and the count is tested before the selection: the
    // same message comes with nothing selected.
    QTest::newRow("single row") << 1 << QList<int>{0} << "Must have one grid" << QStringList{"G0"} << QList<int>{0}
                                << 0;
    QTest::newRow("single row unselected") << 1 << QList<int>() << "Must have one grid" << QStringList{"G0"}
                                           << QList<int>() << 0;
    QTest::newRow("all selected") << 3 << QList<int>{0, 1, 2} << "Must have one grid" << QStringList{"G0", "G1", "G2"}
                                  << QList<int>{0, 1, 2} << 0;
    QTest::newRow("none selected") << 3 << QList<int>() << "Please select grid to Delete"
                                   << QStringList{"G0", "G1", "G2"} << QList<int>() << 0;
    // After several rows are removed nothing is selected and row goes back to 0.
    QTest::newRow("rows 1 and 3 of five") << 5 << QList<int>{1, 3} << "" << QStringList{"G0", "G2", "G4"}
                                          << QList<int>() << 0;
    // After a single removal the row above is selected. Row 0 has none above it, so in the next
    // case nothing is selected.
    QTest::newRow("row 2") << 4 << QList<int>{2} << "" << QStringList{"G0", "G1", "G3"} << QList<int>{1} << 1;
    QTest::newRow("row 0") << 3 << QList<int>{0} << "" << QStringList{"G1", "G2"} << QList<int>() << 0;
}

void TestGridListEditor::deleteGrids()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, selected);
    QFETCH(QString, message);
    QList<GridRow> gs;
    for (int i = 0; i < rows; ++i)
        gs << grid("10", "10", "2", "2", QStringLiteral("G%1").arg(i));
    setRows(gs);
    for (int r : selected)
        list()->selectionModel()->select(doc()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The shown grid is the last one, so its index would be past the end after a removal unless it
    // is corrected.
    w->PicIndex = rows - 1;
    App()->newChanges = false;
    QTest::mouseClick(w->DeleteGrid, Qt::LeftButton);
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    QStringList names;
    for (const GridRow &g : doc()->rows())
        names << g.name();
    QTEST(names, "left");
    QTEST(w->selectedRows(), "selectedAfter");
    QTEST(w->row, "rowAfter");
    // Holds in the refused cases as well, where the index may simply stay.
    QVERIFY(doc()->isValidRow(w->PicIndex));
    QCOMPARE(App()->newChanges, message.isEmpty()); // a removal is a change to save
}

void TestGridListEditor::centring_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("log");
    // (1920 - 15 x 84) / 2 = 330. The odd canvas of 1921 gives 330.5, cut to 330, and the vertical
    // case (1080 - 4 x 168) / 2 = 204.
    QTest::newRow("H centre") << "H centre to Canvas" << "1920" << QList<int>{1} << 4 << "330" << "H centered to 330";
    QTest::newRow("H centre, first of two") << "H centre to Canvas" << "1921" << QList<int>{1, 2} << 4 << "330"
                                            << "H centered to 330";
    QTest::newRow("V centre") << "V centre to Canvas" << "1080" << QList<int>{1} << 5 << "204" << "V centered to 204";
}

void TestGridListEditor::centring()
{
    QFETCH(QString, item);
    QFETCH(QString, width);
    QFETCH(QList<int>, selected);
    QFETCH(int, column);
    // The settings are taken out as a copy, so they have to be put back with setCanvas() to count.
    CanvasSettings c = doc()->canvas();
    (column == 4 ? c.outH : c.outV) = width;
    doc()->setCanvas(c);
    for (int r : selected)
        list()->selectionModel()->select(doc()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    App()->newChanges = false;
    DebugLog::instance().clear();
    menuChoice = [&](QMenu *m) { return find(m, item); };
    // The menu opens over row 1, which is also the first selected row in every case.
    contextMenuAt(cellCentre(1, ColName));
    QTEST(cell(1, column), "offset");
    QCOMPARE(cell(2, column), doc()->rowAt(2).text[size_t(column)]);
    QTEST(logLines().filter("centered").value(0), "log");
    QVERIFY(App()->newChanges); // an offset written is a change to save
}

void TestGridListEditor::backgroundPopUp()
{
    doc()->setBackground(1, QStringLiteral("25% Colour"));
    // The menu closes with this entry chosen; the entries it offered are compared after the click.
    menuChoice = [](QMenu *m) { return find(m, QStringLiteral("Random")); };
    const qint64 before = doc()->rowAt(1).picture.cacheKey();
    w->GorC = true;
    record();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(1, ColBackground));
    QCOMPARE(menuItems.first(), QStringLiteral("100% Colour"));
    // Only the tag that the row holds is checked.
    QCOMPARE(menuItems.filter(" *"), QStringList{"25% Colour *"});
    QCOMPARE(menuItems.mid(menuItems.size() - 3), (QStringList{"-", "Custom Colour", "Random"}));
    // The separator counts as an entry: it, Custom Colour and Random are the 3.
    QCOMPARE(menuItems.size(), 61 + 3);
    QCOMPARE(doc()->rowAt(1).background, QStringLiteral("Random"));
    // A new background is rendered at once, without waiting for the next full refresh.
    QVERIFY(doc()->rowAt(1).picture.cacheKey() != before);
    QVERIFY(!w->rebuild); // UpdateScreen(false)
    QCOMPARE(w->selectedRows(), QList<int>{1});
    QCOMPARE(w->PicIndex, 1);
    QVERIFY(App()->newChanges);
    // An unknown tag checks nothing; dismissing writes nothing.
    doc()->setBackground(2, QString());
    // Without a choice the handler returns null, as when the user closes the menu.
    menuChoice = nullptr;
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(2, ColBackground));
    QVERIFY(menuItems.filter(" *").isEmpty());
    QCOMPARE(doc()->rowAt(2).background, QString());
    // The click still shows the grid of that row, although nothing was chosen.
    QCOMPARE(w->PicIndex, 2);
}

void TestGridListEditor::typePopUp()
{
    // Two names that differ only in case, with other sizes and another type between them.
    App()->types = {type("P1", 84, 168), type("Twin", 60, 60), type("P2", 100, 50), type("twin", 70, 80)};
    // Picks the first Twin, 60 by 60. The names are matched without regard to case, so 60 is
    // written first and then 70.
    menuChoice = [](QMenu *m) { return m->actions().at(1); };
    DebugLog::instance().clear();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(0, ColType));
    QCOMPARE(menuItems, (QStringList{"P1 *", "Twin", "P2", "twin"}));
    // Both entries of that name apply, in order: the later one's size stays.
    QCOMPARE(cell(0, ColTileX), QStringLiteral("70"));
    QCOMPARE(cell(0, ColTileY), QStringLiteral("80"));
    QCOMPARE(doc()->rowAt(0).type, QStringLiteral("twin"));
    // One log line for each matching type shows that both were applied.
    QCOMPARE(logLines().filter("partName set ").size(), 2);
    QVERIFY(App()->newChanges);
    QCOMPARE(w->PicIndex, 0);
}

void TestGridListEditor::popUpReleaseBelowRows()
{
    w->PicIndex = 1;
    bool opened = false;
    menuChoice = [&](QMenu *) -> QAction * {
        opened = true;
        return nullptr;
    };
    const QRect last = list()->visualRect(doc()->index(2, ColBackground));
    const QPoint below(last.center().x(), last.bottom() + 20);
    // Below the last row but still inside the viewport; a point outside would prove nothing about
    // the list.
    QVERIFY(list()->viewport()->rect().contains(below));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, below);
    QVERIFY(!opened);
    // The click on the empty area leaves the shown grid alone.
    QCOMPARE(w->PicIndex, 1);
    QVERIFY(w->selectedRows().isEmpty());
    // A press on the column released over another opens nothing either.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, cellCentre(1, ColBackground));
    // Press and release are in different cells: no menu opens, no row is selected, and the row of
    // the release becomes the shown one.
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, {}, cellCentre(0, ColName));
    QVERIFY(!opened);
    QCOMPARE(w->PicIndex, 0);
    QVERIFY(w->selectedRows().isEmpty());
}

void TestGridListEditor::contextMenu_data()
{
    QTest::addColumn<bool>("rowSelected");
    QTest::addColumn<QStringList>("items");
    // The selection alone decides which entries are offered. The last entry leads to a submenu,
    // since types are loaded.
    QTest::newRow("a row selected") << true
                                    << QStringList{"Copy Grid", "Delete Grid", "H centre to Canvas",
                                                   "V centre to Canvas", "-", "Choose LED Type >"};
    QTest::newRow("none selected") << false << QStringList{"Add Grid"};
}

void TestGridListEditor::contextMenu()
{
    QFETCH(bool, rowSelected);
    if (rowSelected)
        list()->selectRow(0);
    const QRect last = list()->visualRect(doc()->index(2, ColName));
    menuChoice = [&](QMenu *m) { return find(m, rowSelected ? "Copy Grid" : "Add Grid"); };
    // Opened under the rows, so the command has no row beneath the pointer and must work from the
    // selection.
    contextMenuAt(QPoint(last.center().x(), last.bottom() + 20));
    QTEST(menuItems, "items");
    QCOMPARE(doc()->count(), 4);
    // Add Grid without a selection copies the last row, as the button does.
    QCOMPARE(doc()->rowAt(3).name(), QString(rowSelected ? "Screen One" : "Screen Three"));
}

void TestGridListEditor::contextTypeActsOnRowOpenedOn()
{
    // The selection and row both name row 0 on purpose: the type must still go to row 2, where the
    // menu was opened.
    list()->selectRow(0);
    w->row = 0;
    menuChoice = [](QMenu *m) { return find(m, "P2"); };
    contextMenuAt(cellCentre(2, ColName));
    QCOMPARE(cell(2, ColTileX), QStringLiteral("100"));
    QCOMPARE(doc()->rowAt(2).type, QStringLiteral("P2"));
    QCOMPARE(cell(0, ColTileX), QStringLiteral("84"));
    QVERIFY(App()->newChanges);
}

void TestGridListEditor::contextTypeNamedLikeACommand()
{
    App()->types = {type("P1", 84, 168), type("Delete Grid", 42, 42)};
    list()->selectRow(1);
    // Goes into the submenu by itself, as find() would stop at the command of the same name.
    menuChoice = [](QMenu *m) {
        for (QAction *a : m->actions()) {
            if (a->menu())
                return a->menu()->actions().at(1);
        }
        // The cast gives both returns of the lambda the same type, which its deduced return type
        // needs.
        return static_cast<QAction *>(nullptr);
    };
    contextMenuAt(cellCentre(1, ColName));
    // No row was deleted: the chosen entry counts, not its text.
    QCOMPARE(doc()->count(), 3);
    QCOMPARE(doc()->rowAt(1).type, QStringLiteral("Delete Grid"));
    QCOMPARE(cell(1, ColTileX), QStringLiteral("42"));
}

void TestGridListEditor::contextWithoutTypes()
{
    App()->types.clear();
    list()->selectRow(1);
    menuChoice = [](QMenu *m) { return find(m, "Choose LED Type"); };
    contextMenuAt(cellCentre(1, ColName));
    // Without the submenu mark: with no types it is a plain entry, and choosing it brings a
    // message.
    QCOMPARE(menuItems.last(), QStringLiteral("Choose LED Type"));
    QCOMPARE(messages, QStringList{"LED Type"});
    // The Type pop-up has nothing to offer.
    bool opened = false;
    menuChoice = [&](QMenu *) -> QAction * {
        opened = true;
        return nullptr;
    };
    // An empty type list opens no menu at all, so there is nothing to dismiss.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(1, ColType));
    QVERIFY(!opened);
}

void TestGridListEditor::ledTypeTooBigChangesNothing()
{
    // 15 columns of 2000 make 30000, over the limit.
    App()->types = {type("P1", 84, 168), type("Huge", 2000, 100)};
    menuChoice = [](QMenu *m) { return find(m, "Huge"); };
    const GridRow before = doc()->rowAt(0);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cellCentre(0, ColType));
    QCOMPARE(messages, QStringList{"Too Big!"});
    // The whole row of texts is compared: the size must be judged before either cell is written.
    QCOMPARE(doc()->rowAt(0).text, before.text);
    QCOMPARE(doc()->rowAt(0).type, before.type);
}

void TestGridListEditor::canvasHandlers_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("marks");
    QTest::addColumn<QString>("log");
    QTest::newRow("stats") << "stats" << true << true << "newChanges stats";
    QTest::newRow("dropShadow") << "dropShadow" << true << true << "newChanges ds";
    QTest::newRow("T_Canvas") << "T_Canvas" << true << true << "newChanges T-canvas";
    QTest::newRow("originCursor") << "originCursor" << true << true << "newChanges origin cursor";
    QTest::newRow("alt_text") << "alt_text" << true << true << "newChanges alt text";
    QTest::newRow("gridNumbers") << "gridNumbers" << true << true << "newChanges gN";
    // These two only change what is shown: no full rebuild, no change to save and no log line.
    QTest::newRow("Grid_Solo") << "Grid_Solo" << false << false << "";
    QTest::newRow("MaskMode") << "MaskMode" << false << false << "";
    QTest::newRow("TextPos") << "TextPos" << true << true << "newChanges text pos";
    QTest::newRow("col_alpha") << "col_alpha" << true << true << "newChanges col alpha";
    // Shares its log text with col_alpha.
    QTest::newRow("gridColourPopUp") << "gridColourPopUp" << true << true << "newChanges col alpha";
    QTest::newRow("CanvasText Return") << "CanvasText" << true << true << "newChanges canvasText";
}

void TestGridListEditor::canvasHandlers()
{
    QFETCH(QString, control);
    QFETCH(bool, full);
    QFETCH(bool, marks);
    QFETCH(QString, log);
    // Starts as the opposite of what is expected, so that the comparison passes only if the
    // handler set it.
    w->rebuild = !full;
    QWidget *widget = w->findChild<QWidget *>(control);
    QVERIFY(widget);
    // The type of the control decides how it is worked: a click, the Down key, or Return in a
    // field.
    if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        box->click();
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
    } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        QTest::keyClick(field, Qt::Key_Return);
    }
    QCOMPARE(w->rebuild, full);
    QCOMPARE(App()->newChanges, marks);
    const QStringList lines = logLines().filter("newChanges");
    // Exactly one line, so a handler that ran twice would fail here.
    QCOMPARE(lines, log.isEmpty() ? QStringList() : QStringList{log});
    // Down moved the box from its first entry to its second.
    if (control == "TextPos")
        QCOMPARE(w->TP(), 1);
}

void TestGridListEditor::sizeFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("result");
    QTest::newRow("4*480 Tab") << "OutH" << "4*480" << int(Qt::Key_Tab) << QStringList() << "1920";
    QTest::newRow("4*480.5 Tab") << "OutH" << "4*480.5" << int(Qt::Key_Tab) << QStringList() << "1922";
    QTest::newRow("half height") << "OutV" << "2159/2" << int(Qt::Key_Return) << QStringList() << "1079.5";
    QTest::newRow("16000 passes") << "OutV" << "16000" << int(Qt::Key_Return) << QStringList() << "16000";
    // Here the value is brought down to the limit of 16000, while a cell of the list gets its old
    // text back.
    QTest::newRow("16000.5 too big") << "OutH" << "16000.5" << int(Qt::Key_Tab) << QStringList{"Too Big!"} << "16000";
    QTest::newRow("expression too big") << "OutH" << "1+20000" << int(Qt::Key_Return) << QStringList{"Too Big!"}
                                        << "16000";
    QTest::newRow("0.5 too small") << "OutV" << "0.5" << int(Qt::Key_Tab) << QStringList{"Too Small"} << "1";
    // Bad text gives two messages, as in a cell: it leaves no usable value, and the minimum of 1
    // is put in.
    QTest::newRow("bad text") << "OutH" << "a" << int(Qt::Key_Tab) << QStringList{"Undefined identifier.", "Too Small"}
                              << "1";
    QTest::newRow("fraction stays") << "OutH" << "1920.5" << int(Qt::Key_Return) << QStringList() << "1920.5";
}

void TestGridListEditor::sizeFields()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(int, key);
    auto *edit = w->findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QVERIFY(!App()->newChanges); // typing alone changes nothing
    // A new canvas size needs no full rebuild, so the flag has to be cleared by the end.
    w->rebuild = true;
    QTest::keyClick(edit, Qt::Key(key));
    QCoreApplication::processEvents();
    // Tab is a key and a loss of focus at once; each message may come only once.
    QTEST(messages, "shown");
    QTEST(edit->text(), "result");
    QTEST(field == "OutH" ? doc()->canvas().outH : doc()->canvas().outV, "result");
    QVERIFY(!w->rebuild);
    QVERIFY(App()->newChanges);
    // A canvas size marks a change without writing the log line that the other controls write.
    QVERIFY(logLines().filter("newChanges").isEmpty());
    // Tab again in the unchanged field refreshes and marks again.
    App()->newChanges = false;
    messages.clear();
    edit->setFocus();
    // With a key the field is handled even when its text has not changed; losing the focus to the
    // mouse does nothing then.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(App()->newChanges);
}

void TestGridListEditor::sizeFieldLeftByMouse()
{
    w->OutH->setFocus();
    w->OutH->selectAll();
    QTest::keyClicks(w->OutH, "99999");
    // Sent by hand so that the field is left with the mouse as the reason, without a Tab or Return
    // before it.
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(w->OutH, &out);
    QCOMPARE(messages, QStringList{"Too Big!"});
    QCOMPARE(w->OutH->text(), QStringLiteral("16000"));
    QCOMPARE(doc()->canvas().outH, QStringLiteral("16000"));
    // Left again unchanged: nothing more.
    QApplication::sendEvent(w->OutH, &out);
    // Still the one message from before: the corrected text is not examined again.
    QCOMPARE(messages.size(), 1);
}

void TestGridListEditor::colourDialog_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("chosen") << false;
    QTest::newRow("cancelled") << true;
}

void TestGridListEditor::colourDialog()
{
    QFETCH(bool, cancel);
    const QColor start = doc()->canvas().textColour;
    QString title;
    Services::setColourHandler([&](const QColor &initial, QWidget *, const QString &t) {
        title = t;
        // An invalid colour stands for a cancelled dialog.
        return cancel ? QColor() : QColor(Qt::red);
        Q_UNUSED(initial)
    });
    w->rebuild = false;
    QTest::mouseClick(w->ColorPicker, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Select a Color"));
    // After cancelling, the old colour must remain and not the invalid one.
    QCOMPARE(doc()->canvas().textColour, cancel ? start : QColor(Qt::red));
    // The rebuild, the change mark and the log line come in both cases, also when the dialog was
    // cancelled.
    QVERIFY(w->rebuild);
    QVERIFY(App()->newChanges);
    QCOMPARE(logLines().filter("newChanges"), QStringList{"newChanges col pick"});
}

void TestGridListEditor::logoCentring_data()
{
    QTest::addColumn<bool>("pref");
    QTest::newRow("preference on") << true;
    QTest::newRow("preference off") << false;
}

void TestGridListEditor::logoCentring()
{
    QFETCH(bool, pref);
    PreferencesModule::Preferences()->Set(QStringLiteral("logoCenPref"), pref);
    // Ticked first, so that the click below is certain to untick it.
    w->alt_text->setChecked(true);
    w->alt_text->click(); // large names off
    // With large names off the preference decides; with them on the logo is never centred,
    // whatever it says.
    QCOMPARE(w->logoCenter, pref);
    w->alt_text->click(); // on again
    QVERIFY(!w->logoCenter);
}

void TestGridListEditor::stripes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestGridListEditor::stripes()
{
    QFETCH(bool, dark);
    Services::setDarkModeOverride(dark);
    // Painted afresh into an image. Cell positions serve as image positions below, which holds at
    // a device pixel ratio of 1.
    const QImage image = list()->viewport()->grab().toImage();
    auto at = [&](int r, int c) {
        const QRect rect = list()->visualRect(doc()->index(r, c));
        // A point near the lower right corner of the cell, where the stripe is not covered by
        // text.
        return image.pixelColor(rect.right() - 14, rect.bottom() - 2);
    };
    if (!dark) {
        // Even rows take the darker grey and odd rows the lighter one.
        QCOMPARE(at(0, ColTileX), QColor(0xD6, 0xD5, 0xD7));
        QCOMPARE(at(1, ColTileX), QColor(0xF0, 0xF0, 0xF0));
        QCOMPARE(at(2, ColName), QColor(0xD6, 0xD5, 0xD7));
    } else {
        QCOMPARE(at(0, ColTileX), QColor(0x19, 0x19, 0x19));
        // In the dark look only the even rows get a colour of their own; the odd ones keep the
        // palette's base colour.
        QCOMPARE(at(1, ColTileX), list()->viewport()->palette().color(QPalette::Base));
    }
    // The pop-up marker of the tag columns, in every row.
    for (int r = 0; r < 3; ++r) {
        for (int c : {int(ColBackground), int(ColType)}) {
            const QRect rect = list()->visualRect(doc()->index(r, c));
            const QColor marker = image.pixelColor(rect.left() + rect.width() - 5, rect.top() + 3);
            // The same distance from the right edge as the marker but near the bottom of the cell,
            // so the two differ only if the marker was painted.
            const QColor stripe = image.pixelColor(rect.left() + rect.width() - 5, rect.bottom() - 2);
            QVERIFY2(marker != stripe, qPrintable(QString("row %1 column %2").arg(r).arg(c)));
        }
    }
}

void TestGridListEditor::outlines_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QColor>("col4");
    QTest::addColumn<QColor>("col5");
    // An invalid colour in the table means that no outline is expected.
    const QColor none;
    const QColor brown(0xA5, 0x43, 0x00), yellow(0xC3, 0xAD, 0x00);
    // The outline colours do not change with the look, so each state is tested in both with the
    // same values.
    for (bool dark : {false, true}) {
        const char *look = dark ? "dark" : "light";
        QTest::addRow("%s col4", look) << dark << "col4" << brown << none;
        QTest::addRow("%s col5", look) << dark << "col5" << none << brown;
        QTest::addRow("%s altPressed", look) << dark << "altPressed" << yellow << yellow;
        // The state left by a wheel step is the bare column number, which draws no outline.
        QTest::addRow("%s after a wheel step", look) << dark << "4" << none << none;
        QTest::addRow("%s normal", look) << dark << "normal" << none << none;
    }
}

void TestGridListEditor::outlines()
{
    QFETCH(bool, dark);
    QFETCH(QString, state);
    QFETCH(QColor, col4);
    QFETCH(QColor, col5);
    Services::setDarkModeOverride(dark);
    // The outline belongs to the row under the pointer, and row 0 serves as the one without.
    w->row = 1;
    w->listState = state;
    const QImage image = list()->viewport()->grab().toImage();
    for (int c : {4, 5}) {
        const QRect rect = list()->visualRect(doc()->index(1, c));
        // One pixel inside the left edge at half height, where the frame runs and the text does
        // not.
        const QColor edge = image.pixelColor(rect.left() + 1, rect.center().y());
        const QColor expected = c == 4 ? col4 : col5;
        // Without an outline only the two outline colours are ruled out, since the background
        // depends on the row and the look.
        if (expected.isValid())
            QCOMPARE(edge, expected);
        else
            QVERIFY(edge != QColor(0xA5, 0x43, 0x00) && edge != QColor(0xC3, 0xAD, 0x00));
        // Other rows are never outlined.
        const QRect other = list()->visualRect(doc()->index(0, c));
        const QColor otherEdge = image.pixelColor(other.left() + 1, other.center().y());
        QVERIFY(otherEdge != QColor(0xA5, 0x43, 0x00) && otherEdge != QColor(0xC3, 0xAD, 0x00));
    }
}

void TestGridListEditor::altWheel_data()
{
    QTest::addColumn<bool>("canvasView");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("scrolled");
    // One notch toward the user is three lines: +3.
    QTest::newRow("alt, one notch") << true << true << false << 4 << -120 << "103" << false;
    // Shift multiplies the step by ten: 100 + 3 x 10 = 130. Away from the user it is subtracted,
    // 100 - 30 = 70.
    QTest::newRow("alt and shift") << true << true << true << 4 << -120 << "130" << false;
    QTest::newRow("alt and shift, away") << true << true << true << 5 << 120 << "70" << false;
    // Over an offset column of the canvas view a wheel without Alt neither edits nor scrolls.
    QTest::newRow("no alt: nothing") << true << false << false << 4 << -120 << "100" << false;
    // Only the offset columns take the wheel; over other columns the list scrolls, even with Alt
    // held.
    QTest::newRow("canvas view, Name column scrolls") << true << true << false << 6 << -120 << "100" << true;
    QTest::newRow("grid view scrolls") << false << true << false << 4 << -120 << "100" << true;
}

void TestGridListEditor::altWheel()
{
    QFETCH(bool, canvasView);
    QFETCH(bool, alt);
    QFETCH(bool, shift);
    QFETCH(int, column);
    QFETCH(int, angle);
    QList<GridRow> gs;
    // Enough rows for the list to have something to scroll; with a few it would stay at 0 and the
    // scrolled cases would fail.
    for (int i = 0; i < 30; ++i)
        gs << grid("10", "10", "2", "2", QStringLiteral("G%1").arg(i), "100", "100");
    setRows(gs);
    w->GorC = canvasView;
    w->UpdateScreen(false);
    Services::setAltKeyOverride(alt);
    Services::setShiftKeyOverride(shift);
    // Name holds no offset, so column 4 is watched there to show that nothing was edited.
    const int target = column == 6 ? 4 : column;
    // After the refresh above, so that only the calls made by the wheel step are noted.
    record();
    wheel(0, column, angle);
    QTEST(cell(0, target), "result");
    QTEST(list()->verticalScrollBar()->value() > 0, "scrolled");
    const bool edited = cell(0, target) != QStringLiteral("100");
    QCOMPARE(App()->newChanges, edited);
    if (edited) {
        // Moving a grid only places its finished picture elsewhere; it is not rendered again.
        QCOMPARE(cv->calls, (QStringList{"compose", "repaint editor"}));
        QCOMPARE(w->listState, column == 4 ? QStringLiteral("4") : QStringLiteral("5"));
        // One pixel inside the grid's new upper left corner: the canvas must be opaque there, so
        // it was composed with the new offset.
        QCOMPARE(w->OutCanvas.pixelColor(Val(cell(0, ColOffsetX)) + 1, Val(cell(0, ColOffsetY)) + 1).alpha(), 255);
    }
    // The next case takes any value above 0 as scrolled, so the list goes back to the top.
    list()->verticalScrollBar()->setValue(0);
}

void TestGridListEditor::pointerTracking()
{
    // A tick of the poll would overwrite listState between the steps below, so it must still be
    // stopped.
    QVERIFY(!w->optionTimer1->isActive());
    w->GorC = true;
    w->row = 0;
    Services::setAltKeyOverride(true);
    QTest::mouseMove(list()->viewport(), cellCentre(2, ColOffsetY));
    QCOMPARE(w->listState, QStringLiteral("col5"));
    QCOMPARE(w->row, 2);
    QCOMPARE(w->column, 5);
    // Below the rows the row stays.
    const QRect last = list()->visualRect(doc()->index(2, ColOffsetX));
    // The column is still read from the pointer, so the state turns to col4 while the row stays 2.
    QTest::mouseMove(list()->viewport(), QPoint(last.center().x(), last.bottom() + 20));
    QCOMPARE(w->row, 2);
    QCOMPARE(w->listState, QStringLiteral("col4"));
    // Over a column without an offset the outline goes, and the row is not taken: it stays 2
    // although the pointer is over row 1.
    QTest::mouseMove(list()->viewport(), cellCentre(1, ColName));
    QCOMPARE(w->listState, QStringLiteral("normal"));
    QCOMPARE(w->row, 2);
    // Without Alt the row is still taken, without an outline.
    Services::setAltKeyOverride(false);
    QTest::mouseMove(list()->viewport(), cellCentre(0, ColOffsetX));
    QCOMPARE(w->row, 0);
    QCOMPARE(w->listState, QStringLiteral("normal"));
    // Grid view leaves everything alone.
    w->GorC = false;
    // Row 1 is under the pointer, yet row stays 0 because a single grid is shown.
    QTest::mouseMove(list()->viewport(), cellCentre(1, ColOffsetY));
    QCOMPARE(w->row, 0);
    // The Alt key itself, as the poll sees it.
    w->GorC = true;
    Services::setAltKeyOverride(true);
    // Called by hand in place of a tick: pressing Alt is noticed without any movement of the
    // mouse.
    w->optionTimer1->poll();
    QCOMPARE(w->listState, QStringLiteral("altPressed"));
    Services::setAltKeyOverride(false);
    w->optionTimer1->poll();
    QCOMPARE(w->listState, QString());
    w->GorC = false;
    w->listState = QStringLiteral("normal");
    Services::setAltKeyOverride(true);
    w->optionTimer1->poll();
    // Outside the canvas view the poll leaves the state alone, even with Alt down.
    QCOMPARE(w->listState, QStringLiteral("normal"));
    Services::setAltKeyOverride(false);
    // Lets the poll see the key up again before the next test.
    w->optionTimer1->poll();
}

void TestGridListEditor::scrollBarWheel()
{
    QScrollBar *bar = w->VerticalScrollBar;
    w->mScale = 400; // grid view: 1260 x 672 at four times its size
    // Paints the canvas once at the new scale before the bar is used. A scroll bar limits its
    // value to its range, so the comparison below also shows that there is room for 10.
    w->Canvas1->grab();
    bar->setValue(10);
    QCOMPARE(bar->value(), 10);
    QWheelEvent event(QPointF(5, 5), bar->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &event);
    QCOMPARE(bar->value(), 16); // two notches, three lines each
    // The picture moves against the bar, so the offset has the opposite sign.
    QCOMPARE(w->mYScroll, -16);
    // init() does not reset the scale, so it is put back here.
    w->mScale = 54;
}

// Written out because QTEST_MAIN would create a plain QApplication, while these tests need a
// TessalyApp, whose types and newChanges they use through App().
int main(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    TestGridListEditor test;
    // Returns the result of the run, which is 0 only when no test failed, as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gridlisteditor.moc"
