// Text typed and not entered when a command is chosen, on a real X server
// (xvfbrun.h): there a dialog that opens takes the focus from the field, and
// that ends the field's edit while the command is already under way. Every
// command of the menus and of the window's buttons, and the window's closing,
// must see the edit ended first, exactly as Return ends it. The dialogs are
// the real ones, answered by the test.
#include "commands/mainmenubar.h"
#include "document/formcontrols.h"
#include "files/gridlistfile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "mainwindowfixture.h"

using namespace tessaly;
using namespace tessaly::testing;

namespace {

// The fields a user types into and leaves without Return.
enum class Field { GridRows, CanvasWidth, CanvasName };

// How the command is chosen.
enum class Way { Keys, MenuByMouse, ButtonByMouse, WindowClosed };

} // namespace

Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Way)

class TestPendingEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void gridListSavesTakeTheTypedText_data();
    void gridListSavesTakeTheTypedText();
    void pictureSavesTakeTheTypedText_data();
    void pictureSavesTakeTheTypedText();
    // Last: without the mend these end the program.
    void questionComesFirst_data();
    void questionComesFirst();
    void longLoadedTextsAreNotEdits();

private:
    QLineEdit *typeInto(Field field, const QString &typed);
    void choose(Way way, const QString &item);
    QString documentText(Field field) const;
    void answerDialog();

    QTemporaryDir m_dir;
    Window1 *w = nullptr;
    QTimer m_answerer;
    QString m_savePath;     // what the next save dialog is given
    QString m_boxAnswer;    // the button the next message boxes are answered with
    QStringList m_messages; // every message box's text, in order
    QStringList m_dialogs;  // every file dialog's title
    int m_files = 0;
};

// The real dialogs, answered as a user does: a save dialog gets the path
// in its name field and Return, a message box a click on the chosen button.
void TestPendingEdit::answerDialog()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
        m_dialogs << dialog->windowTitle();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name && !m_savePath.isEmpty()) {
            name->setText(m_savePath);
            QTest::keyClick(name, Qt::Key_Return);
        }
        if (dialog->isVisible())
            dialog->reject();
    } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        m_messages << box->text();
        QAbstractButton *chosen = box->buttons().value(0);
        for (QAbstractButton *b : box->buttons()) {
            if (b->text().remove(QLatin1Char('&')) == m_boxAnswer)
                chosen = b;
        }
        QTest::mouseClick(chosen, Qt::LeftButton);
    }
}

void TestPendingEdit::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_dir.isValid());
    w = showMainWindow(m_dir.path());
    QVERIFY(w);
    connect(&m_answerer, &QTimer::timeout, this, &TestPendingEdit::answerDialog);
    m_answerer.start(20);
}

// The main window active, with one grid of 4 by 3 tiles of 20 pixels, in
// grid view, nothing changed.
void TestPendingEdit::init()
{
    showOneGrid(w);
    m_messages.clear();
    m_dialogs.clear();
    m_boxAnswer = QStringLiteral("OK");
    m_savePath = m_dir.filePath(QStringLiteral("saved%1").arg(++m_files));
    QFile::remove(dataFilePath(QStringLiteral("default.ty3")));
    QVERIFY(activate(w));
}

// Types into a field as a user does, a click (a double click for a list
// cell) and the keys, and leaves the caret there: no Return, no Tab.
QLineEdit *TestPendingEdit::typeInto(Field field, const QString &typed)
{
    QLineEdit *edit = nullptr;
    if (field == Field::GridRows) {
        const QPoint at = w->GridsList->visualRect(w->document()->index(0, ColRows)).center();
        QTest::mouseClick(w->GridsList->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->GridsList->viewport(), Qt::LeftButton, {}, at);
        edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    } else {
        edit = field == Field::CanvasWidth ? w->OutH : w->CanvasText;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    }
    if (!edit || !edit->hasFocus())
        return nullptr;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, typed);
    return edit->text() == typed ? edit : nullptr;
}

// Chooses a menu item (by its shortcut or with the mouse in its menu), a
// button of the window (a click), or closes the window.
void TestPendingEdit::choose(Way way, const QString &item)
{
    switch (way) {
    case Way::Keys: {
        const QKeyCombination keys = MainMenuBar::item(item)->shortcut()[0];
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
        break;
    }
    case Way::MenuByMouse: {
        auto *bar = qobject_cast<QMenuBar *>(w->menuWidget());
        QVERIFY(bar);
        QAction *action = MainMenuBar::item(item);
        for (QAction *top : bar->actions()) {
            QMenu *menu = top->menu();
            if (!menu || !menu->actions().contains(action))
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            QTRY_VERIFY(menu->isVisible());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
        QFAIL(qPrintable(item + QStringLiteral(" is in no menu of the bar")));
        break;
    }
    case Way::ButtonByMouse: {
        auto *button = w->findChild<QWidget *>(item);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        break;
    }
    case Way::WindowClosed:
        w->close();
        break;
    }
}

QString TestPendingEdit::documentText(Field field) const
{
    switch (field) {
    case Field::GridRows:
        return w->document()->rowAt(0).text[ColRows];
    case Field::CanvasWidth:
        return w->document()->canvas().outH;
    case Field::CanvasName:
        return w->document()->canvas().canvasName;
    }
    return QString();
}

void TestPendingEdit::gridListSavesTakeTheTypedText_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("item");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QStringList>("shown"); // the messages of the edit's end
    QTest::addColumn<QString>("saved");

    const QString save = QStringLiteral("FileSaveXML");
    const QString saveDefault = QStringLiteral("FileSaveDefault");
    QTest::newRow("rows, Ctrl+S") << Field::GridRows << "7" << save << Way::Keys << QStringList() << "7";
    QTest::newRow("rows, Save Grid List by mouse")
        << Field::GridRows << "7" << save << Way::MenuByMouse << QStringList() << "7";
    QTest::newRow("rows, Save Default list by keys")
        << Field::GridRows << "7" << saveDefault << Way::Keys << QStringList() << "7";
    QTest::newRow("rows as an expression, by mouse")
        << Field::GridRows << "2*3" << save << Way::MenuByMouse << QStringList() << "6";
    QTest::newRow("rows too big, Ctrl+S: the remembered rows")
        << Field::GridRows << "5000" << save << Way::Keys << QStringList{"Too Big!"} << "3";
    QTest::newRow("width, Ctrl+S") << Field::CanvasWidth << "1234" << save << Way::Keys << QStringList() << "1234";
    QTest::newRow("width, Save Grid List by mouse")
        << Field::CanvasWidth << "1234" << save << Way::MenuByMouse << QStringList() << "1234";
    QTest::newRow("width as an expression, Ctrl+S: its value")
        << Field::CanvasWidth << "4*480" << save << Way::Keys << QStringList() << "1920";
    QTest::newRow("width too big, Ctrl+S: the largest")
        << Field::CanvasWidth << "99999" << save << Way::Keys << QStringList{"Too Big!"} << "16000";
    QTest::newRow("width, Save Default list by mouse")
        << Field::CanvasWidth << "1234" << saveDefault << Way::MenuByMouse << QStringList() << "1234";
    QTest::newRow("name, Ctrl+S") << Field::CanvasName << "Wall" << save << Way::Keys << QStringList() << "Wall";
    QTest::newRow("name, Save Grid List by mouse")
        << Field::CanvasName << "Wall" << save << Way::MenuByMouse << QStringList() << "Wall";
}

// The saved file holds what the field showed, ended as Return ends it, and
// the save leaves nothing unsaved behind.
void TestPendingEdit::gridListSavesTakeTheTypedText()
{
    QFETCH(Field, field);
    QFETCH(QString, typed);
    QFETCH(QString, item);
    QFETCH(Way, way);
    QFETCH(QString, saved);

    QVERIFY(typeInto(field, typed));
    choose(way, item);
    const bool toDefault = item == QStringLiteral("FileSaveDefault");
    const QString path = toDefault ? dataFilePath(QStringLiteral("default.ty3")) : m_savePath + QStringLiteral(".ty3");
    QTRY_VERIFY(QFile::exists(path));
    QCOMPARE(m_dialogs.size(), toDefault ? 0 : 1);
    QTEST(m_messages, "shown");

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const GridListFileContent content = parseGridList(file.readAll(), CanvasSettings());
    QVERIFY(content.ok());
    QCOMPARE(content.data.rows.size(), 1);
    const QString inFile = field == Field::GridRows     ? content.data.rows.at(0).text[ColRows]
                           : field == Field::CanvasWidth ? content.data.canvas.outH
                                                         : content.data.canvas.canvasName;
    QCOMPARE(inFile, saved);
    QCOMPARE(documentText(field), saved);
    // The edit ended before the save: nothing is left unsaved, and nothing
    // ends it again afterwards.
    QVERIFY(!App()->newChanges);
    QCoreApplication::processEvents();
    QVERIFY(!App()->newChanges);
    QTEST(m_messages, "shown");
}

void TestPendingEdit::pictureSavesTakeTheTypedText_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("canvasView");
    QTest::addColumn<QString>("item");
    QTest::addColumn<Way>("way");
    QTest::addColumn<QSize>("picture");

    QTest::newRow("rows, Save All Grids As.. button")
        << Field::GridRows << "7" << false << "SaveAsGrid" << Way::ButtonByMouse << QSize(80, 140);
    QTest::newRow("rows, Save Grid as Ctrl+Shift+S")
        << Field::GridRows << "7" << false << "saveGridCanvasMenu" << Way::Keys << QSize(80, 140);
    QTest::newRow("width, Save Canvas As.. button")
        << Field::CanvasWidth << "1234" << true << "SaveAsCanvas" << Way::ButtonByMouse << QSize(1234, 360);
    QTest::newRow("width, Save Canvas as by mouse")
        << Field::CanvasWidth << "1234" << true << "saveGridCanvasMenu" << Way::MenuByMouse << QSize(1234, 360);
}

// The pictures saved are those of the typed values.
void TestPendingEdit::pictureSavesTakeTheTypedText()
{
    QFETCH(Field, field);
    QFETCH(QString, typed);
    QFETCH(bool, canvasView);
    QFETCH(QString, item);
    QFETCH(Way, way);
    QFETCH(QSize, picture);

    if (canvasView)
        w->canvasGridSelect(1);
    QVERIFY(typeInto(field, typed));
    choose(way, item);
    const QString path = m_savePath + QStringLiteral(".png");
    QTRY_VERIFY(QFile::exists(path));
    QCOMPARE(QImage(path).size(), picture);
    QCOMPARE(documentText(field), typed);
    // A picture is no save of the document: the edit is still unsaved.
    QVERIFY(App()->newChanges);
}

void TestPendingEdit::questionComesFirst_data()
{
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("item");
    QTest::addColumn<Way>("way");

    QTest::newRow("rows, Exit") << Field::GridRows << "7" << "FileQuit" << Way::MenuByMouse;
    QTest::newRow("width, Exit") << Field::CanvasWidth << "1234" << "FileQuit" << Way::MenuByMouse;
    QTest::newRow("name, Exit") << Field::CanvasName << "Wall" << "FileQuit" << Way::MenuByMouse;
    QTest::newRow("rows, Open Ctrl+O") << Field::GridRows << "7" << "FileOpenXML" << Way::Keys;
    QTest::newRow("rows, window closed") << Field::GridRows << "7" << "" << Way::WindowClosed;
    QTest::newRow("width, window closed") << Field::CanvasWidth << "1234" << "" << Way::WindowClosed;
    QTest::newRow("name, window closed") << Field::CanvasName << "Wall" << "" << Way::WindowClosed;
}

// A typed value is a change: leaving the document, or the program, asks
// about it first. Cancel keeps both.
void TestPendingEdit::questionComesFirst()
{
    QFETCH(Field, field);
    QFETCH(QString, typed);
    QFETCH(QString, item);
    QFETCH(Way, way);

    m_boxAnswer = QStringLiteral("Cancel");
    QVERIFY(typeInto(field, typed));
    choose(way, item);
    QTRY_COMPARE(m_messages, QStringList{QStringLiteral("Do you want to save changes to this document before closing?")});
    QVERIFY(m_dialogs.isEmpty());
    QVERIFY(w->isVisible());
    QCOMPARE(documentText(field), typed);
    QVERIFY(App()->newChanges);
}

int main(int argc, char **argv)
{
    return xvfbSuiteMain<TestPendingEdit>(argc, argv);
}

#include "tst_pendingedit.moc"

// Texts a file brings are not edits: a canvas name far longer than a line
// edit holds by default stays whole through a command and a save, and
// leaves nothing unsaved.
void TestPendingEdit::longLoadedTextsAreNotEdits()
{
    const QString name = QString(40000, QLatin1Char('N'));
    const QString path = m_dir.filePath(QStringLiteral("long name.ty3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gridList><canvas outH=\"1920\" outV=\"1080\" canvasName=\""
               + name.toLatin1()
               + "\"><grid gridName=\"G\" tileX=\"20\" tileY=\"20\" cols=\"4\" rows=\"3\" offX=\"0\" offY=\"0\" "
                 "background=\"25% Colour\"/></canvas></gridList>\n");
    file.close();
    w->LoadFileXml(path);
    QVERIFY(w->lastLoadOk);
    QCOMPARE(w->document()->canvas().canvasName, name);
    QVERIFY(!App()->newChanges);
    QVERIFY(activate(w));

    choose(Way::Keys, QStringLiteral("ViewZoomIn"));
    QCOMPARE(w->document()->canvas().canvasName, name);
    QVERIFY(!App()->newChanges);

    choose(Way::Keys, QStringLiteral("FileSaveXML"));
    QTRY_VERIFY(QFile::exists(m_savePath + QStringLiteral(".ty3")));
    QFile saved(m_savePath + QStringLiteral(".ty3"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const GridListFileContent content = parseGridList(saved.readAll(), CanvasSettings());
    QVERIFY(content.ok());
    QCOMPARE(content.data.canvas.canvasName.size(), name.size());
    QVERIFY(m_messages.isEmpty());
}
