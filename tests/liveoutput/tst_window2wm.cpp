// Full screen and back on one real display: the test starts its own Xvfb,
// once with openbox managing the windows and once without a window manager,
// and runs itself again against each. Escape gives back the 600 x 400 window
// beside the main window, whoever sized it for full screen.
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

#include "livefixture.h"
#include "xvfbrun.h"

using namespace tessaly;
using namespace tessaly::testing;

namespace {
// How long the window manager may take to answer a request, under load.
constexpr int WmTimeout = 10000;
} // namespace

class TestWindow2Wm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fullScreenAndBack_data();
    void fullScreenAndBack();
    void cleanupTestCase();

private:
    bool framed(QWidget *window) const;
    QColor onScreen(QPoint global) const;
    QTemporaryDir m_dir;
    Window1 *w = nullptr;
    bool m_openbox = false;
};

bool TestWindow2Wm::framed(QWidget *window) const
{
    return window->windowHandle() && window->windowHandle()->frameMargins().top() > 0;
}

QColor TestWindow2Wm::onScreen(QPoint global) const
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return QColor(shot.pixel(global));
}

void TestWindow2Wm::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QGuiApplication::screens().size(), 1);
    m_openbox = qgetenv(WindowManagerMark) == "openbox";
    QVERIFY(m_dir.isValid());
    quietServices(m_dir.path());
    w = shownMainWindow();
    QVERIFY(w);
    // No bars: the live output shows the canvas as it stands.
    w->Hscroll->setChecked(false);
    w->Vscroll->setChecked(false);
    // The window manager has taken the main window in (framed it), or there is none.
    if (m_openbox)
        QTRY_VERIFY_WITH_TIMEOUT(framed(w), WmTimeout);
    else
        QVERIFY(!framed(w));
}

void TestWindow2Wm::fullScreenAndBack_data()
{
    QTest::addColumn<bool>("fromMainWindow");
    QTest::newRow("Ctrl+F in the live output") << false;
    QTest::newRow("Ctrl+F in the main window") << true;
}

void TestWindow2Wm::fullScreenAndBack()
{
    QFETCH(bool, fromMainWindow);
    if (!Window2::exists())
        QTest::mouseClick(w->LiveBtn, Qt::LeftButton);
    QVERIFY(Window2::exists());
    Window2 *o = Window2::instance();
    QVERIFY(QTest::qWaitForWindowExposed(o));
    const QRect main = w->geometry();
    const QRect beside(QPoint(main.left() + main.width(), main.top()), QSize(600, 400));
    QTRY_COMPARE_WITH_TIMEOUT(o->geometry(), beside, WmTimeout);
    if (m_openbox)
        QTRY_VERIFY_WITH_TIMEOUT(framed(o), WmTimeout);
    const QRect screen = o->screen()->geometry();
    const QPoint onButton = w->LiveBtn->mapToGlobal(w->LiveBtn->rect().center());

    QWidget *keys = fromMainWindow ? static_cast<QWidget *>(w) : o;
    keys->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(keys));
    QTest::keyClick(keys, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(o->isFullScreen());
    QTRY_COMPARE_WITH_TIMEOUT(o->geometry(), screen, WmTimeout);
    QCOMPARE(w->OutH->text(), QString::number(screen.width()));
    QCOMPARE(w->OutV->text(), QString::number(screen.height()));
    // It covers the main window: the screen shows the live output's frame there.
    QTRY_COMPARE_WITH_TIMEOUT(o->shownFrame().size(), screen.size(), WmTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(onButton).rgb(), o->shownFrame().pixelColor(onButton).rgb(), WmTimeout);

    o->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(o));
    QTest::keyClick(o, Qt::Key_Escape);
    QVERIFY(!o->isFullScreen());
    QTRY_COMPARE_WITH_TIMEOUT(o->geometry(), beside, WmTimeout);
    if (m_openbox)
        QTRY_VERIFY_WITH_TIMEOUT(framed(o), WmTimeout);
    // Once the window system is through, it stays there.
    QTest::qWait(300);
    QCOMPARE(o->geometry(), beside);
    QVERIFY(!o->isFullScreen());
    QTRY_COMPARE_WITH_TIMEOUT(o->shownFrame().size(), QSize(600, 400), WmTimeout);
    // The canvas keeps the full-screen size.
    QCOMPARE(w->OutH->text(), QString::number(screen.width()));
    QCOMPARE(w->OutV->text(), QString::number(screen.height()));
    // The main window shows again where the full-screen window covered it.
    const QPoint inMain = w->mapFromGlobal(onButton);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(onButton).rgb(), w->grab().toImage().pixelColor(inMain).rgb(), WmTimeout);
}

void TestWindow2Wm::cleanupTestCase()
{
    if (Window2::exists())
        Window2::instance()->close();
    QVERIFY(!Window2::exists());
}

int main(int argc, char **argv)
{
    if (!isRunUnderXvfb()) {
        // One 2560 x 1440 display, first with openbox, then without a window manager.
        QCoreApplication app(argc, argv);
        const QString openbox = QStringLiteral(TESSALY_OPENBOX);
        if (openbox.isEmpty()) {
            std::fprintf(stderr, "FAIL: openbox was not found when the build was configured\n");
            return 1;
        }
        const QString xvfb = QStringLiteral(TESSALY_XVFB);
        const QStringList screens{QStringLiteral("2560x1440x24")};
        const QStringList arguments = app.arguments().mid(1);
        std::printf("With openbox:\n");
        std::fflush(stdout);
        const int managed = runUnderXvfb(xvfb, screens, openbox, arguments);
        std::printf("Without a window manager:\n");
        std::fflush(stdout);
        const int bare = runUnderXvfb(xvfb, screens, QString(), arguments);
        return managed != 0 ? managed : bare;
    }
    TessalyApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindow2Wm test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window2wm.moc"
