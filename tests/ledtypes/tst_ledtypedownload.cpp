/*
 * Drives the download window from the outside: a test prepares the local server's answer, clicks
 * the button in the editor, waits on the event loop until loading ends, then checks the window,
 * the editor's rows, the library in app()->types and the messages asked. Rows travel from the
 * reply to the window's model, on a click to the editor's model, and to the library when the
 * editor closes. Server, windows, messages and library are set up anew around each test, while the
 * data folder, the preferences and the message handler are shared by the whole run.
 */
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/ledtypefile.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "ledtypes/ledtypedownload.h"
#include "ledtypes/ledtypeeditor.h"
#include "ledtypes/ledtypelistview.h"
#include "ledtypes/ledtypemodel.h"
#include "render/renderer.h"
#include "testhttpserver.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace tessaly;

namespace {

// Builds a row in the column order of the list: manufacturer at index 0, product name at index 1,
// then seven fixed numbers as text. Only the first two differ between rows, so tests tell rows
// apart by the name at index 1.
LedTypeRow type(const QString &mfr, const QString &pn)
{
    return {mfr, pn, QStringLiteral("64"), QStringLiteral("32"), QStringLiteral("1000"), QStringLiteral("100"),
            QStringLiteral("500"), QStringLiteral("250"), QStringLiteral("7.5")};
}

// The order matters to the tests: at(1) is "Two" and at(2) is "Three", matching the rows they
// tick. The list is static because a reference to it is returned.
const QList<LedTypeRow> &threeTypes()
{
    static const QList<LedTypeRow> rows = {type("Infiled", "One"), type("Roe", "Two"), type("Leyard", "Three")};
    return rows;
}

} // namespace

class TestLedTypeDownload : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestHttpServer> m_server;
    // Messages the program wanted to show, recorded by the handler from initTestCase() and emptied
    // before each test.
    QList<MessageRequest> m_asked;

    TessalyApp *app() { return App(); }
    // Shows the editor as a side effect, so pressGetFromCloud() opens a closed editor again. A
    // test that needs the editor to stay closed or hidden must go through exists() and instance()
    // instead.
    ledTypeEditor *editor()
    {
        ledTypeEditor::showEditor();
        ledTypeEditor *w = ledTypeEditor::instance();
        QApplication::setActiveWindow(w);
        return w;
    }
    void setHost(const QString &host) { PreferencesModule::Preferences()->Set(QStringLiteral("cloudHost"), host); }
    void pressGetFromCloud() { QTest::mouseClick(editor()->getCloudBtn, Qt::LeftButton); }
    // Gives null when there is no download window, so that helpers can ask at any time, even after
    // the window has closed itself.
    ledTypeDownload *cloud() { return ledTypeDownload::exists() ? ledTypeDownload::instance() : nullptr; }
    // Also true when the window is gone, as after a network failure. A test that needs the window
    // must therefore still check cloud() after waiting for this.
    bool settled() { return !cloud() || !cloud()->isLoading(); }
    QStringList editorNames()
    {
        QStringList out;
        for (const LedTypeRow &r : ledTypeEditor::instance()->model()->rows())
            out << r[1];
        return out;
    }
    // Clicks the tick box of a row of the cloud list where the user would.
    void clickTick(ledTypeDownload *w, int row)
    {
        QAbstractItemView *view = w->LEDlistDownload;
        const QModelIndex index = w->model()->index(row, LedTypeModel::TickColumn);
        // visualRect() is relative to the viewport, so the row has to be scrolled into view before
        // its rectangle can be clicked.
        view->scrollTo(index);
        QStyleOptionViewItem opt;
        opt.initFrom(view->viewport());
        opt.rect = view->visualRect(index);
        // The style works out a rectangle for the tick box only if the option says that the item
        // has one.
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        opt.state |= QStyle::State_Enabled;
        // Asking the style for the box keeps the click on target whatever margins and box size the
        // current style uses.
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
    }

private slots:
    // The order counts: the data folder is redirected to the temporary directory before it is
    // created and before the preferences start, so that the run works on its own files. The proxy
    // is switched off because the requests must reach the server on this machine directly.
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        m_dir = std::make_unique<QTemporaryDir>();
        setDataFolderOverride(m_dir->path());
        ensureDataFolder();
        PreferencesModule::Initialize(QStringLiteral("Tessaly"));
        DebugLog::instance().setEnabled(true);
        // Replaces the message boxes, which would wait for a user. Each request is recorded and
        // answered at once with Action, so tests can count messages and read their texts.
        Services::setMessageHandler([this](const MessageRequest &r, QWidget *) {
            m_asked << r;
            return MessageAnswer::Action;
        });
    }
    // Each test gets a new server, usually on another port, so the host setting is written again
    // each time. The library starts with the single type "Mine", which is why the expected editor
    // lists begin with it.
    void init()
    {
        m_asked.clear();
        DebugLog::instance().clear();
        m_server = std::make_unique<TestHttpServer>();
        QVERIFY(m_server->listen());
        setHost(m_server->hostSetting());
        app()->types = {ledTypeFromRow(type("Local", "Mine"))};
        // Puts back the limits that the silent case of networkFailures() changes.
        ledTypeDownload::setFetchLimits(0, 0);
    }
    // Runs after failed tests too, so it closes only what is still open. The server goes last,
    // after the windows are closed and the event loop has had a turn to finish what closing them
    // left pending.
    void cleanup()
    {
        if (cloud())
            cloud()->close();
        if (ledTypeEditor::exists())
            ledTypeEditor::instance()->close();
        QTest::qWait(1);
        m_server.reset();
    }

    // The window shows before the reply, loading; then the list, unticked.
    void listArrives()
    {
        // The server lives in this thread and can answer only while the event loop runs. The
        // checks up to the first QTRY_VERIFY therefore see the window in its loading state,
        // however fast the reply would be.
        m_server->answer(200, ledTypeListText(threeTypes(), QStringLiteral("2.220-1728")));
        pressGetFromCloud();
        ledTypeDownload *w = cloud();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->isLoading());
        QCOMPARE(w->windowTitle(), QStringLiteral("LED Type Cloud"));
        QCOMPARE(w->Label1->text(), ledTypeDownload::loadingText());
        QVERIFY(!w->getCloudBtn->isEnabled());
        QVERIFY(!w->selectAll->isEnabled());
        QVERIFY(editor()->isVisible()); // the other windows stay usable
        QTRY_VERIFY(settled());
        QCOMPARE(w->model()->rows(), threeTypes());
        QVERIFY(w->model()->tickedRows().isEmpty());
        QCOMPARE(w->Label1->text(), ledTypeDownload::readyText());
        QVERIFY(w->getCloudBtn->isEnabled());
        // Comparing the whole list also proves that a single request was sent. The space in the
        // folder name has to arrive encoded as %20.
        QCOMPARE(m_server->requests, (QList<QByteArray>{"GET /Tessaly%20Installers/LEDType.lts HTTP/1.1"}));
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(w->model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Download"));
        QCOMPARE(w->getCloudBtn->Caption(), QStringLiteral("Download"));

        // Tick the second and download: exactly that one, at the end.
        clickTick(w, 1);
        QCOMPARE(w->model()->tickedRows(), QList<LedTypeRow>{threeTypes().at(1)});
        QTest::mouseClick(w->getCloudBtn, Qt::LeftButton);
        // The window may close only after the click has returned, so its end is waited for rather
        // than checked at once.
        QTRY_VERIFY(!ledTypeDownload::exists());
        QCOMPARE(editorNames(), (QStringList{"Mine", "Two"}));
        // Only the editor's rows changed until it closes.
        QCOMPARE(app()->types.size(), 1);
        ledTypeEditor::instance()->close();
        QCOMPARE(app()->types.size(), 2);
        QCOMPARE(app()->types.at(1).pn, QStringLiteral("Two"));
    }

    void selectAllNoneAndDuplicates()
    {
        // The fourth row equals the type that init() put into the library, so the download offers
        // one the editor already holds.
        m_server->answer(200, ledTypeListText(threeTypes() + QList<LedTypeRow>{type("Local", "Mine")}, "x"));
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        ledTypeDownload *w = cloud();
        QVERIFY(w);
        QTest::mouseClick(w->selectAll, Qt::LeftButton);
        QCOMPARE(w->model()->tickedRows().size(), 4);
        QTest::mouseClick(w->selectNone, Qt::LeftButton);
        QVERIFY(w->model()->tickedRows().isEmpty());
        QTest::mouseClick(w->selectAll, Qt::LeftButton);
        QTest::mouseClick(w->getCloudBtn, Qt::LeftButton);
        // The expected result has five rows: one from the library plus the four ticked ones, with
        // no merging of equal rows.
        QTRY_VERIFY(!ledTypeDownload::exists());
        // In list order, the one the editor holds already a second time.
        QCOMPARE(editorNames(), (QStringList{"Mine", "One", "Two", "Three", "Mine"}));
    }

    // Pressing the button without a tick still closes the window, and it is no error: the editor
    // keeps its one row.
    void nothingTickedAppendsNothing()
    {
        m_server->answer(200, ledTypeListText(threeTypes(), "x"));
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        QTest::mouseClick(cloud()->getCloudBtn, Qt::LeftButton);
        QTRY_VERIFY(!ledTypeDownload::exists());
        QCOMPARE(editorNames(), QStringList{"Mine"});
    }

    // A second press only brings the window forward: no request, ticks kept.
    void secondPressSendsNothing()
    {
        m_server->answer(200, ledTypeListText(threeTypes(), "x"));
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        ledTypeDownload *w = cloud();
        clickTick(w, 2);
        pressGetFromCloud();
        // Gives a wrongly sent second request time to reach the server. Without the wait the count
        // below would be 1 in any case.
        QTest::qWait(50);
        // The same pointer shows that the press did not replace the window, whose ticks would
        // otherwise be lost.
        QCOMPARE(cloud(), w);
        QCOMPARE(m_server->requests.size(), 1);
        QCOMPARE(w->model()->tickedRows(), QList<LedTypeRow>{threeTypes().at(2)});
    }

    void closingWhileLoadingIsSilent()
    {
        m_server->staySilent();
        pressGetFromCloud();
        // Waits until the request has arrived, so that the close below really interrupts a
        // download under way.
        QTRY_COMPARE(m_server->requests.size(), 1);
        QVERIFY(cloud()->isLoading());
        cloud()->close();
        QVERIFY(!ledTypeDownload::exists());
        // Leaves time for a late error from the dropped request, which must not lead to a message.
        QTest::qWait(100);
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(editorNames(), QStringList{"Mine"});
        // The next press makes a new window and asks again.
        m_server->answer(200, ledTypeListText(threeTypes(), "x"));
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        QCOMPARE(cloud()->model()->count(), 3);
    }

    // The setup text selects a branch in networkFailures(). The cause is a piece of text expected
    // both in the explanation shown and in the debug log, compared without regard to case.
    void networkFailures_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("cause");
        QTest::newRow("404") << "404" << "not found";
        QTest::newRow("5 MiB with Content-Length") << "big" << "larger than";
        QTest::newRow("5 MiB without Content-Length") << "big-nolength" << "larger than";
        QTest::newRow("silent past the time-out") << "silent" << "No answer came";
        QTest::newRow("refused port") << "refused" << "refused";
    }
    // All these failures share one outcome: the window closes by itself, one message with a common
    // headline names the cause, the log holds it too, and neither editor nor library changes.
    void networkFailures()
    {
        QFETCH(QString, setup);
        QFETCH(QString, cause);
        // The big bodies are 5 << 20 = 5,242,880 spaces. With a length the excess can be seen from
        // the header; without one it shows only as the bytes come in, so the two cases exercise
        // different ways to notice it.
        if (setup == QLatin1String("404"))
            m_server->answer(404, "<html><body>Not here</body></html>");
        else if (setup == QLatin1String("big"))
            m_server->answer(200, QByteArray(5 << 20, ' '));
        else if (setup == QLatin1String("big-nolength"))
            m_server->answer(200, QByteArray(5 << 20, ' '), false);
        else if (setup == QLatin1String("silent")) {
            m_server->staySilent();
            // The limit has to be short enough for the time-out to come within the 10 seconds
            // waited below.
            ledTypeDownload::setFetchLimits(300, 0);
        } else {
            // Listens only to obtain a port number that is free. The local server closes at the
            // end of this block, before the press, so nothing listens there and the connection is
            // refused.
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost, 0));
            setHost(QStringLiteral("127.0.0.1:%1").arg(s.serverPort()));
        }
        pressGetFromCloud();
        QVERIFY(cloud());
        // 10000 milliseconds instead of the macro's usual five seconds, as the large bodies and
        // the time-out take longer.
        QTRY_VERIFY_WITH_TIMEOUT(!ledTypeDownload::exists(), 10000);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().message, QStringLiteral("Network error getting Led types from cloud"));
        QVERIFY2(m_asked.first().explanation.contains(cause, Qt::CaseInsensitive),
                 qPrintable(m_asked.first().explanation));
        // Both texts must be in the same log line; finding them in two separate lines does not
        // count.
        bool logged = false;
        for (const QString &line : DebugLog::instance().lines())
            logged |= line.contains(QStringLiteral("Time out cloud get types")) && line.contains(cause, Qt::CaseInsensitive);
        QVERIFY(logged);
        QCOMPARE(editorNames(), QStringList{"Mine"});
        QCOMPARE(app()->types.size(), 1);
    }

    // A body that is no list: said why; the window stays open and empty.
    void notAList_data()
    {
        // Bytes that do not parse, including none at all, give one message, while well-formed XML
        // with a foreign root gives another. In contrast to the network failures, the request
        // itself succeeds here.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("garbage") << QByteArray("\x01\x02 garbage <<<") << "XML Error.";
        QTest::newRow("empty body") << QByteArray() << "XML Error.";
        QTest::newRow("another root") << QByteArray("<gridList><canvas/></gridList>") << "Not an XML file.";
    }
    void notAList()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_server->answer(200, body);
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        QVERIFY(cloud());
        QVERIFY(cloud()->isVisible());
        QCOMPARE(cloud()->model()->count(), 0);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().message, message);
        QVERIFY(!m_asked.first().explanation.isEmpty());
        // With no rows the button still works: it closes the window and appends nothing.
        QTest::mouseClick(cloud()->getCloudBtn, Qt::LeftButton);
        QTRY_VERIFY(!ledTypeDownload::exists());
        QCOMPARE(editorNames(), QStringList{"Mine"});
    }

    // Overrides the host that init() set. The check comes straight after the press, without
    // waiting, since no window may be left behind when there is nowhere to ask.
    void noAddressNoRequest()
    {
        setHost(QString());
        pressGetFromCloud();
        QVERIFY(!ledTypeDownload::exists());
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().message, QStringLiteral("No download address is set."));
        QVERIFY(m_server->requests.isEmpty());
    }

    // Texts are listed as they are; committed, they stay harmless where used.
    void hostileValues()
    {
        // Ten thousand characters test the length, and U+2028 is a line separator inside a name,
        // which must survive reading, listing and writing as ordinary text.
        const QString longName(10000, QLatin1Char('N'));
        const QString separator = QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b");
        // The first row has numbers beyond the range of an int, negative ones and "nan"; the
        // second leaves out all attributes but two; the third has none.
        const QByteArray body =
            "<ledType><product>"
            "<ledType manufacturer=\"Huge\" productName=\"big\" tileX=\"1e308\" tileY=\"-5\" NITS=\"nan\" power=\"1e308\" "
            "hSize=\"1e308\" vSize=\"-1e308\" weight=\"1e308\"/>"
            "<ledType manufacturer=\"" + longName.toUtf8() + "\" productName=\"" + separator.toUtf8() + "\"/>"
            "<ledType/>"
            "</product></ledType>";
        m_server->answer(200, body);
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        ledTypeDownload *w = cloud();
        QCOMPARE(w->model()->count(), 3);
        QCOMPARE(w->model()->rowAt(0)[2], QStringLiteral("1e308"));
        QCOMPARE(w->model()->rowAt(0)[4], QStringLiteral("nan"));
        QCOMPARE(w->model()->rowAt(1)[0], longName);
        QCOMPARE(w->model()->rowAt(1)[1], separator);
        QCOMPARE(w->model()->rowAt(2), LedTypeRow{}); // missing attributes: empty texts
        w->LEDlistDownload->viewport()->grab(); // painting copes
        QTest::mouseClick(w->selectAll, Qt::LeftButton);
        QTest::mouseClick(w->getCloudBtn, Qt::LeftButton);
        QTRY_VERIFY(!ledTypeDownload::exists());
        ledTypeEditor::instance()->close();
        QCOMPARE(app()->types.size(), 4);
        // Index 0 is still "Mine", so the downloaded rows follow from index 1.
        const ledType &big = app()->types.at(1);
        // Turning the texts into numbers must give usable values: 1e308 may become any positive
        // size, -5 is kept as it is, and "nan" becomes 0.
        QVERIFY(big.xSize > 0);
        QCOMPARE(big.ySize, -5);
        QCOMPARE(big.NITS, 0);
        // The file written at the close reads back with the same texts.
        QFile f(dataFilePath(ledTypeFileName()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const LedTypeFileContent back = parseLedTypeList(f.readAll());
        QVERIFY(back.ok());
        QCOMPARE(back.rows.at(2)[1], separator);

        // Used by a grid: its statistics and its picture.
        GridRow row;
        // The grid has its own tile size and counts, which decide the picture size expected below:
        // 64 x 4 = 256 wide and 32 x 2.5 = 80 high. The extreme sizes of the type must not leak
        // into it.
        row.text = {QStringLiteral("64"), QStringLiteral("32"), QStringLiteral("4"), QStringLiteral("2.5"),
                    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Wall")};
        row.type = QStringLiteral("big");
        row.setCheck(ColStats, true);
        const QString stats = statisticsText(row, QStringLiteral("Wall"), app()->types, false, true);
        QVERIFY(stats.contains(QStringLiteral("big")));
        Window1 *main = Window1::instance();
        main->document()->replaceAll({row}, {}, main->document()->canvas());
        main->BuildGrid(0);
        QCOMPARE(main->document()->rowAt(0).picture.size(), QSize(256, 80));
        // Builds the same grid once more with the name that holds the line separator, to show that
        // a picture still results.
        row.type = separator;
        main->document()->setRow(0, row);
        main->BuildGrid(0);
        QVERIFY(!main->document()->rowAt(0).picture.isNull());
    }

    // Download into a closed editor: a hidden one, filled from the library,
    // shown by the command later and committed at quit.
    void downloadIntoAClosedEditor()
    {
        m_server->answer(200, ledTypeListText(threeTypes(), "x"));
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        // The pointer is taken before the editor closes, because the download window has to
        // outlive the editor it was opened from.
        ledTypeDownload *w = cloud();
        ledTypeEditor::instance()->close();
        QVERIFY(!ledTypeEditor::exists());
        clickTick(w, 0);
        QTest::mouseClick(w->getCloudBtn, Qt::LeftButton);
        QTRY_VERIFY(!ledTypeDownload::exists());
        QVERIFY(ledTypeEditor::exists());
        // The rows need an editor to go into, so one exists again, but the download must not bring
        // it up on the screen.
        QVERIFY(!ledTypeEditor::instance()->isVisible());
        QCOMPARE(editorNames(), (QStringList{"Mine", "One"}));
        app()->Event_CancelClosing();
        QVERIFY(!ledTypeEditor::exists());
        QCOMPARE(app()->types.size(), 2);
        QCOMPARE(app()->types.at(1).pn, QStringLiteral("One"));
    }

    // A ticked box reads clearly on the dark rows: its tick stands out from
    // the box around it, in both appearances.
    void ticksContrast_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light mode") << false;
        QTest::newRow("dark mode") << true;
    }
    void ticksContrast()
    {
        QFETCH(bool, dark);
        Services::setDarkModeOverride(dark);
        m_server->answer(200, ledTypeListText(threeTypes(), "x"));
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        ledTypeDownload *w = cloud();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        clickTick(w, 1);
        QCOMPARE(w->model()->tickedRows(), QList<LedTypeRow>{threeTypes().at(1)});
        // The highlight of a selected row would change the colours around the box and so the
        // measurement.
        w->LEDlistDownload->selectionModel()->clearSelection();

        QAbstractItemView *view = w->LEDlistDownload;
        const QImage img = view->viewport()->grab().toImage();
        // The grabbed image is in device pixels while the rectangles are in logical ones. At a
        // ratio of 2, the point x = 10 is read from pixel 20.
        const qreal dpr = img.devicePixelRatio();
        // Finds the box the same way as clickTick() does, but without scrolling, since the image
        // has already been taken.
        auto boxOf = [&](int row) {
            QStyleOptionViewItem opt;
            opt.initFrom(view->viewport());
            opt.rect = view->visualRect(w->model()->index(row, LedTypeModel::TickColumn));
            opt.features |= QStyleOptionViewItem::HasCheckIndicator;
            return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view);
        };
        // Relative luminance of an sRGB colour: each channel is made linear first, then weighted
        // by how bright it looks. Black gives 0 and white gives 1.
        auto luminance = [](QColor c) {
            auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
        };
        // The strongest contrast between the box's own fill, just inside its
        // top-left corner, and any pixel within the box.
        auto strongestContrast = [&](const QRect &box) {
            // Two pixels are taken off each side so that the frame of the box counts neither as
            // its fill nor as a tick.
            const QRect inner = box.adjusted(2, 2, -2, -2);
            const double fill = luminance(img.pixelColor(int(inner.left() * dpr), int(inner.top() * dpr)));
            double best = 1;
            for (int y = inner.top(); y <= inner.bottom(); ++y) {
                for (int x = inner.left(); x <= inner.right(); ++x) {
                    const double l = luminance(img.pixelColor(int(x * dpr), int(y * dpr)));
                    // The lighter value goes on top whichever of the two it is, so the ratio is at
                    // least 1. White on black gives 1.05 / 0.05 = 21, equal colours give 1.
                    best = std::max(best, (std::max(l, fill) + 0.05) / (std::min(l, fill) + 0.05));
                }
            }
            return best;
        };
        const double ticked = strongestContrast(boxOf(1));
        // Row 1 was ticked above and must reach 3:1. Row 0 is the counter-check: if a clear box
        // also gave a high ratio, the measurement would be picking up something other than the
        // tick.
        QVERIFY2(ticked >= 3, qPrintable(QStringLiteral("tick contrast %1:1").arg(ticked)));
        QVERIFY(strongestContrast(boxOf(0)) < 1.5); // a clear box is plain
        Services::setDarkModeOverride(std::nullopt);
    }

    // Every heading shows whole in its column, and every column lies within
    // the list, whether the list needs its scroll bar or not.
    void headingsFitTheirColumns_data()
    {
        // One row fits without a scroll bar and forty do not, so the columns are checked against
        // both widths of the list.
        QTest::addColumn<int>("types");
        QTest::newRow("one type: no scroll bar") << 1;
        QTest::newRow("forty types: scroll bar") << 40;
    }
    void headingsFitTheirColumns()
    {
        QFETCH(int, types);
        QList<LedTypeRow> rows;
        for (int i = 0; i < types; ++i)
            rows << type(QStringLiteral("Maker"), QStringLiteral("T%1").arg(i));
        m_server->answer(200, ledTypeListText(rows, "x"));
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        ledTypeDownload *w = cloud();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The scroll bar appears only once the layout has settled, and it narrows the viewport, so
        // the widths are read after this wait.
        QTRY_COMPARE(w->LEDlistDownload->verticalScrollBar()->isVisible(), types > 1);
        QHeaderView *header = w->LEDlistDownload->horizontalHeader();
        // With no horizontal offset, section positions count from the visible left edge and can be
        // compared with the header's width.
        QCOMPARE(header->offset(), 0);
        QVERIFY(header->width() <= w->LEDlistDownload->viewport()->width());
        const QFontMetrics fm(header->font());
        for (int i = 0; i < w->model()->columnCount(); ++i) {
            const QString heading = w->model()->headerData(i, Qt::Horizontal).toString();
            const QRect section(header->sectionViewportPosition(i), 0, header->sectionSize(i), header->height());
            // right() is the last pixel inside the section, hence the strict comparison: a section
            // from 0 to 99 just fits a header 100 wide.
            QVERIFY2(section.right() < header->width(), qPrintable(heading));
            QStyleOptionHeader opt;
            opt.initFrom(header);
            opt.rect = section;
            opt.text = heading;
            opt.textAlignment = header->defaultAlignment();
            // The style takes its margins off the section here, so the text is measured against
            // the room it really gets and not the full column width.
            const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header);
            // The rectangle grows past the label when the heading is too wide or too high, so
            // contains() catches both.
            const QRect drawn = fm.boundingRect(label, int(opt.textAlignment), heading);
            QVERIFY2(label.contains(drawn),
                     qPrintable(QStringLiteral("\"%1\" needs %2 x %3, has %4 x %5")
                                    .arg(heading)
                                    .arg(drawn.width())
                                    .arg(drawn.height())
                                    .arg(label.width())
                                    .arg(label.height())));
        }
    }

    void rowColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light mode") << false;
        QTest::newRow("dark mode") << true;
    }
    void rowColours()
    {
        QFETCH(bool, dark);
        Services::setDarkModeOverride(dark);
        m_server->answer(200, ledTypeListText(threeTypes(), "x"));
        pressGetFromCloud();
        QTRY_VERIFY(settled());
        ledTypeDownload *w = cloud();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Clears the current row, whose marking could otherwise tint the row being measured.
        w->LEDlistDownload->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        const QImage img = w->LEDlistDownload->viewport()->grab().toImage();
        const qreal dpr = img.devicePixelRatio();
        // Reads one point in logical coordinates and drops the alpha bits, so that the result
        // compares with a plain 0xRRGGBB value.
        auto at = [&](QPoint p) { return img.pixelColor(int(p.x() * dpr), int(p.y() * dpr)).rgb() & 0xFFFFFF; };
        // Two neighbouring rows are sampled because the list alternates its row colours. The
        // points lie near the right edge of column 3.
        const QRect r0 = w->LEDlistDownload->visualRect(w->model()->index(0, 3));
        const QRect r1 = w->LEDlistDownload->visualRect(w->model()->index(1, 3));
        const QRgb base = w->LEDlistDownload->viewport()->palette().color(QPalette::Base).rgb() & 0xFFFFFF;
        // In light mode the two colours are fixed. In dark mode the first is fixed, while the
        // second is whatever base colour the palette has.
        QCOMPARE(at(QPoint(r0.right() - 3, r0.center().y())), dark ? 0x191919u : 0x222222u);
        QCOMPARE(at(QPoint(r1.right() - 3, r1.center().y())), dark ? base : 0x262626u);
        // No default-type bars in the cloud list.
        QCOMPARE(at(QPoint(r0.right() - 3, r0.top())), dark ? 0x191919u : 0x222222u);
        Services::setDarkModeOverride(std::nullopt);
    }
};

// The program's own application class is used instead of a plain QApplication, because the tests
// reach the library and the quit handling through it. It must exist before any window is made, and
// so comes before the test object.
int main(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestLedTypeDownload test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ledtypedownload.moc"
