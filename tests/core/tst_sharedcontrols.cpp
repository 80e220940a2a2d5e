/*
 * Drives the shared button, the label, the dark-look helper and the Alt-key poller with synthetic
 * events, then reads back pixels, palettes and signal counts. A fresh form with one button is
 * shown in light mode before each test. The appearance and Alt-key overrides are process-wide, so
 * cleanup() drops them to keep one test's setting out of the next. Fill and caption colours are
 * judged from a grab of the button, which shows what was painted and not only what the state
 * claims.
 */
#include "core/darklook.h"
#include "core/services.h"
#include "core/sharedcontrols.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace tessaly;

class TestSharedControls : public QObject
{
    Q_OBJECT

    static bool near(QRgb a, QColor b, int tolerance = 3)
    {
        // The tolerance applies to each channel alone and alpha is ignored. With the default of 3,
        // a wanted red of 0x2A (42) accepts 39 to 45.
        return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
            && qAbs(qBlue(a) - b.blue()) <= tolerance;
    }
    // Whether any pixel of the caption's row area has the colour.
    static bool hasColour(const QImage &img, const QRect &area, QColor c)
    {
        // QRect's right() and bottom() are the last pixels inside, hence <=: QRect(10, 8, 100, 16)
        // covers x 10 to 109 and y 8 to 23. The area has to lie within the image.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (near(img.pixel(x, y), c, 40))
                    return true;
        return false;
    }

    QWidget *m_form = nullptr;
    medButton *m_button = nullptr;

private slots:
    void init()
    {
        // Set before the form exists, so that the desktop's own appearance has no say in how it is
        // built or first painted.
        Services::setDarkModeOverride(false);
        m_form = new QWidget;
        m_form->resize(300, 200);
        m_button = new medButton(m_form);
        m_button->setGeometry(50, 50, 120, 30);
        m_button->setCaption(QStringLiteral("Add Grid"));
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
    }
    void cleanup()
    {
        // Takes the button with it, and a label that a test gave the same parent; m_button is
        // stale until the next init().
        delete m_form;
        Services::setDarkModeOverride(std::nullopt);
        Services::setAltKeyOverride(std::nullopt);
    }

    void defaults()
    {
        medButton b;
        QCOMPARE(b.Caption(), QStringLiteral("label"));
        QCOMPARE(b.state(), medButton::State::Normal);
        QCOMPARE(b.textColour, QColor(Qt::black));
    }

    void looks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("state"); // 0 normal, 1 hover, 2 pushed
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("caption");
        QTest::newRow("normal, light") << false << 0 << QColor(0xFF, 0xFF, 0xFF) << QColor(Qt::black);
        QTest::newRow("normal, dark") << true << 0 << QColor(0x51, 0x53, 0x52) << QColor(Qt::white);
        QTest::newRow("hover, light") << false << 1 << QColor(0xFC, 0x7F, 0x08) << QColor(Qt::white);
        QTest::newRow("hover, dark") << true << 1 << QColor(0xFC, 0x7F, 0x08) << QColor(Qt::white);
        // Pushed in light mode has no row, because its caption keeps the colour of the paint
        // before it; the next test sets up that history.
        QTest::newRow("pushed, dark") << true << 2 << QColor(0x2A, 0x61, 0xC5) << QColor(Qt::white);
    }
    void looks()
    {
        QFETCH(bool, dark);
        QFETCH(int, state);
        QFETCH(QColor, fill);
        QFETCH(QColor, caption);
        Services::setDarkModeOverride(dark);
        const QPoint centre(60, 15);
        if (state >= 1)
            QTest::mouseMove(m_button, centre);
        // The enter event is sent directly, so the hover does not depend on the platform turning
        // the mouse move into one.
        if (state == 1) {
            QEnterEvent enter{QPointF(centre), QPointF(centre), QPointF(m_button->mapToGlobal(centre))};
            QCoreApplication::sendEvent(m_button, &enter);
        }
        if (state == 2)
            QTest::mousePress(m_button, Qt::LeftButton, {}, centre);
        // Relies on the enumerators of State being numbered Normal 0, Hover 1, Pushed 2.
        QCOMPARE(int(m_button->state()), state);
        const QImage img = m_button->grab().toImage();
        // Pixel (4, 4) is outside the area searched for the caption, which starts at (10, 8), so
        // the two checks look at different places.
        QVERIFY(near(img.pixel(4, 4), fill));
        QVERIFY(hasColour(img, QRect(10, 8, 100, 16), caption));
        if (state > 0) // hover and pushed fill is inset by one point
            QVERIFY(!near(img.pixel(0, 15), fill));
        if (state == 2)
            QTest::mouseRelease(m_button, Qt::LeftButton, {}, centre);
    }

    void pushedInLightModeKeepsPreviousCaptionColour()
    {
        const QPoint centre(60, 15);
        QEnterEvent enter{QPointF(centre), QPointF(centre), QPointF(m_button->mapToGlobal(centre))};
        QCoreApplication::sendEvent(m_button, &enter);
        (void)m_button->grab(); // a hover paint sets the caption white
        // Had no hover paint come before this press, the caption could still be the black of the
        // normal look, as a pushed paint in light mode leaves textColour alone.
        QTest::mousePress(m_button, Qt::LeftButton, {}, centre);
        const QImage img = m_button->grab().toImage();
        QVERIFY(near(img.pixel(4, 4), QColor(0x2A, 0x61, 0xC5)));
        QCOMPARE(m_button->textColour, QColor(Qt::white));
        QVERIFY(hasColour(img, QRect(10, 8, 100, 16), Qt::white));
        QTest::mouseRelease(m_button, Qt::LeftButton, {}, centre);
    }

    void clickRaisesAction()
    {
        QSignalSpy spy(m_button, &medButton::Action);
        QTest::mouseClick(m_button, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_button->state(), medButton::State::Normal);
    }

    void releaseOutsideStillRaisesAction()
    {
        QSignalSpy spy(m_button, &medButton::Action);
        QTest::mousePress(m_button, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(m_button->state(), medButton::State::Pushed);
        // Pressed, the button returns to its normal look when the pointer leaves it.
        QTest::mouseMove(m_button, QPoint(200, 120));
        QCOMPARE(m_button->state(), medButton::State::Normal);
        // The point is in the button's own coordinates, beyond its 120 by 30. The state is already
        // Normal here, so it is the earlier press and not the look that entitles this release to
        // raise Action.
        QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(200, 120));
        QCOMPARE(spy.count(), 1);
        // Any mouse button counts.
        QTest::mouseClick(m_button, Qt::RightButton, {}, QPoint(20, 10));
        QCOMPARE(spy.count(), 2);
    }

    void releaseWithoutPressRaisesNothing()
    {
        QSignalSpy spy(m_button, &medButton::Action);
        QTest::mouseRelease(m_button, Qt::LeftButton, {}, QPoint(20, 10));
        QCOMPARE(spy.count(), 0);
    }

    void hoverAndLeave()
    {
        const QPoint centre(60, 15);
        QEnterEvent enter{QPointF(centre), QPointF(centre), QPointF(m_button->mapToGlobal(centre))};
        QCoreApplication::sendEvent(m_button, &enter);
        QCOMPARE(m_button->state(), medButton::State::Hover);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(m_button, &leave);
        QCOMPARE(m_button->state(), medButton::State::Normal);
    }

    void captionPlacement_data()
    {
        QTest::addColumn<double>("gW");
        QTest::addColumn<double>("gH");
        QTest::addColumn<double>("textWidth");
        QTest::addColumn<double>("ascent");
        QTest::addColumn<QPoint>("origin");
        // x is half the leftover width, cut towards zero: 120 - 50.5 leaves 69.5 and gives 34, and
        // 40 - 61 leaves -21 and gives -10, not -11. y is a baseline: height 20 and ascent 12
        // leave 8, split 4 and 4, which gives 16.
        QTest::newRow("centred") << 120.0 << 30.0 << 50.5 << 11.2 << QPoint(34, 21);
        QTest::newRow("odd remainder truncates") << 81.0 << 20.0 << 40.0 << 12.0 << QPoint(20, 16);
        QTest::newRow("wider than the button") << 40.0 << 20.0 << 61.0 << 12.0 << QPoint(-10, 16);
    }
    void captionPlacement()
    {
        QFETCH(double, gW);
        QFETCH(double, gH);
        QFETCH(double, textWidth);
        QFETCH(double, ascent);
        QFETCH(QPoint, origin);
        QCOMPARE(medButton::captionOrigin(gW, gH, textWidth, ascent), origin);
    }

    void labelTurnsWhiteInLightMode_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("light: white") << false << QColor(Qt::white);
        QTest::newRow("dark: form's colour") << true << QColor(0x12, 0x34, 0x56);
    }
    void labelTurnsWhiteInLightMode()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, expected);
        Services::setDarkModeOverride(dark);
        auto *label = new LabelClass(QStringLiteral("Canvas"), m_form);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor(0x12, 0x34, 0x56)); // the form's colour
        // Given before the first show(), so the light row proves that showing the label replaces a
        // colour already set.
        label->setPalette(pal);
        label->show();
        QCOMPARE(label->palette().color(QPalette::WindowText), expected);
        // Taken once: a later change of appearance leaves it.
        Services::setDarkModeOverride(!dark);
        label->hide();
        label->show();
        QCOMPARE(label->palette().color(QPalette::WindowText), expected);
    }

    void darkLook()
    {
        QWidget light;
        // Under init()'s light override the helper must give the widget the dark fill; in dark
        // mode, further down, it must leave the palette as it found it.
        applyDarkLook(&light);
        QCOMPARE(light.palette().color(QPalette::Window), QColor(0x51, 0x53, 0x52));
        QVERIFY(light.autoFillBackground());
        Services::setDarkModeOverride(true);
        QWidget dark;
        const QColor before = dark.palette().color(QPalette::Window);
        applyDarkLook(&dark);
        QCOMPARE(dark.palette().color(QPalette::Window), before);
    }

    void optionTimerReportsChanges()
    {
        optionTimer timer;
        QCOMPARE(timer.interval(), 200);
        QSignalSpy down(&timer, &optionTimer::KeyDown);
        QSignalSpy up(&timer, &optionTimer::KeyUp);
        Services::setAltKeyOverride(false);
        // The timer is never started in this test; calling poll() by hand makes each tick
        // explicit. The first one finds the key up and must stay silent, so a new timer counts as
        // not pressed.
        timer.poll();
        QCOMPARE(down.count() + up.count(), 0);
        Services::setAltKeyOverride(true);
        timer.poll();
        timer.poll();
        timer.poll(); // held: one KeyDown only
        QCOMPARE(down.count(), 1);
        QVERIFY(timer.Pressed());
        Services::setAltKeyOverride(false);
        timer.poll();
        timer.poll();
        QCOMPARE(up.count(), 1);
        QVERIFY(!timer.Pressed());
        // Pressed and released between two ticks: nothing.
        Services::setAltKeyOverride(true);
        Services::setAltKeyOverride(false);
        timer.poll();
        QCOMPARE(down.count(), 1);
    }

    void optionTimerTicksOnItsOwn()
    {
        optionTimer timer;
        timer.setInterval(10);
        QSignalSpy down(&timer, &optionTimer::KeyDown);
        Services::setAltKeyOverride(true); // already held when it starts
        timer.start();
        // Runs the event loop until the timer's own tick has polled the key.
        QTRY_COMPARE(down.count(), 1);
    }
};

QTEST_MAIN(TestSharedControls)
#include "tst_sharedcontrols.moc"
