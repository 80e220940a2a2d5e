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
#include <QPainter>
#include <QScreen>
#include <QTest>

using namespace tessaly;

// Compares the About window with tables of expected geometry, texts, colours and addresses, partly
// on the live window and partly through its static helpers linkRect() and centredOrigin(). The
// window is a single object that About::instance() makes on demand and showAbout() shows and
// centres, so the tests reach it through that accessor and keep no pointer in the suite. cleanup()
// runs after every test function and every data row and deletes it, which lets the next one start
// from a new window. Tests that depend on the look set the dark mode override before they show the
// window.
class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void controls_data();
    void controls();
    void linkRect_data();
    void linkRect();
    void linksShowWhole_data();
    void linksShowWhole();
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
    // Asked first, since instance() would otherwise make a window just to have it deleted.
    if (About::exists())
        delete About::instance();
    // Both settings are global to the process. The handler from links() refers to a list local to
    // that function, so it has to be gone before another test opens a link.
    Services::setDarkModeOverride(std::nullopt);
    Services::setUrlHandler({});
}

// Each row carries the object name of its control, by which controls() looks the label up. The
// rectangles lie inside the window of 394 by 405: charityReg, for example, ends at 20 + 354 = 374
// across and 347 + 38 = 385 down.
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
    // controls() never shows the window, so it meets the text of the form here; after showAbout()
    // the label holds the version, as lightColours() checks.
    row("Label5", QRect(150, 46, 117, 20), "xxxx");
    row("Label3", QRect(150, 65, 117, 20), "2025");
    row("Label2", QRect(242, 113, 117, 20), QStringLiteral("\u00A9Nembrook"));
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
    // mapTo() gives the place relative to the window even if the label sits inside another
    // control, where pos() would be relative to that parent.
    QCOMPARE(QRect(label->mapTo(about, QPoint(0, 0)), label->size()), rect);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->wordWrap(), wraps);
    QVERIFY(about->rect().contains(rect));
}

// The window is 394 wide in every row. A text wider than its place grows evenly to both sides: 153
// is 20 more than 133, so the left edge goes from 20 to 10. Half of an odd surplus is rounded
// down: 140 - 133 = 7 gives 3, and 20 becomes 17.
void TestAbout::linkRect_data()
{
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<QRect>("rect");
    const QRect placed(20, 113, 133, 20);
    QTest::newRow("text fits: the form's place") << placed << 120 << placed;
    QTest::newRow("text as wide as the place") << placed << 133 << placed;
    QTest::newRow("wider: even on both sides") << placed << 153 << QRect(10, 113, 153, 20);
    QTest::newRow("odd difference") << placed << 140 << QRect(17, 113, 140, 20);
    // Centring alone would put the left edge at 20 - 33 = -13, so the rectangle is pushed right to
    // 0, where 200 still fits.
    QTest::newRow("no room on the left: moved in") << placed << 200 << QRect(0, 113, 200, 20);
    // 500 cannot fit in 394, so nothing is pushed in and the text keeps its centre: 367 / 2 gives
    // 183, and 20 - 183 = -163.
    QTest::newRow("wider than the window") << placed << 500 << QRect(-163, 113, 500, 20);
}

void TestAbout::linkRect()
{
    QFETCH(QRect, placed);
    QFETCH(int, textWidth);
    QFETCH(QRect, rect);
    QCOMPARE(About::linkRect(placed, textWidth, 394), rect);
}

namespace {

// The columns that hold the link's blue (text and underline), as [first, last].
std::pair<int, int> blueSpan(const QImage &img)
{
    // Both stay -1 when no column holds blue, a result that linksShowWhole() rules out before it
    // compares widths.
    int first = -1;
    int last = -1;
    for (int x = 0; x < img.width(); ++x) {
        for (int y = 0; y < img.height(); ++y) {
            const QColor c = img.pixelColor(x, y);
            // The link colour has blue 255 and red 0, while the grey background has equal parts
            // and gives 0. A threshold of 80 takes in the softened edges of the letters but drops
            // their faintest pixels.
            if (c.blue() - c.red() > 80) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

void TestAbout::linksShowWhole_data()
{
    QTest::addColumn<QRect>("placed"); // where the form puts the label
    QTest::addColumn<QString>("text");
    QTest::newRow("Label6") << QRect(20, 113, 133, 20) << "www.nembrook.example";
    QTest::newRow("Label7") << QRect(20, 133, 143, 20) << "www.tessaly.example";
}

// Checks the label twice: first by its geometry against the font's measurements, then by the
// pixels the window really paints, which would also reveal a text cut off inside a label of the
// right size.
void TestAbout::linksShowWhole()
{
    QFETCH(QRect, placed);
    QFETCH(QString, text);
    // The light look gives the window the same background that the free drawing below is filled
    // with.
    Services::setDarkModeOverride(false);
    About::showAbout();
    About *about = About::instance();
    QVERIFY(QTest::qWaitForWindowExposed(about));
    auto *link = about->findChild<LinkArea *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(link);
    QCOMPARE(link->text(), text);
    QCOMPARE(link->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);

    // The label holds its text, centred where the form places it.
    const QRect r = link->geometry();
    const QFontMetrics fm(link->font());
    QVERIFY2(r.width() >= fm.horizontalAdvance(text),
             qPrintable(QStringLiteral("%1 wide for %2").arg(r.width()).arg(fm.horizontalAdvance(text))));
    QVERIFY(r.width() >= placed.width());
    // Compares doubled centres to stay in whole numbers: the form's place of Label6 gives 20 * 2 +
    // 133 = 173. A difference of 1 is allowed because an odd surplus cannot be split evenly.
    QVERIFY(qAbs((r.left() * 2 + r.width()) - (placed.left() * 2 + placed.width())) <= 1);
    QCOMPARE(r.top(), placed.top());
    QCOMPARE(r.height(), placed.height());
    QVERIFY(about->rect().contains(r));

    // What the window shows is the whole address: as wide as the same text
    // drawn with nothing to clip it.
    QImage free(fm.horizontalAdvance(text) + 40, r.height(), QImage::Format_RGB32);
    // The image is 40 pixels wider than the text, about 20 on either side, so its edges cut
    // nothing off.
    free.fill(About::backgroundColour());
    {
        QPainter p(&free);
        p.setFont(link->font());
        p.setPen(link->palette().color(QPalette::WindowText));
        p.drawText(free.rect(), Qt::AlignCenter, text);
    }
    const QImage shown = about->grab(r).toImage();
    const auto [first, last] = blueSpan(shown);
    const auto [freeFirst, freeLast] = blueSpan(free);
    // Without this check two pictures with no blue at all would both give -1 and -1 and pass as
    // equally wide.
    QVERIFY(first >= 0 && freeFirst >= 0);
    // Placed on whole pixels in the label, on fractions in the free drawing.
    QVERIFY2(qAbs((last - first) - (freeLast - freeFirst)) <= 1,
             qPrintable(QStringLiteral("%1 columns shown of %2").arg(last - first + 1).arg(freeLast - freeFirst + 1)));
    // Blue in the first or last column would mean that the text runs up to the label's edge and
    // may be cut there.
    QVERIFY(first > 0 && last < r.width() - 1);
}

void TestAbout::window()
{
    About *about = About::instance();
    QCOMPARE(about->size(), QSize(394, 405));
    // Equal limits keep the window from being resized.
    QCOMPARE(about->minimumSize(), about->maximumSize());
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));
    QVERIFY(!about->isVisible()); // made hidden; the command shows it
    const Qt::WindowFlags f = about->windowFlags();
    QVERIFY(f.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!f.testFlag(Qt::WindowMinimizeButtonHint));
    // Closing therefore destroys the window, and code that holds a pointer to it must not use it
    // afterwards.
    QVERIFY(about->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(!about->Canvas1->pixmap().isNull());
    QVERIFY(!about->DonateButton->pixmap().isNull());
    // The shared Close action is added to the window itself as well, so that its shortcut works
    // while this window is active.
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
    // Read from the application's palette, so the expected colour follows the platform and not a
    // fixed value.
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
    // Half the difference per axis, cut towards zero: (1920 - 394) / 2 = 763 and (1080 - 405) / 2
    // = 337.
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1080) << QPoint(763, 337);
    QTest::newRow("odd difference truncated") << QRect(0, 0, 1001, 800) << QPoint(303, 197);
    // 389 - 394 = -5, and -5 / 2 is -2 in C++; rounding down would give -3.
    QTest::newRow("screen smaller: -5 gives -2") << QRect(0, 0, 389, 400) << QPoint(-2, -2);
    // The screen's own corner is added: -1920 + 763 = -1157 and 100 + 337 = 437.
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
    // Moved away first, or the last check would pass even if showAbout() left an open window where
    // it stood.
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
    // A press without a release, sent by hand so that its accepted flag can be read after
    // delivery.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // A new mouse event starts out accepted. Cleared here, the flag is set afterwards only if the
    // press was consumed on its way.
    press.setAccepted(false);
    QApplication::sendEvent(link, &press);
    QCOMPARE(press.isAccepted(), consumed);
    // The press alone has opened the address a second time, so a link acts on the press and does
    // not wait for the release.
    QCOMPARE(opened.size(), 2);
}

int main(int argc, char **argv)
{
    // The suite runs under the program's own application class, which must exist before the first
    // widget is made.
    TessalyApp app(argc, argv);
    TestAbout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_about.moc"
