// The live output on a real X server with two displays and no window
// manager: the test starts its own Xvfb and runs itself again against it.
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include "livefixture.h"
#include "xvfbrun.h"

using namespace tessaly;
using namespace tessaly::testing;

// Grabs the second display and compares its pixels with the main window's OutCanvas, so what is
// tested is the picture that reaches the screen. Qt Test runs the slots in the order declared, and
// they build on one another through w and the single Window2. initTestCase turns both bars on,
// coversTheSecondDisplay opens the output with a click, the paused slot turns the bars off, and
// cleanupTestCase closes the window. Moving a slot changes the state the next ones start from.
class TestWindow2Xvfb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void coversTheSecondDisplay();
    void grabShowsCanvasAndBars();
    void pausedGrabShowsTheCanvasOnly();
    void fullScreenAndBackKeepTheSecondDisplay();
    void cleanupTestCase();

private:
    QImage grabSecond() const;
    QTemporaryDir m_dir;
    Window1 *w = nullptr;
};

void TestWindow2Xvfb::initTestCase()
{
    // A failure in initTestCase keeps the other slots from running, so they may use
    // screens().at(1) without checking the count again.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QVERIFY(m_dir.isValid());
    quietServices(m_dir.path());
    w = shownMainWindow();
    QVERIFY(w);
    w->Hscroll->setChecked(true);
    w->Vscroll->setChecked(true);
    w->CursorColour->setChecked(true);
    // This 4 is the bar width and also the offset from xPos and yPos that the grab test expects.
    w->SizeSlide->setValue(4);
    // Cleared after the setters above, so that coversTheSecondDisplay can check that opening the
    // output leaves it false.
    App()->newChanges = false;
}

QImage TestWindow2Xvfb::grabSecond() const
{
    // Window 0 means the whole screen. RGB32 drops the alpha channel, so pixels compare equal to
    // opaque colours and to the converted canvas.
    return QGuiApplication::screens().at(1)->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

void TestWindow2Xvfb::coversTheSecondDisplay()
{
    QTest::mouseClick(w->LiveBtn, Qt::LeftButton);
    QVERIFY(Window2::exists());
    Window2 *o = Window2::instance();
    QVERIFY(QTest::qWaitForWindowExposed(o));
    QScreen *second = QGuiApplication::screens().at(1);
    QCOMPARE(second->geometry().size(), QSize(1920, 1080));
    QCOMPARE(o->windowHandle()->screen(), second);
    // The base class must be named: Window2 has a member called size, the bar width read below,
    // which hides QWidget::size().
    QTRY_COMPARE(o->QWidget::size(), QSize(1920, 1080));
    QCOMPARE(w->OutH->text(), QStringLiteral("1920"));
    QCOMPARE(w->OutV->text(), QStringLiteral("1080"));
    QCOMPARE(w->OutCanvas.size(), QSize(1920, 1080));
    QVERIFY(!App()->newChanges);
    QCOMPARE(o->size, 4);
}

void TestWindow2Xvfb::grabShowsCanvasAndBars()
{
    Window2 *o = Window2::instance();
    QTRY_COMPARE(o->shownFrame().size(), QSize(1920, 1080));
    QTRY_VERIFY(o->positions().xPos > 8);
    QTest::qWait(200);
    // The bars move during the grab, so the positions read before and after it bracket the true
    // one. With xPos 100 before and 110 after, near() takes edges from 40 to 111. If the second
    // value is the smaller, the bar has started over and any edge passes.
    const LivePositions before = o->positions();
    const QImage shot = grabSecond();
    const LivePositions after = o->positions();
    const QImage canvas = w->OutCanvas.convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(1920, 1080));

    // The red vertical bar: 4 pixels wide at xPos + size, over the whole height.
    const int y = 1000;
    const QPair<int, int> red = runOf(shot, y, Qt::red);
    QCOMPARE(red.second, 4);
    // The shown frame was drawn a little before the grab.
    const auto near = [](int edge, std::int64_t from, std::int64_t to) {
        return to < from || (edge >= from - 60 && edge <= to + 1);
    };
    QVERIFY2(red.first >= 4 && near(red.first - 4, before.xPos, after.xPos),
             qPrintable(QStringLiteral("bar at %1, xPos %2 to %3").arg(red.first).arg(before.xPos).arg(after.xPos)));
    int redRows = 0;
    for (int row = 0; row < shot.height(); ++row)
        redRows += shot.pixelColor(red.first + 1, row) == QColor(Qt::red) ? 1 : 0;
    QCOMPARE(redRows + 4, 1080); // all but where the green bar crosses
    // The green horizontal bar over the whole width, on top where they cross.
    const int x = 1800;
    const QPair<int, int> green = runDown(shot, x, Qt::green);
    QCOMPARE(green.second, 4);
    QVERIFY(near(green.first - 4, before.yPos, after.yPos));
    QCOMPARE(shot.pixelColor(red.first + 1, green.first + 1), QColor(Qt::green));

    // Everywhere else the canvas, 1:1.
    for (const QPoint p : {QPoint(110, 60), QPoint(150, 100), QPoint(5, 5), QPoint(1500, 700), QPoint(960, 300)}) {
        // A bar covers its first pixel and the three after it, so a distance under 6 leaves out
        // each sample that could lie on one.
        if (std::abs(p.x() - red.first) < 6 || std::abs(p.y() - green.first) < 6)
            continue;
        QCOMPARE(shot.pixelColor(p), canvas.pixelColor(p));
    }
}

void TestWindow2Xvfb::pausedGrabShowsTheCanvasOnly()
{
    Window2 *o = Window2::instance();
    w->Hscroll->setChecked(false);
    w->Vscroll->setChecked(false);
    QTRY_VERIFY(!o->threadEnable);
    // The screen shows the frame without bars once the window has painted it.
    QImage shot;
    // The comma expression grabs the screen again on each poll. A first value below 0 means that
    // no pixel of the colour was found on the line.
    QTRY_VERIFY_WITH_TIMEOUT((shot = grabSecond(), runOf(shot, 1000, Qt::red).first < 0
                                                        && runDown(shot, 1800, Qt::green).first < 0),
                             30000);
    const QImage canvas = w->OutCanvas.convertToFormat(QImage::Format_RGB32);
    // Samples 12 rows of 15 points, as the steps 97 and 131 fit 11 and 14 times.
    for (int y = 0; y < 1080; y += 97)
        for (int x = 0; x < 1920; x += 131)
            QCOMPARE(shot.pixelColor(x, y), canvas.pixelColor(x, y));
}

void TestWindow2Xvfb::fullScreenAndBackKeepTheSecondDisplay()
{
    Window2 *o = Window2::instance();
    QScreen *second = QGuiApplication::screens().at(1);
    o->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o));
    QTest::keyClick(o, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(o->isFullScreen());
    QTRY_COMPARE(o->geometry(), second->geometry());
    QTest::keyClick(o, Qt::Key_Escape);
    QVERIFY(!o->isFullScreen());
    // A fixed wait, because a poll could pass on a geometry that a late X event then changes.
    QTest::qWait(200);
    QCOMPARE(o->geometry(), second->geometry());
    QCOMPARE(o->windowHandle()->screen(), second);
    QCOMPARE(w->OutH->text(), QStringLiteral("1920"));
    QCOMPARE(w->OutV->text(), QStringLiteral("1080"));
}

void TestWindow2Xvfb::cleanupTestCase()
{
    if (Window2::exists())
        Window2::instance()->close();
    // No QTRY here: the instance must be gone as soon as close() returns.
    QVERIFY(!Window2::exists());
}

// Runs twice. The outer run needs no display, so it has a QCoreApplication only, and hands its
// arguments on without the program name; the inner run finds isRunUnderXvfb() true and executes
// the slots.
int main(int argc, char **argv)
{
    if (!isRunUnderXvfb()) {
        // A 1280 x 1024 and a 1920 x 1080 display, no window manager.
        QCoreApplication app(argc, argv);
        return runUnderXvfb(QStringLiteral(TESSALY_XVFB), {QStringLiteral("1280x1024x24"), QStringLiteral("1920x1080x24")},
                            QString(), app.arguments().mid(1));
    }
    TessalyApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindow2Xvfb test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window2xvfb.moc"
