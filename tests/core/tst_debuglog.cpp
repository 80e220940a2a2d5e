/*
 * Checks the debug log from text formatting to the window that lists its lines. The log and the
 * window are shared instances, so init() closes the window and empties the log before each test,
 * and cleanup() switches recording off. A line passed to debugLog() while recording is on opens
 * the window by itself, and the tests read the result from the window's list or from the log's own
 * lines. The main window has to be on screen first, because the debug window takes its position
 * from it.
 */
#include "core/debuglog.h"
#include "core/debugwindow.h"
#include "document/window1.h"

#include <QDateTime>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using namespace tessaly;

class TestDebugLog : public QObject
{
    Q_OBJECT

    static void closeDebugWindow()
    {
        if (debugWindow::exists()) {
            debugWindow::instance()->close();
            // A widget that deletes itself on close does so through a deferred delete event, which
            // waits for the event loop. Sending that event here makes the window vanish before the
            // next line is logged.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(!debugWindow::exists());
    }

private slots:
    void initTestCase()
    {
        installDebugWindow();
        Window1 *main = Window1::instance();
        main->setGeometry(40, 60, 800, 500);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }
    void init()
    {
        closeDebugWindow();
        DebugLog::instance().clear();
        DebugLog::instance().setEnabled(true);
    }
    void cleanup() { DebugLog::instance().setEnabled(false); }

    void lineFormat()
    {
        const QDateTime when(QDate(2024, 3, 9), QTime(14, 5, 7));
        const QLocale locale;
        const QString stamp = locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.toString(when.time(), QLocale::LongFormat);
        QCOMPARE(DebugLog::formatLine(when, QStringLiteral("No default file")),
                 stamp + QStringLiteral(" : No default file"));
        QVERIFY(DebugLog::formatLine(when, QString()).endsWith(QStringLiteral(" : ")));
        // The date and the hour contain neither 05 nor 07, so these can only be the minutes and
        // seconds of 14:05:07.
        QVERIFY(stamp.contains(QStringLiteral("05")) && stamp.contains(QStringLiteral("07"))); // long time has seconds
    }

    void timingText_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("ms");
        QTest::addColumn<QString>("expected");
        // The label brings its own opening bracket; timing() adds one decimal, the unit and the
        // closing bracket.
        QTest::newRow("one decimal") << "BuildGrid in (" << 12.5 << "BuildGrid in (12.5ms)";
        QTest::newRow("rounds") << "OutCanvas in (" << 1234.56 << "OutCanvas in (1234.6ms)";
        QTest::newRow("below a tenth") << "Paint Finished (" << 0.04 << "Paint Finished (0.0ms)";
    }
    void timingText()
    {
        QFETCH(QString, label);
        QFETCH(double, ms);
        QFETCH(QString, expected);
        QCOMPARE(DebugLog::timing(label, ms), expected);
    }

    void nothingRecordedOutsideDebugMode()
    {
        DebugLog::instance().setEnabled(false);
        for (int i = 0; i < 20; ++i)
            debugLog(QStringLiteral("quiet %1").arg(i));
        QVERIFY(DebugLog::instance().lines().isEmpty());
        QVERIFY(!debugWindow::exists());
    }

    void firstLineOpensWindowBesideMainWindow()
    {
        debugLog(QStringLiteral("hello"));
        QVERIFY(debugWindow::exists());
        debugWindow *w = debugWindow::instance();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Debug"));
        QCOMPARE(w->size(), QSize(338, 400));
        const QRect main = Window1::instance()->frameGeometry();
        QCOMPARE(w->frameGeometry().top(), main.top());
        // QRect::right() is left + width - 1, so left + width is the first column beyond the main
        // window.
        QCOMPARE(w->frameGeometry().left(), main.left() + main.width());
        QCOMPARE(w->listbox1->count(), 1);
        QVERIFY(w->listbox1->item(0)->text().endsWith(QStringLiteral(" : hello")));
        // The list follows the window's size, the button stays put.
        w->resize(500, 600);
        // At 500 x 600 the list keeps 20 pixels free on the right (500 - 20 - 460) and below (600
        // - 51 - 529). The button's 238 comes from the opening width: 338 - 80 - 20.
        QCOMPARE(w->listbox1->geometry(), QRect(20, 51, 460, 529));
        QCOMPARE(w->PushButton1->geometry(), QRect(238, 20, 80, 20));
    }

    void newestOnTopAndCapped()
    {
        for (int i = 1; i <= DebugLog::MaxLines + 1; ++i)
            debugLog(QStringLiteral("line %1").arg(i));
        QListWidget *list = debugWindow::instance()->listbox1;
        QCOMPARE(list->count(), 1500);
        QVERIFY(list->item(0)->text().endsWith(QStringLiteral(" : line 1501")));
        QVERIFY(list->item(1499)->text().endsWith(QStringLiteral(" : line 2")));
        QCOMPARE(DebugLog::instance().lines().size(), 1500);
        QVERIFY(DebugLog::instance().lines().first().endsWith(QStringLiteral(" : line 1501")));
    }

    void clearButtonEmptiesList()
    {
        debugLog(QStringLiteral("a"));
        debugLog(QStringLiteral("b"));
        debugWindow *w = debugWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTest::mouseClick(w->PushButton1, Qt::LeftButton);
        QCOMPARE(w->listbox1->count(), 0);
        debugLog(QStringLiteral("c"));
        QCOMPARE(w->listbox1->count(), 1);
        QVERIFY(w->listbox1->item(0)->text().endsWith(QStringLiteral(" : c")));
    }

    void closingDiscardsLines()
    {
        debugLog(QStringLiteral("one"));
        debugLog(QStringLiteral("two"));
        closeDebugWindow();
        debugLog(QStringLiteral("three"));
        QVERIFY(debugWindow::exists());
        // The new window starts with the new line alone; it is not refilled with the two earlier
        // ones.
        QCOMPARE(debugWindow::instance()->listbox1->count(), 1);
        QVERIFY(debugWindow::instance()->isVisible());
    }
};

QTEST_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
