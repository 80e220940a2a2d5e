// The live output window with a second display that comes and goes: on the
// offscreen platform a small platform screen of pixel ratio 2 is added
// beside the built-in one and removed while the window covers it.
#include "commands/mainmenubar.h"

#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

#include "livefixture.h"

using namespace tessaly;
using namespace tessaly::testing;

namespace {

// 1920 x 1080 device pixels at ratio 2 (960 x 540 in window units), right
// of the built-in screen.
class SecondScreen : public QPlatformScreen
{
public:
    QRect geometry() const override { return QRect(800, 0, 960, 540); }
    int depth() const override { return 32; }
    QImage::Format format() const override { return QImage::Format_RGB32; }
    qreal devicePixelRatio() const override { return 2.0; }
    QString name() const override { return QStringLiteral("second"); }
};

} // namespace

class TestWindow2Screens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void secondDisplayAtRatioTwo();
    void fullScreenOnTheSecondDisplay();
    void displayRemovedWhileOpen();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    Window1 *w = nullptr;
    SecondScreen *m_second = nullptr;
};

void TestWindow2Screens::initTestCase()
{
    QVERIFY(m_dir.isValid());
    quietServices(m_dir.path());
    w = shownMainWindow();
    QVERIFY(w);
    m_second = new SecondScreen;
    QWindowSystemInterface::handleScreenAdded(m_second);
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::screens().at(1)->devicePixelRatio(), 2.0);
}

void TestWindow2Screens::secondDisplayAtRatioTwo()
{
    App()->newChanges = false;
    w->Hscroll->setChecked(false);
    w->Vscroll->setChecked(false);
    QTest::mouseClick(w->LiveBtn, Qt::LeftButton);
    QVERIFY(Window2::exists());
    Window2 *o = Window2::instance();
    QScreen *second = QGuiApplication::screens().at(1);
    QCOMPARE(o->windowHandle()->screen(), second);
    QCOMPARE(o->geometry(), second->geometry());
    QCOMPARE(o->devicePixelRatioF(), 2.0);
    // The canvas takes the display's device pixels, without counting as an edit.
    QCOMPARE(w->OutH->text(), QStringLiteral("1920"));
    QCOMPARE(w->OutV->text(), QStringLiteral("1080"));
    QCOMPARE(w->OutCanvas.size(), QSize(1920, 1080));
    QVERIFY(!App()->newChanges);
    // The frame is the display's pixels, the canvas shown 1:1.
    QCOMPARE(o->frameSize(), QSize(1920, 1080));
    QTRY_VERIFY(!o->shownFrame().isNull());
    const QImage frame = o->shownFrame();
    QCOMPARE(frame.devicePixelRatio(), 2.0);
    QImage expected = w->OutCanvas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(2.0);
    QCOMPARE(frame, expected);

    // Bars in device pixels: the grid at (100, 50), 80 x 60, 3 pixels thick.
    w->SizeSlide->setValue(3);
    w->GridsList->selectRow(0);
    w->Hscroll->setChecked(true);
    QTRY_VERIFY(runOf(o->shownFrame(), 80, Qt::red).second == 3);
    const QPair<int, int> bar = runOf(o->shownFrame(), 80, Qt::red);
    QVERIFY(bar.first >= 103 && bar.first + 3 <= 180 + 6);
    QCOMPARE(runDown(o->shownFrame(), bar.first, Qt::red), qMakePair(50, 60));
    // Its rectangle repaints in window units: half the device pixels.
    QTRY_COMPARE(o->lastRefresh(), QRect(50, 25, 40, 30));
    w->GridsList->clearSelection();
    w->SizeSlide->setValue(1);
}

void TestWindow2Screens::fullScreenOnTheSecondDisplay()
{
    QVERIFY(Window2::exists());
    Window2 *o = Window2::instance();
    w->document()->setCanvas(CanvasSettings{}); // back to 1920 x 1080 text, any size would do
    CanvasSettings c = w->document()->canvas();
    c.outH = QStringLiteral("100");
    w->document()->setCanvas(c);
    MainMenuBar::FileFullscreenOutput()->trigger();
    QVERIFY(o->isFullScreen());
    QCOMPARE(o->windowHandle()->screen(), QGuiApplication::screens().at(1));
    QCOMPARE(w->OutH->text(), QStringLiteral("1920"));
    QCOMPARE(w->OutV->text(), QStringLiteral("1080"));
}

void TestWindow2Screens::displayRemovedWhileOpen()
{
    QVERIFY(Window2::exists());
    Window2 *o = Window2::instance();
    QVERIFY(o->isFullScreen());
    QWindowSystemInterface::handleScreenRemoved(m_second);
    m_second = nullptr;
    QCOMPARE(QGuiApplication::screens().size(), 1);
    QVERIFY(Window2::exists());
    QVERIFY(!o->isFullScreen());
    // Still on show: the native window remade on the other display is shown
    // again, at the new size.
    QVERIFY(o->isVisible());
    QVERIFY(o->windowHandle()->isVisible());
    QCOMPARE(o->windowHandle()->screen(), QGuiApplication::primaryScreen());
    QCOMPARE(o->QWidget::size(), QSize(600, 400));
    QCOMPARE(o->windowHandle()->geometry().size(), QSize(600, 400));
    QCOMPARE(o->geometry().topLeft(), QPoint(w->geometry().left() + w->geometry().width(), w->geometry().top()));
    // The canvas fields stay; the frame is remade at the new size and ratio.
    QCOMPARE(w->OutH->text(), QStringLiteral("1920"));
    QTRY_COMPARE(o->frameSize(), QSize(600, 400));
    QTRY_COMPARE_WITH_TIMEOUT(o->shownFrame().size(), QSize(600, 400), 15000);
    // Once the window system's queued events and the resize settling are
    // through, window and frame stay at that size.
    QTest::qWait(300);
    QVERIFY(o->isVisible());
    QCOMPARE(o->QWidget::size(), QSize(600, 400));
    QCOMPARE(o->frameSize(), QSize(600, 400));
    QTRY_COMPARE(o->shownFrame().size(), QSize(600, 400));
    QVERIFY(o->workerRunning());
    QVERIFY(w->OutputIsOpen);
    o->close();
    QVERIFY(!Window2::exists());
}

void TestWindow2Screens::cleanupTestCase()
{
    if (m_second)
        QWindowSystemInterface::handleScreenRemoved(m_second);
}

int main(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindow2Screens test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window2screens.moc"
