/*
 * Drives the LED type editor with real mouse, key, drag and close events and checks what comes of
 * them in the window, in the application's type list and in the list file on disk. Data goes round
 * in a circle: a test fills app()->types, the editor shows them as rows of text, and closing
 * commits the rows back to app()->types and, where it can, to the file. Dialogs and message boxes
 * are replaced by handlers, so a test picks the path a dialog would give and reads the messages
 * afterwards. Preparation before each run and tidying after it keep the files, flags and handlers
 * of one test away from the next.
 */
#include "commands/mainmenubar.h"
#include "core/datafolder.h"
#include "core/ledtypefile.h"
#include "core/prefs.h"
#include "core/safefile.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "ledtypes/ledtypeeditor.h"
#include "ledtypes/ledtypelistview.h"
#include "ledtypes/ledtypemodel.h"

#include "fulldisk.h"
#include "specialfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tessaly;

// Lets QVariant carry a SpecialKind, which a column of the test data table needs;
// importOfASpecialFileReadsNothing has such a column.
Q_DECLARE_METATYPE(SpecialKind)

namespace {

// A full row in which only the text at index 1 differs from call to call. Tests rely on the fixed
// texts too: index 2 is written as tileX and index 3 as tileY, and an editor opened on column 8
// must show "7.5".
LedTypeRow named(const QString &pn)
{
    return {QStringLiteral("M"), pn, QStringLiteral("64"), QStringLiteral("32"), QStringLiteral("1000"),
            QStringLiteral("100"), QStringLiteral("500"), QStringLiteral("250"), QStringLiteral("7.5")};
}

// Goes through ledTypeFromRow, so the result is what the application holds in memory, with
// whole-number sizes, and not the text rows that the editor shows.
LedTypeList typesOf(const QStringList &pns)
{
    LedTypeList out;
    for (const QString &pn : pns)
        out << ledTypeFromRow(named(pn));
    return out;
}

} // namespace

// Qt Test runs the private slots: initTestCase once, then init and cleanup around each test and
// around each row of its _data table. A test may therefore leave an editor open or handlers set,
// but it must not count on anything an earlier test left behind.
class TestLedTypeEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // The messages the program raised, in order. The handler set in initTestCase adds to it and
    // init empties it; a test that expects a message during its preparation clears it again before
    // the step it is about.
    QList<MessageRequest> m_asked;

    TessalyApp *app() { return App(); }
    // Worked out at each call and not stored, because closeOnAFullDisk moves the data folder in
    // the middle of a test.
    QString userFile() const { return dataFilePath(ledTypeFileName()); }
    // A file that cannot be opened gives the same empty result as a file without content, so tests
    // that care about a missing file ask QFile::exists.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A failing QVERIFY marks the test as failed but returns from this helper only; the calling
    // test runs on. The data reaches the disk when f goes out of scope at the end.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The column at index 1 of each row in its present order, which is enough to tell rows apart
    // and to see moves, removals and imports.
    QStringList names(ledTypeEditor *w) const
    {
        QStringList out;
        for (const LedTypeRow &r : w->model()->rows())
            out << r[1];
        return out;
    }
    // A shown editor over the given types, its window active.
    ledTypeEditor *openEditor(const QStringList &pns)
    {
        // The types go in before the editor opens, since its rows are taken from them.
        app()->types = typesOf(pns);
        ledTypeEditor::showEditor();
        ledTypeEditor *w = ledTypeEditor::instance();
        // Keyboard focus needs an active window; without it QApplication::focusWidget() gives
        // nothing and cellEditor() returns null.
        QApplication::setActiveWindow(w);
        // QVERIFY cannot be used here, because it leaves the function with a plain return. A null
        // result reports the failure instead, and callers check it.
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }
    // visualRect counts from the viewport's corner, not the list's, so events aimed at this point
    // have to go to LEDlist->viewport().
    QPoint cellCentre(ledTypeEditor *w, int row, int column) const
    {
        return w->LEDlist->visualRect(w->model()->index(row, column)).center();
    }
    // Ctrl in mods adds the row to the selection; without it the click selects this row alone.
    void clickRow(ledTypeEditor *w, int row, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(w->LEDlist->viewport(), Qt::LeftButton, mods, cellCentre(w, row, 1));
    }
    // The events of a real double-click: a click, then the second press
    // that the system reports as a double-click.
    void doubleClick(ledTypeEditor *w, int row, int column)
    {
        // Taken once, so that both presses land on the same spot even if the first one changes
        // something in the list.
        const QPoint at = cellCentre(w, row, column);
        QTest::mouseClick(w->LEDlist->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->LEDlist->viewport(), Qt::LeftButton, {}, at);
    }
    // Finds the open cell editor through the keyboard focus. It is null when the focus is on
    // something other than a line edit, and it must be asked for again after each move to another
    // cell.
    QLineEdit *cellEditor() const { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); }

private slots:
    void initTestCase()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // The override has to stand before ensureDataFolder runs, so that the folder made is the
        // one under the temporary directory.
        setDataFolderOverride(m_dir->path());
        ensureDataFolder();
        PreferencesModule::Initialize(QStringLiteral("Tessaly"));
        // Answers at once and keeps the request. A real message box would wait for a click that
        // nobody makes, and the run would hang.
        Services::setMessageHandler([this](const MessageRequest &r, QWidget *) {
            m_asked << r;
            return MessageAnswer::Action;
        });
    }
    void init()
    {
        m_asked.clear();
        // Tests with an unreadable list may leave this flag set, and it changes what closing the
        // editor does to the file: an empty list is then not written.
        app()->typesUnread = false;
        Services::setDarkModeOverride(false);
    }
    void cleanup()
    {
        // Closing commits the rows and may write the list or its copy, so it has to come before
        // the files are removed further down.
        if (ledTypeEditor::exists())
            ledTypeEditor::instance()->close();
        // Brings back the usual folder after closeOnAFullDisk. It must precede the removals,
        // because userFile() follows the override.
        setDataFolderOverride(m_dir->path());
        // Runs the event loop briefly, so that posted events and deferred deletions are done
        // before the next test starts.
        QTest::qWait(1);
        // The handlers set by tests capture local variables by reference, and those are gone once
        // the test function has returned.
        Services::setOpenFileHandler({});
        Services::setSaveFileHandler({});
        Services::setDarkModeOverride(std::nullopt);
        setBackupCopyHook({});
        QFile::remove(userFile());
        QFile::remove(userFile() + QStringLiteral(".bak"));
        // QFile::remove does not delete a folder, and failingWriteSaysWhyAndCommitStands puts one
        // in the file's place. When nothing is there this does nothing.
        QDir(userFile()).removeRecursively();
    }

    void formAtBothHeights_data()
    {
        QTest::addColumn<int>("height");
        QTest::newRow("smallest, 277") << 277;
        QTest::newRow("tallest, 1080") << 1080;
        // The form stops at 1080, so asking for 1400 must give the same layout as the row above.
        QTest::newRow("taller than allowed") << 1400;
    }
    void formAtBothHeights()
    {
        QFETCH(int, height);
        ledTypeEditor *w = openEditor({"A"});
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("LED Type Editor"));
        // The part of the window's height that is not the form. Adding it to the wanted height
        // makes the form itself, and not the window, come out at that height.
        const int menu = w->height() - w->form()->height();
        w->resize(900, height + menu);
        // Waits for the value, since the resize may take effect only after some events have been
        // handled.
        QTRY_COMPARE(w->form()->height(), std::min(height, 1080));
        const int h = w->form()->height();
        QCOMPARE(w->form()->width(), 732); // the width cannot change
        // Only the list grows with the form, and the buttons keep their distance from the bottom
        // edge. At a height of 277 the list is 200 high and ends at 220; the buttons start at 232
        // and end at 257, 20 above the edge.
        QCOMPARE(w->LEDlist->geometry(), QRect(20, 20, 692, h - 77));
        const QList<medButton *> buttons = {w->addBtn, w->removeBtn, w->makeDefault,
                                            w->getCloudBtn, w->importBtn, w->exportBtn};
        const QList<int> lefts = {20, 92, 164, 384, 496, 608};
        const QList<int> widths = {60, 60, 83, 100, 100, 100};
        const QStringList captions = {"Add", "Remove", "Make Default", "Get from Cloud", "Import", "Export"};
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->geometry(), QRect(lefts[i], h - 45, widths[i], 25));
            QCOMPARE(buttons[i]->Caption(), captions[i]);
        }
        QCOMPARE(w->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Manufacturer"));
        QCOMPARE(w->LEDlist->columnWidth(4), 60);
    }

    void rowColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light mode") << false;
        QTest::newRow("dark mode") << true;
    }
    void rowColours()
    {
        QFETCH(bool, dark);
        Services::setDarkModeOverride(dark);
        ledTypeEditor *w = openEditor({"A", "B", "C"});
        QVERIFY(w);
        // Neither a selection nor a current cell may be left, as their highlight would cover the
        // row colours that are read below.
        w->LEDlist->clearSelection();
        w->LEDlist->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        const QImage img = w->LEDlist->viewport()->grab().toImage();
        const qreal dpr = img.devicePixelRatio();
        // The picture is in device pixels while the rectangles are in logical ones, hence the
        // scaling: at a ratio of 2 the point (10, 4) is read at (20, 8). The mask drops the alpha
        // byte, so colours compare as plain 0xRRGGBB numbers.
        auto at = [&](int x, int y) { return img.pixelColor(int(x * dpr), int(y * dpr)).rgb() & 0xFFFFFF; };
        const QRect r0 = w->LEDlist->visualRect(w->model()->index(0, 2));
        const QRect r1 = w->LEDlist->visualRect(w->model()->index(1, 2));
        const int x = r0.right() - 3; // right of the short number text
        const QRgb base = w->LEDlist->viewport()->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        // Light mode gives even and odd rows a colour of their own; dark mode colours the even
        // ones only and leaves the odd ones at the palette's base colour.
        QCOMPARE(at(x, r0.center().y()), dark ? 0x191919u : 0x222222u);
        QCOMPARE(at(x, r1.center().y()), dark ? base : 0x262626u);
        // The orange bars of the default type, top and bottom of row 0 only.
        QCOMPARE(at(x, r0.top()), 0xA54300u);
        // The bars are two pixels thick, so the outermost line and the one next to it are both
        // checked at each edge.
        QCOMPARE(at(x, r0.top() + 1), 0xA54300u);
        QCOMPARE(at(x, r0.bottom()), 0xA54300u);
        QCOMPARE(at(x, r0.bottom() - 1), 0xA54300u);
        QVERIFY(at(x, r1.top()) != 0xA54300u);
        // Below the last row the stripes go on: row 3 is odd, row 4 even.
        const int below = w->LEDlist->visualRect(w->model()->index(2, 0)).bottom() + 5;
        // Row 2 is the last, so five pixels under it lies where row 3 would be, and one row height
        // further lies row 4.
        QCOMPARE(at(x, below), dark ? base : 0x262626u);
        QCOMPARE(at(x, below + r0.height()), dark ? 0x191919u : 0x222222u);
        // Text: white in light mode; the system's colour in dark mode.
        int light = 0;
        // Row 1 is used because it has no orange bars. Its light mode background, 0x262626, has a
        // grey value of 38, so a pixel above 200 can only belong to the text.
        const QRect text = w->LEDlist->visualRect(w->model()->index(1, 1));
        for (int px = text.left(); px < text.right(); ++px)
            for (int py = text.top(); py < text.bottom(); ++py)
                if (qGray(at(px, py)) > 200)
                    ++light;
        // The dark text colour depends on the system, so white pixels are asked for only when the
        // palette's text colour is white.
        if (dark)
            QVERIFY(w->LEDlist->palette().color(QPalette::Text) != QColor(Qt::white) || light > 0);
        else
            QVERIFY(light > 0);
    }

    void makeDefaultThroughTheButton_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("expected");
        // The chosen row moves to the top and the others keep their order: D leaves index 3, and
        // A, B and C each go down by one.
        QTest::newRow("row 3 of five") << 3 << QStringList{"D", "A", "B", "C", "E"};
        QTest::newRow("row 0") << 0 << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("no row selected") << -1 << QStringList{"A", "B", "C", "D", "E"};
    }
    void makeDefaultThroughTheButton()
    {
        QFETCH(int, row);
        QFETCH(QStringList, expected);
        ledTypeEditor *w = openEditor({"A", "B", "C", "D", "E"});
        QVERIFY(w);
        if (row >= 0)
            clickRow(w, row);
        else
            w->LEDlist->clearSelection();
        QTest::mouseClick(w->makeDefault, Qt::LeftButton);
        QCOMPARE(names(w), expected);
        // The selection follows the moved row, so a second press would act on the same type again.
        if (row >= 0)
            QCOMPARE(w->LEDlist->selectedRowIndexes(), QList<int>{0});
        // Several selected: the first of them goes to the top.
        clickRow(w, 4);
        // Row 4 is clicked before row 2, so the first one means the upper row and not the one
        // clicked first. In the case "row 3 of five" the list stands at D, A, B, C, E and B, at
        // index 2, must go to the top.
        clickRow(w, 2, Qt::ControlModifier);
        QTest::mouseClick(w->makeDefault, Qt::LeftButton);
        QCOMPARE(w->model()->rowAt(0)[1], expected.at(2));
    }

    void removeThroughTheButton()
    {
        ledTypeEditor *w = openEditor({"A", "B", "C", "D", "E"});
        QVERIFY(w);
        w->LEDlist->clearSelection();
        // With nothing selected the button must leave the rows alone, and not fall back on some
        // current row.
        QTest::mouseClick(w->removeBtn, Qt::LeftButton);
        QCOMPARE(names(w), (QStringList{"A", "B", "C", "D", "E"}));
        clickRow(w, 1);
        // Two rows with a gap show that indexes are not used after they have shifted. Taking out
        // row 1 first and then row 3 as numbered before would remove E instead of D.
        clickRow(w, 3, Qt::ControlModifier);
        QTest::mouseClick(w->removeBtn, Qt::LeftButton);
        QCOMPARE(names(w), (QStringList{"A", "C", "E"}));
        w->LEDlist->selectAll();
        QTest::mouseClick(w->removeBtn, Qt::LeftButton);
        QVERIFY(names(w).isEmpty());
    }

    void addOpensTheNewRow_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::newRow("empty list") << QStringList{};
        QTest::newRow("five rows") << QStringList{"A", "B", "C", "D", "E"};
    }
    void addOpensTheNewRow()
    {
        QFETCH(QStringList, start);
        ledTypeEditor *w = openEditor(start);
        QVERIFY(w);
        QTest::mouseClick(w->addBtn, Qt::LeftButton);
        // The new row goes to the end, so its index is the former number of rows: 0 for the empty
        // list, 5 for five rows.
        const int added = int(start.size());
        QCOMPARE(w->model()->count(), added + 1);
        QCOMPARE(w->model()->rowAt(added), LedTypeRow{});
        QVERIFY(w->LEDlist->isEditing());
        // Editing starts in the first column, so the user can type the new row from left to right.
        QCOMPARE(w->LEDlist->currentIndex(), w->model()->index(added, 0));
        QLineEdit *ed = cellEditor();
        QVERIFY(ed);
        QTest::keyClicks(ed, QStringLiteral("Maker"));
        QTest::keyClick(ed, Qt::Key_Return); // last row: the edit ends
        QVERIFY(!w->LEDlist->isEditing());
        QCOMPARE(w->model()->rowAt(added)[0], QStringLiteral("Maker"));
        if (start.isEmpty()) {
            // The new row is the default type: it carries the orange bars.
            const QImage img = w->LEDlist->viewport()->grab().toImage();
            const QRect r = w->LEDlist->visualRect(w->model()->index(0, 3));
            // Read two pixels inside the right edge on the topmost line, scaled to device pixels
            // as in rowColours.
            QCOMPARE(img.pixelColor(int((r.right() - 2) * img.devicePixelRatio()), int(r.top() * img.devicePixelRatio())),
                     QColor(0xA5, 0x43, 0x00));
        }
    }

    void cellEditorMoves_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("toRow"); // -1: the edit ends where it is
        QTest::addColumn<int>("toColumn");
        QTest::newRow("Tab in column 7") << 2 << 7 << int(Qt::Key_Tab) << false << 2 << 8;
        QTest::newRow("Tab in column 8 is left to the list") << 2 << 8 << int(Qt::Key_Tab) << false << -1 << -1;
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so that is the key sent
        // here; Key_Tab with Shift would not be what a real keyboard gives.
        QTest::newRow("Shift+Tab in column 8") << 2 << 8 << int(Qt::Key_Backtab) << true << 2 << 7;
        QTest::newRow("Shift+Tab in column 0 is left") << 2 << 0 << int(Qt::Key_Backtab) << true << -1 << -1;
        QTest::newRow("Return in row 2") << 2 << 4 << int(Qt::Key_Return) << false << 3 << 4;
        QTest::newRow("Enter in row 2") << 2 << 4 << int(Qt::Key_Enter) << false << 3 << 4;
        QTest::newRow("Return in the last row is left") << 4 << 4 << int(Qt::Key_Return) << false << -1 << -1;
        QTest::newRow("Shift+Return in row 2") << 2 << 4 << int(Qt::Key_Return) << true << 1 << 4;
        QTest::newRow("Shift+Return in row 0 is left") << 0 << 4 << int(Qt::Key_Return) << true << -1 << -1;
    }
    void cellEditorMoves()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        ledTypeEditor *w = openEditor({"A", "B", "C", "D", "E"});
        QVERIFY(w);
        doubleClick(w, row, column);
        QVERIFY(w->LEDlist->isEditing());
        QLineEdit *ed = cellEditor();
        QVERIFY(ed);
        // Selects the old text so that the typed text replaces it; otherwise the two would be
        // joined.
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("typed"));
        QTest::keyClick(ed, Qt::Key(key), shift ? Qt::ShiftModifier : Qt::NoModifier);
        // What was typed is kept whichever way the editor goes.
        QCOMPARE(w->model()->rowAt(row)[size_t(column)], QStringLiteral("typed"));
        if (toRow < 0) {
            QVERIFY(!w->LEDlist->isEditing());
        } else {
            QVERIFY(w->LEDlist->isEditing());
            QCOMPARE(w->LEDlist->currentIndex(), w->model()->index(toRow, toColumn));
            QLineEdit *next = cellEditor();
            // A move closes one line edit and opens another, so the pointer must differ from the
            // one typed into.
            QVERIFY(next && next != ed);
            // The new editor has to be filled from the target cell: Tab from column 7 shows "7.5",
            // Return from row 2 in column 4 shows the "1000" of row 3.
            QCOMPARE(next->text(), w->model()->rowAt(toRow)[size_t(toColumn)]);
        }
        // The moves leave the pressed cell alone.
        QCOMPARE(w->row, row);
        QCOMPARE(w->column, column);
    }

    void doubleClickEditsTheCellHit_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("name") << 0 << 1;
        QTest::newRow("numeric column") << 2 << 5;
        QTest::newRow("weight") << 1 << 8;
    }
    void doubleClickEditsTheCellHit()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        ledTypeEditor *w = openEditor({"A", "B", "C"});
        QVERIFY(w);
        // The last columns may lie outside the visible part, and a click can only hit a cell that
        // is within the viewport.
        w->LEDlist->scrollTo(w->model()->index(row, column));
        doubleClick(w, row, column);
        QVERIFY(w->LEDlist->isEditing());
        QCOMPARE(w->LEDlist->currentIndex(), w->model()->index(row, column));
        QCOMPARE(w->row, row);
        QCOMPARE(w->column, column);
        QLineEdit *ed = cellEditor();
        QVERIFY(ed);
        QCOMPARE(ed->text(), w->model()->rowAt(row)[size_t(column)]);
    }

    // A drag within the list, as the window system delivers it: the data the
    // list's own drag carries, entered, moved and dropped on the list. The
    // rows move and none is lost (the list's drag removes nothing itself).
    void dragMovesRows()
    {
        ledTypeEditor *w = openEditor({"A", "B", "C", "D", "E"});
        QVERIFY(w);
        clickRow(w, 0);
        clickRow(w, 1, Qt::ControlModifier);
        QWidget *vp = w->LEDlist->viewport();
        // One index for each row is enough to name it. mimeData hands the object to the caller,
        // and the events below only point to it, so it has to live until the drop is done.
        std::unique_ptr<QMimeData> data(
            w->model()->mimeData({w->model()->index(0, 0), w->model()->index(1, 0)}));
        QVERIFY(data);
        // Two pixels above the lower edge of row 3 means a drop below that row, at position 4. The
        // two dragged rows come from above, so they end at 4 - 2 = 2 and 3.
        const QPointF to = w->LEDlist->visualRect(w->model()->index(3, 1)).bottomLeft() + QPoint(10, -2);
        QDragEnterEvent enter(to.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(to.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(to, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(names(w), (QStringList{"C", "D", "A", "B", "E"}));
        // The moved rows stay selected in their new place.
        QCOMPARE(w->LEDlist->selectedRowIndexes(), (QList<int>{2, 3}));

        // Data from elsewhere (another list, another program) is refused.
        LedTypeModel other;
        // The second model is of the same class, so its data is built like the list's own; only
        // where it comes from can be the ground for refusing it.
        other.setRows({named(QStringLiteral("X"))});
        std::unique_ptr<QMimeData> foreign(other.mimeData({other.index(0, 0)}));
        QDragEnterEvent strange(to.toPoint(), Qt::MoveAction, foreign.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &strange);
        QVERIFY(!strange.isAccepted());
        // The drop is sent although the entering was refused, to show that it is turned down by
        // itself and moves nothing.
        QDropEvent strangeDrop(to, Qt::MoveAction, foreign.get(), Qt::LeftButton, {});
        QApplication::sendEvent(vp, &strangeDrop);
        QCOMPARE(names(w), (QStringList{"C", "D", "A", "B", "E"}));
    }

    // ---- Commit at closing ----

    void commitTruncatesButWritesTheText()
    {
        ledTypeEditor *w = openEditor({"A", "B"});
        QVERIFY(w);
        doubleClick(w, 1, 2);
        QLineEdit *ed = cellEditor();
        QVERIFY(ed);
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("7.9"));
        QTest::keyClick(ed, Qt::Key_Tab);
        // Tab has opened the cell in column 3 with a line edit of its own, so the earlier pointer
        // is of no use any more.
        ed = cellEditor();
        QVERIFY(ed);
        ed->selectAll();
        QTest::keyClicks(ed, QStringLiteral("12.75")); // left open: the close keeps it
        w->close();
        QVERIFY(!ledTypeEditor::exists());
        QCOMPARE(app()->types.size(), 2);
        // In memory the sizes are whole numbers cut off, not rounded: 7.9 becomes 7 and 12.75
        // becomes 12. The file checked below keeps the text as typed.
        QCOMPARE(app()->types.at(1).xSize, 7);
        QCOMPARE(app()->types.at(1).ySize, 12);
        const QByteArray file = readFile(userFile());
        QVERIFY(file.contains("productName=\"B\" tileX=\"7.9\" tileY=\"12.75\""));
        QVERIFY(file.contains("version=\"2.220-1728\""));
        // The next opening shows what was committed.
        ledTypeEditor *again = ledTypeEditor::instance();
        // A new editor is filled from app()->types, so it shows the cut-off 7 and not the 7.9 in
        // the file. Filling it must not count as a change.
        QCOMPARE(again->model()->rowAt(1)[2], QStringLiteral("7"));
        QVERIFY(!again->model()->changed());
    }

    void emptiedLibraryStaysEmpty()
    {
        ledTypeEditor *w = openEditor({"A", "B"});
        QVERIFY(w);
        w->LEDlist->selectAll();
        QTest::mouseClick(w->removeBtn, Qt::LeftButton);
        w->close();
        QVERIFY(app()->types.isEmpty());
        // An emptied list is written because the old one had been read. After an unreadable one
        // the same close would leave the file alone, as unreadListIsKept shows.
        QVERIFY(QFile::exists(userFile()));
        // A restart reads the empty list and does not bring back the built-in one.
        app()->types = typesOf({"stale"});
        app()->LoadTypes();
        QVERIFY(app()->types.isEmpty());
        QVERIFY(m_asked.isEmpty());
    }

    void quitCommitsShownAndHiddenEditors_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown editor") << true;
        QTest::newRow("hidden editor") << false;
    }
    void quitCommitsShownAndHiddenEditors()
    {
        QFETCH(bool, shown);
        app()->types = typesOf({"A"});
        // instance() makes the editor without showing it, which gives the hidden case.
        ledTypeEditor *w = ledTypeEditor::instance();
        if (shown)
            ledTypeEditor::showEditor();
        QCOMPARE(w->isVisible(), shown);
        w->appendRows({named(QStringLiteral("From cloud"))});
        // This call is the quitting here, whatever its name suggests: by the time it returns, the
        // editor has committed its rows and is gone, even if it was never on screen.
        app()->Event_CancelClosing();
        QVERIFY(!ledTypeEditor::exists());
        QCOMPARE(app()->types.size(), 2);
        QCOMPARE(app()->types.at(1).pn, QStringLiteral("From cloud"));
        QVERIFY(readFile(userFile()).contains("productName=\"From cloud\""));
    }

    void unreadListIsKept()
    {
        const QByteArray garbage = "this is no LED type list <";
        writeFile(userFile(), garbage);
        app()->types = typesOf({"old"});
        app()->LoadTypes();
        QVERIFY(app()->typesUnread);
        QCOMPARE(m_asked.size(), 1); // "Not a LEDList XML file."
        QVERIFY(app()->types.size() == 1);
        // Starts the editors below with no rows, so that what they commit is only what the test
        // adds.
        app()->types.clear();

        // Opened and closed unchanged: the file stays.
        ledTypeEditor::instance()->close();
        QCOMPARE(readFile(userFile()), garbage);
        // Changed, but nothing left: the file stays.
        ledTypeEditor *w = ledTypeEditor::instance();
        // Adding and removing a row leaves the model changed but empty, which separates this case
        // from the untouched one above.
        w->model()->addEmptyRow();
        w->model()->removeRowsAt({0});
        w->close();
        QCOMPARE(readFile(userFile()), garbage);
        QVERIFY(app()->typesUnread);
        // A library the user made replaces it.
        w = ledTypeEditor::instance();
        w->appendRows({named(QStringLiteral("New"))});
        w->close();
        QVERIFY(readFile(userFile()).contains("productName=\"New\""));
        QVERIFY(!app()->typesUnread);
        // The unreadable content is copied aside before it is replaced, so the user can still get
        // at it.
        QVERIFY(QFile::exists(userFile() + QStringLiteral(".bak")));
        QFile::remove(userFile() + QStringLiteral(".bak"));
    }

    void unreadListWithoutACopyIsNotWrittenOver_data()
    {
        QTest::addColumn<bool>("pipe");        // in the list's place; else a file that is no list
        QTest::addColumn<bool>("copyAtClose"); // the copy failed at start only
        QTest::newRow("copy still fails") << false << false;
        QTest::newRow("copy made at the second try") << false << true;
        QTest::newRow("a pipe, never copied") << true << false;
    }
    void unreadListWithoutACopyIsNotWrittenOver()
    {
        QFETCH(bool, pipe);
        QFETCH(bool, copyAtClose);
        const QByteArray garbage = "this is no LED type list <";
        std::unique_ptr<SpecialFile> special;
        if (pipe) {
            // The pipe needs no failing hook, as the program is expected not to copy or even open
            // it.
            special = std::make_unique<SpecialFile>(userFile(), SpecialKind::Pipe);
            QVERIFY(special->ok());
        } else {
            writeFile(userFile(), garbage);
            // The copy fails as it does for a file the user may write but not read.
            setBackupCopyHook([](const QString &) { return QString(); });
        }
        app()->types.clear();
        app()->LoadTypes();
        QVERIFY(app()->typesUnread);
        QCOMPARE(m_asked.size(), 1); // "Not a LEDList XML file."
        // Drops the message from loading, so the count after the close covers the close alone.
        m_asked.clear();

        ledTypeEditor *w = openEditor({});
        QVERIFY(w);
        QTest::mouseClick(w->addBtn, Qt::LeftButton);
        QLineEdit *ed = cellEditor();
        QVERIFY(ed);
        QTest::keyClicks(ed, QStringLiteral("Mine"));
        QTest::keyClick(ed, Qt::Key_Return);
        // An empty hook brings back the real copying just before the close, which then tries again
        // and succeeds.
        if (copyAtClose)
            setBackupCopyHook({});
        w->close();

        QCOMPARE(app()->types.size(), 1); // the commit stands for the run
        QCOMPARE(app()->types.first().mfr, QStringLiteral("Mine"));
        if (copyAtClose) {
            QVERIFY(m_asked.isEmpty());
            QCOMPARE(readFile(userFile() + QStringLiteral(".bak")), garbage);
            QVERIFY(readFile(userFile()).contains("manufacturer=\"Mine\""));
            QVERIFY(!app()->typesUnread);
            return;
        }
        // Without a copy the old content must not be replaced. The close reports that, leaves what
        // is there as it was and keeps typesUnread set, so a later close is held to the same rule.
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().message, QStringLiteral("Could not save the LED type list."));
        QVERIFY2(m_asked.first().explanation.contains(QDir::toNativeSeparators(userFile())),
                 qPrintable(m_asked.first().explanation));
        QVERIFY(app()->typesUnread);
        QVERIFY(!QFile::exists(userFile() + QStringLiteral(".bak")));
        if (pipe) {
            QVERIFY(special->stillThere());
            // Opening a pipe for reading can block until something writes to it, so not even an
            // attempt is allowed.
            QVERIFY(!special->wasOpened());
        } else {
            QCOMPARE(readFile(userFile()), garbage);
        }
    }

    void failingWriteSaysWhyAndCommitStands()
    {
        ledTypeEditor *w = openEditor({"A"});
        QVERIFY(w);
        QVERIFY(QDir().mkpath(userFile())); // a folder in the file's place
        w->appendRows({named(QStringLiteral("B"))});
        w->close();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().message, QStringLiteral("The file could not be created!"));
        QVERIFY(m_asked.first().explanation.contains(QStringLiteral("LEDType.lts")));
        QCOMPARE(app()->types.size(), 2); // the commit stands for the run
        // The failed write must not have cleared the folder away to make room for the file.
        QVERIFY(QFileInfo(userFile()).isDir());
    }

    // On a full disk the close leaves the list on disk whole and says why;
    // a list start-up could not read gets no empty copy and is not written
    // over. The commit stands for the run.
    void closeOnAFullDisk_data()
    {
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("message");
        QTest::newRow("a list that was read") << false << QStringLiteral("The file could not be created!");
        QTest::newRow("a list start-up could not read") << true << QStringLiteral("Could not save the LED type list.");
    }
    void closeOnAFullDisk()
    {
        QFETCH(bool, unread);
        QFETCH(QString, message);
        FullDisk disk;
        QVERIFY2(disk.ok(), qPrintable(disk.error()));
        setDataFolderOverride(disk.path());
        const QByteArray old = unread ? QByteArray("this is no LED type list <")
                                      : ledTypeListText({named(QStringLiteral("A"))}, QStringLiteral("2.220-1728"));
        // Written while there is still room; the disk is filled only afterwards.
        writeFile(userFile(), old);
        QVERIFY2(disk.fill(), qPrintable(disk.error()));
        // Sets typesUnread from what is on the disk. openEditor replaces the types afterwards but
        // leaves that flag as it is.
        app()->LoadTypes();
        QCOMPARE(app()->typesUnread, unread);
        m_asked.clear();

        ledTypeEditor *w = openEditor({"A"});
        QVERIFY(w);
        w->appendRows({named(QStringLiteral("B"))});
        w->close();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().message, message);
        if (!unread)
            QCOMPARE(m_asked.first().explanation,
                     QDir::toNativeSeparators(userFile()) + QStringLiteral(": No space left on device"));
        // The old list must be there byte for byte, so a write that fails halfway may not have
        // touched it, and no partly written copy may remain either.
        QCOMPARE(readFile(userFile()), old);
        QVERIFY(!QFile::exists(userFile() + QStringLiteral(".bak")));
        QCOMPARE(app()->types.size(), 2);
        QCOMPARE(app()->typesUnread, unread);
    }

    // ---- Import and export ----

    void importThroughTheButton_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message"); // empty: imported
        QTest::addColumn<QString>("explains");
        QTest::newRow("a list") << ledTypeListText({named("X"), named("Y")}, "2.198-1597") << "" << "";
        // The root's name is matched without regard to case, and a product with nothing but a name
        // is accepted.
        QTest::newRow("root in capitals") << QByteArray("<LEDTYPE><p><t productName=\"X\"/><t productName=\"Y\"/></p></LEDTYPE>")
                                          << "" << "";
        QTest::newRow("grid list") << QByteArray("<?xml version=\"1.0\"?>\n<gridList><canvas/></gridList>")
                                   << "Not a LEDList XML file." << "gridList";
        // The first node in the document has to be the list's root. A comment in front counts as
        // that node, and the explanation names it.
        QTest::newRow("comment before the root") << QByteArray("<!-- hi --><ledType><p/></ledType>")
                                                 << "Not a LEDList XML file." << "#comment";
        QTest::newRow("broken XML") << QByteArray("<ledType><product>\n<ledType") << "XML Error." << "line 2";
        QTest::newRow("empty file") << QByteArray() << "XML Error." << "";
    }
    void importThroughTheButton()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(QString, explains);
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("import.lts"));
        writeFile(path, file);
        ledTypeEditor *w = openEditor({"A", "B", "C"});
        QVERIFY(w);
        QString filter;
        // Takes the place of the file dialog: it returns the chosen path and keeps the last text
        // it is given, the filter.
        Services::setOpenFileHandler([&](QWidget *, const QString &, const QString &, const QString &f) {
            filter = f;
            return path;
        });
        QTest::mouseClick(w->importBtn, Qt::LeftButton);
        QVERIFY(filter.contains(QStringLiteral("*.lts")));
        if (message.isEmpty()) {
            QVERIFY(m_asked.isEmpty());
            // An import replaces the rows; A, B and C are gone and not followed by X and Y.
            QCOMPARE(names(w), (QStringList{"X", "Y"}));
        } else {
            QCOMPARE(m_asked.size(), 1);
            QCOMPARE(m_asked.first().message, message);
            QVERIFY2(m_asked.first().explanation.contains(explains), qPrintable(m_asked.first().explanation));
            // A file that cannot be used must leave the rows as they were, so they may be replaced
            // only after it has been read to the end.
            QCOMPARE(names(w), (QStringList{"A", "B", "C"}));
        }
        // Cancel changes nothing and says nothing.
        m_asked.clear();
        const QStringList before = names(w);
        Services::setOpenFileHandler([](QWidget *, const QString &, const QString &, const QString &) { return QString(); });
        QTest::mouseClick(w->importBtn, Qt::LeftButton);
        QCOMPARE(names(w), before);
        QVERIFY(m_asked.isEmpty());
    }

    void importOfASpecialFileReadsNothing_data()
    {
        QTest::addColumn<SpecialKind>("kind");
        for (SpecialKind kind : allSpecialKinds)
            QTest::newRow(specialKindName(kind)) << kind;
    }
    void importOfASpecialFileReadsNothing()
    {
        QFETCH(SpecialKind, kind);
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("special.lts"));
        SpecialFile special(path, kind);
        QVERIFY(special.ok());
        ledTypeEditor *w = openEditor({"A", "B"});
        QVERIFY(w);
        Services::setOpenFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return path; });
        QTest::mouseClick(w->importBtn, Qt::LeftButton);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().message, QStringLiteral("The file could not be opened."));
        QCOMPARE(m_asked.first().explanation, QDir::toNativeSeparators(path)
                     + QStringLiteral(": It is not a plain file; a pipe or a device is never read"));
        QCOMPARE(names(w), (QStringList{"A", "B"}));
        // The refusal has to come from looking at the kind of file, without opening it.
        QVERIFY(!special.wasOpened());
    }

    void exportThroughTheButton()
    {
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("export.lts"));
        writeFile(path, "old");
        ledTypeEditor *w = openEditor({"A", "B"});
        QVERIFY(w);
        // Cancel: the old file stays.
        QString suggested;
        // An empty path stands for Cancel. The third argument is the file name that the dialog
        // would suggest.
        Services::setSaveFileHandler([&](QWidget *, const QString &, const QString &s, const QString &) {
            suggested = s;
            return QString();
        });
        QTest::mouseClick(w->exportBtn, Qt::LeftButton);
        QCOMPARE(suggested, QStringLiteral("LEDType.lts"));
        QCOMPARE(readFile(path), QByteArray("old"));
        // Chosen: the rows as they stand.
        Services::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return path; });
        QTest::mouseClick(w->exportBtn, Qt::LeftButton);
        const LedTypeFileContent back = parseLedTypeList(readFile(path));
        QVERIFY(back.ok());
        // Compares the rows as text after reading the file back, so a value that was rounded or
        // reformatted on the way would show.
        QCOMPARE(back.rows, (QList<LedTypeRow>{named("A"), named("B")}));
        QVERIFY(m_asked.isEmpty());
        // A folder in the way: the message with the reason.
        const QString blocked = QDir(m_dir->path()).filePath(QStringLiteral("blocked.lts"));
        QVERIFY(QDir().mkpath(blocked));
        Services::setSaveFileHandler([&](QWidget *, const QString &, const QString &, const QString &) { return blocked; });
        QTest::mouseClick(w->exportBtn, Qt::LeftButton);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().message, QStringLiteral("The file could not be created!"));
        QVERIFY(!m_asked.first().explanation.isEmpty());
    }

    void menuItemShowsTheEditor()
    {
        app()->types = typesOf({"A"});
        QVERIFY(!ledTypeEditor::exists());
        // Menu commands act while the main window is there.
        QVERIFY(Window1::instance());
        MainMenuBar::item(QStringLiteral("FileLEDTypeEditor"))->trigger();
        QVERIFY(ledTypeEditor::exists());
        ledTypeEditor *w = ledTypeEditor::instance();
        QVERIFY(w->isVisible());
        QVERIFY(MainMenuBar::FileClose()->isVisible());
        w->appendRows({named(QStringLiteral("Z"))});
        // A second use brings the same window with its rows.
        MainMenuBar::item(QStringLiteral("FileLEDTypeEditor"))->trigger();
        QCOMPARE(ledTypeEditor::instance(), w);
        // Z is not yet in app()->types, since only closing commits it. Had the second use filled
        // the editor afresh, there would be one row and not two.
        QCOMPARE(w->model()->count(), 2);
    }
};

int main(int argc, char **argv)
{
    // The application object has to exist before any widget is made and before the tests reach it
    // through App().
    TessalyApp app(argc, argv);
    // Fixes the resolution used for font sizes, so that text takes up the same number of pixels on
    // different screens and the checks of positions and colours hold.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLedTypeEditor test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ledtypeeditor.moc"
