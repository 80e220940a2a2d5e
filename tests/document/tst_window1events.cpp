// The main window's own events: opening, closing with the unsaved-changes
// question, activation and File > Close, the colour keys and the Alt key.
#include "commands/mainmenubar.h"
#include "core/datafolder.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/formcontrols.h"
#include "document/window1.h"

#include <QAction>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

namespace {
// Filled by captureDebug for as long as the program runs. A test that reads it through
// overrideLines has to clear it first, or it sees the output of earlier tests too.
QStringList g_debugLines;
QtMessageHandler g_previousHandler = nullptr;

// Collects debug text and hands each message on to the handler that was there before, so the test
// log still prints as usual.
void captureDebug(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtDebugMsg)
        g_debugLines << text;
    // Null until qInstallMessageHandler has returned in initTestCase; a message that arrives
    // before then is not passed on.
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// The override lines among the debug output.
QStringList overrideLines()
{
    // A line counts when the whole of it equals one of these names. Other debug output, even a
    // longer line with a colour word in it, is left out.
    static const QStringList names = {"Normal", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow"};
    QStringList out;
    for (const QString &l : std::as_const(g_debugLines)) {
        if (names.contains(l))
            out << l;
    }
    return out;
}
} // namespace

// Qt Test runs the slots in the order declared here, in one process, so they share the single
// Window1 and the state behind App(). Tests of the opening build a new window with freshWindow();
// the later ones take Window1::instance() as they find it and set the fields they depend on first.
// A new slot must leave the overrides, the callbacks and App() as it found them.
class TestWindow1Events : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void beforeAndAfterOpening();
    void startTimerFiresOnce();
    void firstRowFromFirstLedType();
    void darkModeKeepsPlatformLook();
    void colourKeys_data();
    void colourKeys();
    void colourKeysReachTheWindowFromTheGridList();
    void activationHidesClose();
    void closing_data();
    void closing();
    void altKeyThroughOptionTimer();

private:
    Window1 *freshWindow();
    QTemporaryDir m_dir;
};

// Deletes the present window, if there is one, so that instance() has to build a new one and its
// opening runs again. Pointers to the old window or its controls dangle after this call.
Window1 *TestWindow1Events::freshWindow()
{
    // Asking instance() alone would give a window in any case, even one made just to be deleted.
    if (Window1::exists())
        delete Window1::instance();
    return Window1::instance();
}

void TestWindow1Events::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The folder and the two overrides are set before the first window is built:
    // beforeAndAfterOpening expects the light-mode fill on a window that has not been shown yet.
    setDataFolderOverride(m_dir.path());
    Services::setDarkModeOverride(false);
    Services::setAltKeyOverride(false);
    g_previousHandler = qInstallMessageHandler(captureDebug);
}

// Checks the window twice: as construction leaves it, then after show() and the first paint. The
// pairs to compare are maxsize (32767, then 16000), palette (null, then the standard table) and
// the panel's fill.
void TestWindow1Events::beforeAndAfterOpening()
{
    Window1 *w = freshWindow();
    QSignalSpy startCheck(w->updateTime, &QTimer::timeout);
    QCOMPARE(w->maxsize, 32767);
    QVERIFY(!w->rebuild);
    QVERIFY(w->palette == nullptr);
    QCOMPARE(w->mScale, 54.0);
    QVERIFY(!w->GorC);
    QCOMPARE(w->PicIndex, 0);
    QCOMPARE(w->bgOveride, QStringLiteral("Normal"));
    QCOMPARE(w->previous, QStringLiteral("Normal"));
    // The panel's own opening ran: its light-mode fill.
    QCOMPARE(w->midControlsGroup->fillColor(), QColor(0xF4, 0xF4, 0xF4));

    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->maxsize, 16000);
    // Opening asked for the shown grid to be rendered; the editor's first
    // paint did so and cleared the request.
    QTRY_VERIFY(!w->document()->rowAt(0).picture.isNull());
    QVERIFY(!w->rebuild);
    QVERIFY(!w->openApp);
    // Compares addresses: the window must point at the shared standard table, so an equal copy
    // would fail.
    QVERIFY(w->palette == &PaletteTable::standard());
    QCOMPARE(w->formWidget()->palette().color(QPalette::Window), QColor(0x51, 0x53, 0x52));
    QCOMPARE(w->midControlsGroup->fillColor(), QColor(0x51, 0x53, 0x52));
    QCOMPARE(w->Rectangle3->fillColor(), QColor(Qt::white));
    QCOMPARE(w->Rectangle3->borderColor(), QColor(Qt::white));
    QCOMPARE(w->Rectangle4->fillColor(), QColor(Qt::white));
    QCOMPARE(w->x(), QGuiApplication::screens().first()->geometry().left());
}

void TestWindow1Events::startTimerFiresOnce()
{
    Window1 *w = freshWindow();
    QSignalSpy fired(w->updateTime, &QTimer::timeout);
    // The timer already runs after construction, without show().
    QVERIFY(w->updateTime->isActive());
    // The 30 seconds are an upper bound; wait() returns as soon as the signal comes.
    QVERIFY(fired.wait(30000));
    QCOMPARE(fired.count(), 1);
    QVERIFY(!w->updateTime->isActive()); // single shot: it does not come again
}

void TestWindow1Events::firstRowFromFirstLedType()
{
    // Set before freshWindow(), because the first row is filled while the window is built. The
    // second type has other tile sizes, 128 against 192, so taking the wrong entry would show.
    App()->types = {ledType{QStringLiteral("Maker"), QStringLiteral("PX-2.6"), 192, 192, 1500, 180, 500, 500, 7.5},
                    ledType{QStringLiteral("Maker"), QStringLiteral("PX-3.9"), 128, 128, 1500, 180, 500, 500, 7.5}};
    Window1 *w = freshWindow();
    const GridRow &first = w->document()->rowAt(0);
    QCOMPARE(first.text[ColTileX], QStringLiteral("192"));
    QCOMPARE(first.text[ColTileY], QStringLiteral("192"));
    QCOMPARE(first.type, QStringLiteral("PX-2.6"));
    QCOMPARE(w->document()->data(w->document()->index(0, ColType)).toString(), QStringLiteral("PX-2.6"));
    QCOMPARE(first.text[ColCols], QStringLiteral("15"));
    QCOMPARE(first.name(), QStringLiteral("Screen One"));
    // Windows built by later tests must find an empty type list again.
    App()->types.clear();
}

void TestWindow1Events::darkModeKeepsPlatformLook()
{
    // Must come before freshWindow(), as the look is chosen from this answer when the window
    // opens.
    Services::setDarkModeOverride(true);
    Window1 *w = freshWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->midControlsGroup->fillColor(), QColor(0x1E, 0x1E, 0x1E));
    QVERIFY(!w->formWidget()->autoFillBackground());
    QCOMPARE(w->Rectangle3->borderColor(), QColor(Qt::black));
    Services::setDarkModeOverride(false);
    // Replaces the dark window with a light one, since later tests pick up whatever instance()
    // returns.
    freshWindow();
}

void TestWindow1Events::colourKeys_data()
{
    // Each step: "+k" presses k, "-k" releases it. Expected: the override
    // after the last step and the override lines written on the way (one per
    // change, none for a repeated key).
    QTest::addColumn<QStringList>("steps");
    // The override is compared as text, with "Normal" standing for no colour.
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("r down and up") << QStringList{"+r", "-r"} << "Normal" << QStringList{"Red", "Normal"};
    QTest::newRow("held r repeats once") << QStringList{"+r", "+r", "+r"} << "Red" << QStringList{"Red"};
    QTest::newRow("each colour") << QStringList{"+g", "+b", "+c", "+m", "+y"} << "Yellow"
                                 << QStringList{"Green", "Blue", "Cyan", "Magenta", "Yellow"};
    QTest::newRow("capital R is another key") << QStringList{"+R"} << "Normal" << QStringList{};
    // The press and release of x fall while r is held: neither may write a line or end the red, so
    // the lines stay Red, Normal.
    QTest::newRow("r then x") << QStringList{"+r", "+x", "-x", "-r"} << "Normal" << QStringList{"Red", "Normal"};
    QTest::newRow("other key up keeps colour") << QStringList{"+g", "-x"} << "Green" << QStringList{"Green"};
}

void TestWindow1Events::colourKeys()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, after);
    QFETCH(QStringList, lines);
    Window1 *w = Window1::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The window is shared between the data rows, and a row such as "each colour" ends with a
    // colour still set.
    w->bgOveride = w->previous = QStringLiteral("Normal");
    g_debugLines.clear();
    for (const QString &step : steps) {
        const char key = step.at(1).toLatin1();
        // A capital is sent with Shift, as a keyboard would send it.
        const Qt::KeyboardModifiers mods = QChar(key).isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        if (step.startsWith('+'))
            QTest::keyPress(w, key, mods);
        else
            QTest::keyRelease(w, key, mods);
        // After a step has been handled the two fields agree again, whether or not the step
        // changed the colour.
        QCOMPARE(w->previous, w->bgOveride);
    }
    QCOMPARE(w->bgOveride, after);
    QCOMPARE(overrideLines(), lines);
    // The "held r" row ends with r still down; this lets it go before the next row.
    QTest::keyRelease(w, 'r');
}

void TestWindow1Events::colourKeysReachTheWindowFromTheGridList()
{
    Window1 *w = Window1::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->bgOveride = w->previous = QStringLiteral("Normal");
    // Sent to the list and not to the window, so the override changes just when the list lets the
    // key through to its window.
    QTest::keyPress(w->GridsList, 'm');
    QCOMPARE(w->bgOveride, QStringLiteral("Magenta"));
    QTest::keyRelease(w->GridsList, 'm');
    QCOMPARE(w->bgOveride, QStringLiteral("Normal"));
}

void TestWindow1Events::activationHidesClose()
{
    Window1 *w = Window1::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QAction *close = w->FileClose();
    QVERIFY(close);
    QCOMPARE(close, MainMenuBar::FileClose());
    QWidget other;
    // Another window has to be active first, or activating w would be no change and bring no
    // event.
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Made visible while w is inactive, so that the activation is what hides it.
    close->setVisible(true);
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_VERIFY(!close->isVisible());
}

void TestWindow1Events::closing_data()
{
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("unsavedAfter");
    // The prepared answer is Cancel, which would keep the window open. That it closes shows that
    // no question was asked.
    QTest::newRow("nothing unsaved") << false << int(MessageAnswer::Cancel) << true << false << true << false;
    QTest::newRow("Save") << true << int(MessageAnswer::Action) << true << true << true << false;
    // A failed save counts like a refusal: the window stays open and the changes stay marked as
    // unsaved.
    QTest::newRow("Save, file not written") << true << int(MessageAnswer::Action) << false << true << false << true;
    QTest::newRow("Don't Save") << true << int(MessageAnswer::Alternate) << true << true << true << false;
    QTest::newRow("Cancel") << true << int(MessageAnswer::Cancel) << true << true << false << true;
}

void TestWindow1Events::closing()
{
    QFETCH(bool, unsaved);
    QFETCH(int, answer);
    QFETCH(bool, saveWorks);
    QFETCH(bool, asked);
    QFETCH(bool, closes);
    QFETCH(bool, unsavedAfter);

    Window1 *w = Window1::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QAction *close = w->FileClose();
    close->setVisible(true);
    int saves = 0;
    App()->setSaveDocumentHook([&] {
        ++saves;
        return saveWorks;
    });
    QStringList titles;
    Services::setMessageHandler([&](const MessageRequest &r, QWidget *) {
        // Titles are collected in a list, so a question asked twice fails the comparison below.
        titles << r.title;
        return MessageAnswer(answer);
    });
    App()->newChanges = unsaved;

    QCOMPARE(w->close(), closes);
    QCOMPARE(!titles.isEmpty(), asked);
    if (asked)
        QCOMPARE(titles, QStringList{"Un-saved Changes"});
    // One save is expected even when it fails, since the hook counts the call before it returns
    // its result.
    QCOMPARE(saves, answer == int(MessageAnswer::Action) && unsaved ? 1 : 0);
    QCOMPARE(w->isVisible(), !closes);
    QCOMPARE(App()->newChanges, unsavedAfter);
    // A refused close changes nothing else; a close hides File > Close.
    QCOMPARE(close->isVisible(), !closes);

    // The hook and the handler refer to locals of this function and must not outlive it.
    App()->setSaveDocumentHook({});
    Services::setMessageHandler({});
    App()->newChanges = false;
}

void TestWindow1Events::altKeyThroughOptionTimer()
{
    Window1 *w = Window1::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->optionTimer1->isActive());

    // Grid view: the Alt key changes no highlight on the way down.
    w->GorC = false;
    // A marker value: it must survive the key going down and be emptied when the key comes up.
    w->listState = QStringLiteral("normal");
    Services::setAltKeyOverride(true);
    // The key state is picked up by the timer's next tick, so the test has to wait for it.
    QTRY_VERIFY(w->optionTimer1->altDown());
    QCOMPARE(w->listState, QStringLiteral("normal"));
    Services::setAltKeyOverride(false);
    QTRY_VERIFY(!w->optionTimer1->altDown());
    QCOMPARE(w->listState, QString());

    // Canvas view: Alt down highlights the offset cells, Alt up clears it.
    w->GorC = true;
    Services::setAltKeyOverride(true);
    QTRY_COMPARE(w->listState, QStringLiteral("altPressed"));
    Services::setAltKeyOverride(false);
    QTRY_COMPARE(w->listState, QString());
    w->GorC = false;
}

int main(int argc, char **argv)
{
    // Written out in place of QTEST_MAIN because the tests need a TessalyApp: they set types,
    // newChanges and the save hook on App().
    TessalyApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindow1Events test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window1events.moc"
