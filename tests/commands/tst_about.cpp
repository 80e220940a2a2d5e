// The About window: its form, its colours in both appearances, its place on
// the primary screen and its three links.
#include "commands/about.h"
#include "commands/mainmenubar.h"
#include "core/datafolder.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace tessaly;

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void controls_data();
    void controls();
    void window();
    void lightColours();
    void darkColours();
    void centring_data();
    void centring();
    void centredOnThePrimaryScreen();
    void links_data();
    void links();
};

void TestAbout::cleanup()
{
    if (About::exists())
        delete About::instance();
    Services::setDarkModeOverride(std::nullopt);
    Services::setUrlHandler({});
}

void TestAbout::controls_data()
{
    QTest::addColumn<QRect>("rect"); // in the window's coordinates
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wraps");
    auto row = [](const char *name, QRect r, const QString &text, bool wraps = false) {
        QTest::newRow(name) << r << text << wraps;
    };
    row("Canvas1", QRect(20, 15, 348, 94), QString());
    row("Label1", QRect(150, 27, 95, 20), "Tessaly");
    row("Label5", QRect(150, 46, 117, 20), "xxxx");
    row("Label3", QRect(150, 65, 117, 20), "2025");
    row("Label2", QRect(242, 113, 117, 20), QStringLiteral("\u00A9Nembrook"));
    row("Label6", QRect(20, 113, 133, 20), "www.nembrook.example");
    row("Label7", QRect(20, 133, 143, 20), "www.tessaly.example");
    row("charityReg", QRect(20, 347, 354, 38), QStringLiteral(TESSALY_CHARITY_NOTE), true);
    row("DonateButton", QRect(20, 235, 354, 100), QString());
    row("Plea", QRect(20, 165, 354, 58),
        "If you find Tessaly useful, please consider donating whatever you can to the Charity via the button "
        "below. Thank you.",
        true);
}

void TestAbout::controls()
{
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(bool, wraps);
    About *about = About::instance();
    auto *label = about->findChild<QLabel *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(label);
    QCOMPARE(QRect(label->mapTo(about, QPoint(0, 0)), label->size()), rect);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->wordWrap(), wraps);
    QVERIFY(about->rect().contains(rect));
}

void TestAbout::window()
{
    About *about = About::instance();
    QCOMPARE(about->size(), QSize(394, 405));
    QCOMPARE(about->minimumSize(), about->maximumSize());
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));
    QVERIFY(!about->isVisible()); // made hidden; the command shows it
    const Qt::WindowFlags f = about->windowFlags();
    QVERIFY(f.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(about->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!about->Canvas1->pixmap().isNull());
    QVERIFY(!about->DonateButton->pixmap().isNull());
    QVERIFY(about->actions().contains(MainMenuBar::FileClose()));
}

void TestAbout::lightColours()
{
    Services::setDarkModeOverride(false);
    About::showAbout();
    About *about = About::instance();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    QCOMPARE(about->Label5->text(), QStringLiteral("v2.220-1728"));
    const QImage shot = about->grab().toImage();
    // The window's own dark grey, the labels white, the links blue and underlined.
    QCOMPARE(shot.pixelColor(5, 200).rgb(), QColor(0x26, 0x26, 0x26).rgb());
    QCOMPARE(shot.pixelColor(390, 400).rgb(), QColor(0x26, 0x26, 0x26).rgb());
    for (LabelClass *l : {about->Label1, about->Label5, about->Label3, about->Label2, about->Plea, about->charityReg})
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
    for (QLabel *link : {static_cast<QLabel *>(about->Label6), static_cast<QLabel *>(about->Label7)}) {
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0x00, 0x2A, 0xFF));
        QVERIFY(link->font().underline());
    }
}

void TestAbout::darkColours()
{
    Services::setDarkModeOverride(true);
    About::showAbout();
    About *about = About::instance();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    // No colour of its own; the labels keep the palette's text colour, never
    // a forced black.
    QVERIFY(!about->autoFillBackground());
    const QColor systemText = QApplication::palette(about).color(QPalette::WindowText);
    QCOMPARE(about->palette().color(QPalette::Window), QApplication::palette(about).color(QPalette::Window));
    for (LabelClass *l : {about->Label1, about->Label5, about->Label2, about->Plea})
        QCOMPARE(l->palette().color(QPalette::WindowText), systemText);
    QCOMPARE(about->Label6->palette().color(QPalette::WindowText), QColor(0x00, 0x2A, 0xFF));
}

void TestAbout::centring_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1080) << QPoint(763, 337);
    QTest::newRow("odd difference truncated") << QRect(0, 0, 1001, 800) << QPoint(303, 197);
    QTest::newRow("screen smaller: -5 gives -2") << QRect(0, 0, 389, 400) << QPoint(-2, -2);
    QTest::newRow("screen with an origin") << QRect(-1920, 100, 1920, 1080) << QPoint(-1157, 437);
}

void TestAbout::centring()
{
    QFETCH(QRect, screen);
    QFETCH(QPoint, origin);
    QCOMPARE(About::centredOrigin(screen, QSize(394, 405)), origin);
}

void TestAbout::centredOnThePrimaryScreen()
{
    About::showAbout();
    About *about = About::instance();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(about->pos(), About::centredOrigin(screen, QSize(394, 405)));
    about->move(0, 0);
    About::showAbout(); // again: centred again, same window
    QCOMPARE(About::instance(), about);
    QCOMPARE(about->pos(), About::centredOrigin(screen, QSize(394, 405)));
}

void TestAbout::links_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("consumed");
    QTest::newRow("maker") << "Label6" << QUrl(QStringLiteral(TESSALY_MAKER_URL)) << true;
    QTest::newRow("product") << "Label7" << QUrl(QStringLiteral(TESSALY_PRODUCT_URL)) << true;
    QTest::newRow("donation") << "DonateButton" << QUrl(QStringLiteral(TESSALY_DONATE_URL)) << false;
}

void TestAbout::links()
{
    QFETCH(QString, control);
    QFETCH(QUrl, url);
    QFETCH(bool, consumed);
    QList<QUrl> opened;
    Services::setUrlHandler([&](const QUrl &u) { opened << u; });
    About::showAbout();
    About *about = About::instance();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    auto *link = about->findChild<LinkArea *>(control);
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(opened, QList<QUrl>{url});
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    press.setAccepted(false);
    QApplication::sendEvent(link, &press);
    QCOMPARE(press.isAccepted(), consumed);
    QCOMPARE(opened.size(), 2);
}

int main(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    TestAbout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_about.moc"
