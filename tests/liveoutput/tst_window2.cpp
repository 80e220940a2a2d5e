// The live output window on one display: opening and closing through the
// button, the menu and their shortcuts, the sliders, full screen and Escape,
// frames with and without bars, repaints, resizes and the main window's
// closing.
#include "commands/mainmenubar.h"
#include "core/sharedcontrols.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>

#include "livefixture.h"

using namespace tessaly;
using namespace tessaly::testing;

class TestWindow2 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openAndCloseWithTheButton();
    void onlyOneWindowFromTheMenu();
    void slidersReachAnOpenWindowOnly();
    void fullScreenAndEscape();
    void fullScreenCommandWhileClosedDoesNothing();
    void canvasOneToOneInFullScreen();
    void barsMoveAndPauseStandsStill();
    void newCanvasShowsWhilePaused();
    void refreshFollowsTheSelection();
    void resizeRemakesTheFrame();
    void closeShortcutInTheWindow();
    void destroyedWhileOpenStopsDrawing();
    void mainWindowClosingClosesTheOutput();

private:
    Window2 *openByButton();
    QTemporaryDir m_dir;
    Window1 *w = nullptr;
};

void TestWindow2::initTestCase()
{
    QVERIFY(m_dir.isValid());
    quietServices(m_dir.path());
    w = shownMainWindow();
    QVERIFY(w);
}

void TestWindow2::init()
{
    App()->newChanges = false;
    w->Hscroll->setChecked(true);
    w->Vscroll->setChecked(true);
    w->CursorColour->setChecked(true);
    w->GridsList->clearSelection();
}

void TestWindow2::cleanup()
{
    if (Window2::exists())
        Window2::instance()->close();
    QTRY_VERIFY(!Window2::exists());
    w->SpeedSlide->setValue(1);
    w->SizeSlide->setValue(1);
}

Window2 *TestWindow2::openByButton()
{
    QTest::mouseClick(w->LiveBtn, Qt::LeftButton);
    if (!Window2::exists())
        return nullptr;
    Window2 *o = Window2::instance();
    if (!QTest::qWaitForWindowExposed(o))
        return nullptr;
    return o;
}

void TestWindow2::openAndCloseWithTheButton()
{
    const QList<QWidget *> controls{w->Vscroll,  w->Hscroll,  w->SpeedSlide,   w->SizeSlide,     w->Label13,
                                    w->Label15,  w->CursorColour, w->LabelClass03, w->LabelClass04, w->LabelClass05};
    QAction *fullScreen = MainMenuBar::FileFullscreenOutput();
    QAction *close = MainMenuBar::FileClose();
    close->setVisible(false);
    for (QWidget *c : controls)
        QVERIFY(c->isHidden());
    QVERIFY(!fullScreen->isVisible());

    Window2 *o = openByButton();
    QVERIFY(o);
    QCOMPARE(o->windowTitle(), QStringLiteral("Live Output"));
    QVERIFY(w->OutputIsOpen);
    QVERIFY(w->win2Open);
    for (QWidget *c : controls)
        QVERIFY2(!c->isHidden(), qPrintable(c->objectName()));
    QVERIFY(fullScreen->isVisible());
    QVERIFY(close->isVisible());
    QVERIFY(o->workerRunning());
    // One display: 600 x 400 right beside the main window; the canvas keeps its size.
    QCOMPARE(o->QWidget::size(), QSize(600, 400));
    QCOMPARE(o->geometry().topLeft(), QPoint(w->geometry().left() + w->geometry().width(), w->geometry().top()));
    QCOMPARE(w->OutH->text(), QStringLiteral("1920"));
    QCOMPARE(w->OutV->text(), QStringLiteral("1080"));
    QVERIFY(!App()->newChanges);

    QTest::mouseClick(w->LiveBtn, Qt::LeftButton);
    QVERIFY(!Window2::exists());
    QVERIFY(!w->OutputIsOpen);
    QVERIFY(!w->win2Open);
    for (QWidget *c : controls)
        QVERIFY(c->isHidden());
    QVERIFY(!fullScreen->isVisible());
    // Closing leaves File > Close to the window that comes to the front.
    QVERIFY(close->isVisible());
    QVERIFY(w->Hscroll->isChecked());
}

void TestWindow2::onlyOneWindowFromTheMenu()
{
    QAction *item = MainMenuBar::item(QStringLiteral("FileOutput"));
    item->trigger();
    QVERIFY(Window2::exists());
    Window2 *first = Window2::instance();
    item->trigger();
    QCOMPARE(Window2::instance(), first);
    // The command never closes it; the button does.
    QVERIFY(w->OutputIsOpen);
    QTest::mouseClick(w->LiveBtn, Qt::LeftButton);
    QVERIFY(!Window2::exists());
    // Ctrl+L in the main window opens a fresh one with the defaults.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(Window2::exists());
    QCOMPARE(Window2::instance()->prevGrid, -1);
}

void TestWindow2::slidersReachAnOpenWindowOnly()
{
    w->SpeedSlide->setValue(4);
    w->SizeSlide->setValue(7);
    QVERIFY(!Window2::exists());
    Window2 *o = openByButton();
    QVERIFY(o);
    // The window starts with what the sliders show.
    QCOMPARE(o->speed, 4);
    QCOMPARE(o->size, 7);
    QTest::keyClick(w->SpeedSlide, Qt::Key_Left);
    QCOMPARE(o->speed, 3);
    QTest::keyClick(w->SizeSlide, Qt::Key_Right);
    QCOMPARE(o->size, 8);
    o->close();
    QVERIFY(!Window2::exists());
    w->SpeedSlide->setValue(5);
    QVERIFY(!Window2::exists());
}

void TestWindow2::fullScreenAndEscape()
{
    Window2 *o = openByButton();
    QVERIFY(o);
    const QRect beside = o->geometry();
    o->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o));
    QTest::keyClick(o, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(o->isFullScreen());
    QTRY_COMPARE(o->geometry(), o->screen()->geometry());
    const QSize screen = o->screen()->geometry().size() * o->screen()->devicePixelRatio();
    QCOMPARE(w->OutH->text(), QString::number(screen.width()));
    QCOMPARE(w->OutV->text(), QString::number(screen.height()));
    QCOMPARE(w->OutCanvas.size(), screen);
    QVERIFY(!App()->newChanges);

    // Other keys do nothing; Escape leaves full screen, back to the window
    // beside the main window; the fields stay.
    QTest::keyClick(o, Qt::Key_A);
    QVERIFY(o->isFullScreen());
    QTest::keyClick(o, Qt::Key_Escape);
    QVERIFY(!o->isFullScreen());
    QTRY_COMPARE(o->geometry(), beside);
    QCOMPARE(w->OutH->text(), QString::number(screen.width()));
    QTest::keyClick(o, Qt::Key_Escape);
    QVERIFY(!o->isFullScreen());
    w->document()->setCanvas(CanvasSettings{});
}

void TestWindow2::fullScreenCommandWhileClosedDoesNothing()
{
    MainMenuBar::FileFullscreenOutput()->trigger();
    QVERIFY(!Window2::exists());
    QCOMPARE(w->OutH->text(), QStringLiteral("1920"));
}

void TestWindow2::canvasOneToOneInFullScreen()
{
    Window2 *o = openByButton();
    QVERIFY(o);
    w->Hscroll->setChecked(false);
    w->Vscroll->setChecked(false);
    Window2::fullScreenOutput();
    QTRY_COMPARE(o->frameSize(), w->OutCanvas.size());
    QTRY_COMPARE(o->shownFrame().size(), w->OutCanvas.size());
    QTRY_VERIFY(o->shownFrame() == w->OutCanvas.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    w->document()->setCanvas(CanvasSettings{});
}

void TestWindow2::barsMoveAndPauseStandsStill()
{
    Window2 *o = openByButton();
    QVERIFY(o);
    const QSize frame = o->frameSize();
    QTRY_VERIFY(!o->shownFrame().isNull());
    QTRY_VERIFY(o->positions().xPos > 5);
    // Red vertical bar, green horizontal one, 1 pixel thick.
    QImage f = o->shownFrame();
    QCOMPARE(f.size(), frame);
    const LivePositions p = o->positions();
    QVERIFY(p.xPos < frame.width() + 10);
    QVERIFY(o->threadEnable);

    // White bars when the colour box is clear.
    w->CursorColour->setChecked(false);
    QTRY_VERIFY(runOf(o->shownFrame(), frame.height() - 1, Qt::white).second == 1
                || runDown(o->shownFrame(), frame.width() - 1, Qt::white).second == 1);

    // Both off: the bars stand still and the frame shows none.
    w->Hscroll->setChecked(false);
    w->Vscroll->setChecked(false);
    QTRY_VERIFY(!o->threadEnable);
    // A frame without bars comes on show, and the positions and the frame
    // then stand still (a barless frame drawn just before the pause, with
    // the bars past the edge, may still be followed by one more).
    LivePositions held;
    QImage still;
    const auto standsStill = [&] {
        if (!barless(o->shownFrame()))
            return false;
        held = o->positions();
        still = o->shownFrame();
        QTest::qWait(150);
        return o->positions().xPos == held.xPos && o->positions().yPos == held.yPos && o->shownFrame() == still;
    };
    QTRY_VERIFY_WITH_TIMEOUT(standsStill(), 30000);
    QCOMPARE(runOf(still, frame.height() / 2, Qt::white).first, -1);

    // One on again: moving from where they stood.
    w->Vscroll->setChecked(true);
    QTRY_VERIFY(o->threadEnable);
    QTRY_VERIFY(o->positions().yPos != held.yPos);
}

void TestWindow2::newCanvasShowsWhilePaused()
{
    Window2 *o = openByButton();
    QVERIFY(o);
    // A first frame on show before the pause (a slow first frame, as under the
    // thread sanitizer, would otherwise leave none to compare with).
    QTRY_VERIFY(!o->shownFrame().isNull());
    w->Hscroll->setChecked(false);
    w->Vscroll->setChecked(false);
    QTRY_VERIFY(!o->threadEnable);
    QTRY_VERIFY_WITH_TIMEOUT(barless(o->shownFrame()), 30000);
    const QImage before = o->shownFrame();
    // An edit: the canvas turns transparent; the frame follows with no bars.
    w->T_Canvas->click();
    QTRY_VERIFY(o->shownFrame() != before);
    App()->newChanges = false;
    w->T_Canvas->click();
    QTRY_COMPARE(o->shownFrame(), before);
}

void TestWindow2::refreshFollowsTheSelection()
{
    Window2 *o = openByButton();
    QVERIFY(o);
    w->Hscroll->setChecked(true);
    QTRY_COMPARE(o->lastRefresh(), o->rect());
    // Selecting the grid: one whole repaint, then only its rectangle.
    w->GridsList->selectRow(0);
    QTRY_COMPARE(o->prevGrid, 0);
    QTRY_COMPARE(o->lastRefresh(), QRect(100, 50, 80, 60));
    // The bar stays inside the grid.
    QTRY_VERIFY(runOf(o->shownFrame(), 80, Qt::red).first >= 100);
    const QPair<int, int> bar = runOf(o->shownFrame(), 80, Qt::red);
    QVERIFY(bar.first + bar.second <= 180 + 2);
    // What the window shows: no bar left behind outside the grid by the
    // frames from before the selection, once it has painted a frame drawn
    // since.
    const auto barOutsideGrid = [o] {
        const QImage shown = o->screen()->grabWindow(o->winId()).toImage();
        return shown.size() != QSize(600, 400) || runOf(shown, 300, Qt::red).first >= 0
            || runDown(shown, 400, Qt::green).first >= 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!barOutsideGrid(), 30000);
    // No selection: whole repaints, prevGrid kept.
    w->GridsList->clearSelection();
    QTRY_COMPARE(o->lastRefresh(), o->rect());
    QCOMPARE(o->prevGrid, 0);
}

void TestWindow2::resizeRemakesTheFrame()
{
    Window2 *o = openByButton();
    QVERIFY(o);
    QTRY_COMPARE(o->shownFrame().size(), QSize(600, 400));
    for (int i = 0; i < 5; ++i)
        o->resize(300 + 10 * i, 200);
    QTRY_COMPARE(o->frameSize(), QSize(340, 200));
    QTRY_COMPARE(o->shownFrame().size(), QSize(340, 200));
    QVERIFY(o->workerRunning());
}

void TestWindow2::closeShortcutInTheWindow()
{
    Window2 *o = openByButton();
    QVERIFY(o);
    o->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o));
    QVERIFY(MainMenuBar::FileClose()->isVisible());
    QTest::keyClick(o, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!Window2::exists());
    QVERIFY(!w->OutputIsOpen);
}

void TestWindow2::destroyedWhileOpenStopsDrawing()
{
    Window2 *o = openByButton();
    QVERIFY(o);
    w->Hscroll->setChecked(false);
    w->Vscroll->setChecked(false);
    QTest::qWait(100);
    delete o;
    QVERIFY(!Window2::exists());
    QVERIFY(!w->OutputIsOpen);
    QVERIFY(!w->win2Open);
}

void TestWindow2::mainWindowClosingClosesTheOutput()
{
    Window2 *o = openByButton();
    QVERIFY(o);
    QPointer<Window2> watch(o);
    App()->newChanges = false;
    w->close();
    QVERIFY(!w->OutputIsOpen);
    QVERIFY(!Window2::exists());
    QTRY_VERIFY(watch.isNull());
}

int main(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindow2 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window2.moc"
