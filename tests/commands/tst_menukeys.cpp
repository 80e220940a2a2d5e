// The menu's shortcuts pressed in the text fields of the windows that show
// the menu bar, on a real X server (xvfbrun.h): there the platform's key
// scheme lets a text field claim keys that the offscreen platform leaves to
// the shortcuts (Ctrl+E, "end of line").
#include "commands/mainmenubar.h"
#include "commands/menucommands.h"
#include "core/datafolder.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/formcontrols.h"
#include "document/window1.h"
#include "ledtypes/ledtypeeditor.h"
#include "ledtypes/ledtypelistview.h"
#include "ledtypes/ledtypemodel.h"
#include "liveoutput/window2.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "mainwindowfixture.h"

using namespace tessaly;
using namespace tessaly::testing;

namespace {

// The kinds of text field in the windows with the menu bar.
enum class Field { CanvasWidth, CanvasHeight, CanvasName, GridCell, LedTypeCell };

QString fieldName(Field f)
{
    switch (f) {
    case Field::CanvasWidth:
        return QStringLiteral("canvas width field");
    case Field::CanvasHeight:
        return QStringLiteral("canvas height field");
    case Field::CanvasName:
        return QStringLiteral("canvas name field");
    case Field::GridCell:
        return QStringLiteral("grid list cell editor");
    case Field::LedTypeCell:
        return QStringLiteral("LED type cell editor");
    }
    return QString();
}

const QList<Field> AllFields{Field::CanvasWidth, Field::CanvasHeight, Field::CanvasName, Field::GridCell,
                             Field::LedTypeCell};

// What must hold before a shortcut can be chosen at all.
enum class Before { Nothing, CanvasView, LiveOutputOpen };

void pressKeys(QWidget *widget, const QKeySequence &keys)
{
    const QKeyCombination k = keys[0];
    QTest::keyClick(widget, k.key(), k.keyboardModifiers());
}

} // namespace

Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Before)

class TestMenuKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void ledTypeEditorFromTheCanvasFields_data();
    void ledTypeEditorFromTheCanvasFields();
    void shortcutsReachTheirItems_data();
    void shortcutsReachTheirItems();
    void fieldsKeepTheirEditingKeys_data();
    void fieldsKeepTheirEditingKeys();

private:
    void closeSecondaryWindows();
    void startAfresh();
    QLineEdit *focusField(Field field);

    QTemporaryDir m_dir;
    Window1 *w = nullptr;
    QStringList m_messages;
    int m_openDialogs = 0;
    int m_saveDialogs = 0;
};

void TestMenuKeys::closeSecondaryWindows()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != w && top->isVisible() && top->isWindow())
            top->close();
    }
    QTRY_VERIFY(!Window2::exists());
    QTRY_VERIFY(!ledTypeEditor::exists());
}

// Opens a list cell's editor with a click and a double click, as a user
// does, and answers the editor; nullptr when none opened in the list.
static QLineEdit *openCellEditor(QTableView *list, const QModelIndex &cell)
{
    const QPoint at = list->visualRect(cell).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    return edit && edit->parentWidget() == list->viewport() ? edit : nullptr;
}

// Puts the caret in a field the way a user does, with a click (a double
// click for a list cell), and answers the field.
QLineEdit *TestMenuKeys::focusField(Field field)
{
    QLineEdit *edit = nullptr;
    switch (field) {
    case Field::CanvasWidth:
    case Field::CanvasHeight:
    case Field::CanvasName: {
        if (!activate(w))
            return nullptr;
        edit = field == Field::CanvasWidth ? w->OutH : field == Field::CanvasHeight ? w->OutV : w->CanvasText;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        break;
    }
    case Field::GridCell: {
        if (!activate(w))
            return nullptr;
        edit = openCellEditor(w->GridsList, w->document()->index(0, ColName));
        break;
    }
    case Field::LedTypeCell: {
        ledTypeEditor::showEditor();
        ledTypeEditor *editor = ledTypeEditor::instance();
        if (!QTest::qWaitForWindowExposed(editor) || !activate(editor))
            return nullptr;
        edit = openCellEditor(editor->LEDlist, editor->model()->index(0, 1));
        break;
    }
    }
    return edit && edit->hasFocus() ? edit : nullptr;
}

void TestMenuKeys::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_dir.isValid());
    Services::setMessageHandler([this](const MessageRequest &r, QWidget *) {
        m_messages << r.message;
        return MessageAnswer::Action;
    });
    // Every file dialog is cancelled.
    Services::setOpenFileHandler([this](QWidget *, const QString &, const QString &, const QString &) {
        ++m_openDialogs;
        return QString();
    });
    Services::setSaveFileHandler([this](QWidget *, const QString &, const QString &, const QString &) {
        ++m_saveDialogs;
        return QString();
    });
    ledType t;
    t.mfr = QStringLiteral("Maker");
    t.pn = QStringLiteral("P2.6");
    t.xSize = 20;
    t.ySize = 20;
    App()->types = {t};
    w = showMainWindow(m_dir.path());
    QVERIFY(w);
}

void TestMenuKeys::init()
{
    startAfresh();
}

// The main window alone and active, with one grid, in grid view.
void TestMenuKeys::startAfresh()
{
    closeSecondaryWindows();
    showOneGrid(w);
    w->mScale = 37;
    m_messages.clear();
    m_openDialogs = 0;
    m_saveDialogs = 0;
    QVERIFY(activate(w));
}

void TestMenuKeys::ledTypeEditorFromTheCanvasFields_data()
{
    QTest::addColumn<Field>("field");
    QTest::newRow("canvas width") << Field::CanvasWidth;
    QTest::newRow("canvas name") << Field::CanvasName;
}

// The caret stands in the canvas width field when the program starts.
void TestMenuKeys::ledTypeEditorFromTheCanvasFields()
{
    QFETCH(Field, field);
    QLineEdit *edit = focusField(field);
    QVERIFY(edit);
    QVERIFY(!ledTypeEditor::exists());
    QTest::keyClick(edit, Qt::Key_E, Qt::ControlModifier);
    QTRY_VERIFY(ledTypeEditor::exists() && ledTypeEditor::instance()->isVisible());
    // The field is as it was, its caret not moved to the end.
    QCOMPARE(edit->cursorPosition(), 0);
}

void TestMenuKeys::shortcutsReachTheirItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<Before>("before");

    const auto row = [](const char *name, const char *item, const char *keys, Before before = Before::Nothing) {
        QTest::newRow(name) << QString::fromLatin1(item) << QKeySequence(QString::fromLatin1(keys)) << before;
    };
    row("About, Ctrl+?", "FileAbout", "Ctrl+?");
    row("Preferences, Ctrl+,", "FilePreferences", "Ctrl+,");
    row("Open Grid List, Ctrl+O", "FileOpenXML", "Ctrl+O");
    row("Save Grid List, Ctrl+S", "FileSaveXML", "Ctrl+S");
    row("Save Grid as, Ctrl+Shift+S", "saveGridCanvasMenu", "Ctrl+Shift+S");
    row("Save Default list, Ctrl+Alt+S", "FileSaveDefault", "Ctrl+Alt+S");
    row("LED Type Editor, Ctrl+E", "FileLEDTypeEditor", "Ctrl+E");
    row("Close, Ctrl+W", "FileClose", "Ctrl+W");
    row("Zoom In, Ctrl+=", "ViewZoomIn", "Ctrl+=");
    row("Zoom Out, Ctrl+-", "ViewZoomOut", "Ctrl+-");
    row("Fit Height, Ctrl+3", "ViewFitHeight", "Ctrl+3");
    row("Fit Width, Ctrl+2", "ViewFitWidth", "Ctrl+2");
    row("1 : 1, Ctrl+1", "View11", "Ctrl+1");
    row("De-Select, Ctrl+D", "deSelect", "Ctrl+D");
    row("Grid, Ctrl+Alt+G", "ViewGrid", "Ctrl+Alt+G", Before::CanvasView);
    row("Canvas, Ctrl+Alt+C", "ViewCanvas", "Ctrl+Alt+C");
    row("Live Output, Ctrl+L", "FileOutput", "Ctrl+L");
    row("Fullscreen Output, Ctrl+F", "FileFullscreenOutput", "Ctrl+F", Before::LiveOutputOpen);
}

// Every shortcut of the menu, pressed in each kind of text field, chooses its
// item, which runs the item's command. (Copy, Paste and Undo stay with the
// field: fieldsKeepTheirEditingKeys.)
void TestMenuKeys::shortcutsReachTheirItems()
{
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    QFETCH(Before, before);
    QAction *action = MainMenuBar::item(item);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), keys);

    for (Field field : AllFields) {
        const QString where = QStringLiteral("%1 in the %2").arg(keys.toString(), fieldName(field));
        // Close is offered only while another window than the main one is
        // in front: in the main window's fields it has nothing to choose.
        if (item == QStringLiteral("FileClose") && field != Field::LedTypeCell)
            continue;
        startAfresh();
        if (QTest::currentTestFailed())
            return;
        if (before == Before::CanvasView)
            w->canvasGridSelect(1);
        if (before == Before::LiveOutputOpen) {
            MenuCommands::showLiveOutput();
            QVERIFY(Window2::exists());
            QVERIFY(QTest::qWaitForWindowExposed(Window2::instance()));
        }
        QLineEdit *edit = focusField(field);
        QVERIFY2(edit, qPrintable(where));
        QVERIFY2(action->isEnabled() && action->isVisible(), qPrintable(where));
        QSignalSpy chosen(action, &QAction::triggered);
        pressKeys(edit, keys);
        QVERIFY2(chosen.count() == 1, qPrintable(where + QStringLiteral(" did not choose ") + action->text()));
    }
    startAfresh();
}

void TestMenuKeys::fieldsKeepTheirEditingKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("selectFirst");
    QTest::addColumn<QString>("typedFirst");
    QTest::addColumn<QString>("text");         // the field's text after the keys
    QTest::addColumn<QString>("selectedText"); // its selection after the keys
    QTest::addColumn<QString>("clipboard");    // the clipboard's text after the keys

    QTest::newRow("copy, Ctrl+C") << QKeySequence(QKeySequence::Copy) << true << QString() << "1920" << "1920"
                                  << "1920";
    QTest::newRow("cut, Ctrl+X") << QKeySequence(QKeySequence::Cut) << true << QString() << "" << "" << "1920";
    QTest::newRow("paste, Ctrl+V") << QKeySequence(QKeySequence::Paste) << true << QString() << "77" << "" << "77";
    QTest::newRow("undo, Ctrl+Z") << QKeySequence(QKeySequence::Undo) << true << "5" << "1920" << "1920" << "77";
    QTest::newRow("select all, Ctrl+A") << QKeySequence(QKeySequence::SelectAll) << false << QString() << "1920"
                                        << "1920" << "77";
}

// Copy, cut, paste, undo and select all act in the field; no menu item is
// chosen (Copy, Paste and Undo have those shortcuts too).
void TestMenuKeys::fieldsKeepTheirEditingKeys()
{
    QFETCH(QKeySequence, keys);
    QFETCH(bool, selectFirst);
    QFETCH(QString, typedFirst);
    QFETCH(QString, text);
    QFETCH(QString, selectedText);
    QFETCH(QString, clipboard);

    for (Field field : AllFields) {
        const QString where = QStringLiteral("%1 in the %2").arg(keys.toString(), fieldName(field));
        startAfresh();
        if (QTest::currentTestFailed())
            return;
        QLineEdit *edit = focusField(field);
        QVERIFY2(edit, qPrintable(where));
        QList<std::shared_ptr<QSignalSpy>> spies;
        for (const QString &name : MainMenuBar::itemNames())
            spies << std::make_shared<QSignalSpy>(MainMenuBar::item(name), &QAction::triggered);
        QApplication::clipboard()->setText(QStringLiteral("77"));
        edit->setText(QStringLiteral("1920"));
        if (selectFirst)
            edit->selectAll();
        QTest::keyClicks(edit, typedFirst);
        pressKeys(edit, keys);
        QVERIFY2(edit->hasFocus(), qPrintable(where));
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->selectedText(), selectedText);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        for (const auto &spy : spies)
            QVERIFY2(spy->isEmpty(), qPrintable(where));
    }
    startAfresh();
}

int main(int argc, char **argv)
{
    return xvfbSuiteMain<TestMenuKeys>(argc, argv);
}

#include "tst_menukeys.moc"
