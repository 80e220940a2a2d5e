/*
 * Checks the download of the LED type list over real sockets. init() makes a new server for each
 * test, the test tells it what to answer, and fetch() turns the asynchronous finished signal into
 * a returned Result. A good list is compared byte for byte, a failure by a piece of its cause. The
 * abort test watches the signal itself, because there no signal is the right outcome.
 */
#include "core/ledtypefile.h"
#include "ledtypes/ledtypefetch.h"
#include "ledtypes/ledtypelibrary.h"
#include "testhttpserver.h"

#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>

using namespace tessaly;

// QSignalSpy records signal arguments as QVariants; fetch() can take the Result out again only if
// it is a declared metatype.
Q_DECLARE_METATYPE(tessaly::LedTypeFetch::Result)

class TestLedTypeFetch : public QObject
{
    Q_OBJECT

    TestHttpServer *m_server = nullptr;

    // The spy is attached before start(), and its wait() runs the event loop that the download
    // needs. After 10 s the caller gets a failed Result whose "(test)" mark sets it apart from the
    // causes LedTypeFetch gives.
    LedTypeFetch::Result fetch(LedTypeFetch &f, const QUrl &url)
    {
        QSignalSpy spy(&f, &LedTypeFetch::finished);
        f.start(url);
        if (!spy.wait(10000))
            return {false, {}, QStringLiteral("(test) no finished signal")};
        return spy.first().first().value<LedTypeFetch::Result>();
    }
    QUrl url() const { return cloudListAddress(m_server->hostSetting()).url; }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<LedTypeFetch::Result>();
        // The requests go straight to the test's server, whatever the environment says.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
    void init()
    {
        // QtTest calls init() before each data row too, so requests starts empty; the exact
        // request counts below rely on that.
        m_server = new TestHttpServer;
        QVERIFY(m_server->listen());
    }
    void cleanup()
    {
        delete m_server;
        m_server = nullptr;
    }

    void listArrivesWhole()
    {
        const QByteArray list = ledTypeListText({{"A", "One", "1", "1", "", "", "", "", ""},
                                                 {"B", "Two", "2", "2", "", "", "", "", ""},
                                                 {"C", "Three", "3", "3", "", "", "", "", ""}},
                                                QStringLiteral("2.220-1728"));
        m_server->answer(200, list);
        LedTypeFetch f;
        const LedTypeFetch::Result r = fetch(f, url());
        QVERIFY2(r.ok, qPrintable(r.cause));
        QCOMPARE(r.body, list);
        // Exactly one request is allowed, and the space in the path must go out as %20.
        QCOMPARE(m_server->requests, (QList<QByteArray>{"GET /Tessaly%20Installers/LEDType.lts HTTP/1.1"}));
        QVERIFY(!f.isRunning());
    }

    void failuresInWords_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<QString>("cause");
        QTest::newRow("404") << 404 << qint64(20) << true << "not found";
        QTest::newRow("500") << 500 << qint64(20) << true << "500";
        QTest::newRow("5 MiB announced") << 200 << qint64(5 << 20) << true << "larger than 1024 KiB";
        QTest::newRow("5 MiB without length") << 200 << qint64(5 << 20) << false << "larger than 1024 KiB";
        // The cap is 1 << 20 = 1,048,576 bytes, so 1,048,577 is the smallest size refused. Without
        // an announced length the excess shows only as the bytes arrive.
        QTest::newRow("1 MiB and a byte") << 200 << qint64((1 << 20) + 1) << false << "larger than 1024 KiB";
    }
    void failuresInWords()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(bool, withLength);
        QFETCH(QString, cause);
        m_server->answer(status, QByteArray(size, 'x'), withLength);
        LedTypeFetch f;
        const LedTypeFetch::Result r = fetch(f, url());
        QVERIFY(!r.ok);
        QVERIFY(r.body.isEmpty());
        QVERIFY2(r.cause.contains(cause, Qt::CaseInsensitive), qPrintable(r.cause));
    }

    void exactlyTheCapPasses()
    {
        m_server->answer(200, QByteArray(1 << 20, ' '), false);
        LedTypeFetch f;
        const LedTypeFetch::Result r = fetch(f, url());
        QVERIFY2(r.ok, qPrintable(r.cause));
        QCOMPARE(r.body.size(), 1 << 20);
    }

    void silentServerTimesOut()
    {
        m_server->staySilent();
        LedTypeFetch f;
        // Well below the 10 s in fetch(), so the cause comes from the time-out under test.
        f.setTimeout(300);
        const LedTypeFetch::Result r = fetch(f, url());
        QVERIFY(!r.ok);
        QVERIFY2(r.cause.contains(QStringLiteral("No answer came")), qPrintable(r.cause));
    }

    void refusedPort()
    {
        quint16 closed = 0;
        {
            // Port 0 lets the system pick a free port; leaving the block closes it, so nothing
            // listens there any more.
            QTcpServer s;
            QVERIFY(s.listen(QHostAddress::LocalHost, 0));
            closed = s.serverPort();
        }
        LedTypeFetch f;
        const LedTypeFetch::Result r =
            fetch(f, cloudListAddress(QStringLiteral("127.0.0.1:%1").arg(closed)).url);
        QVERIFY(!r.ok);
        QVERIFY2(r.cause.contains(QStringLiteral("refused"), Qt::CaseInsensitive), qPrintable(r.cause));
    }

    void abortIsSilent()
    {
        m_server->staySilent();
        LedTypeFetch f;
        QSignalSpy spy(&f, &LedTypeFetch::finished);
        f.start(url());
        // Waits until the request has reached the server, so abort() meets a download under way.
        QTRY_COMPARE(m_server->requests.size(), 1);
        QVERIFY(f.isRunning());
        f.abort();
        QVERIFY(!f.isRunning());
        // Runs the event loop a little longer, so a late finished signal would still be counted.
        QTest::qWait(100);
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLedTypeFetch)
#include "tst_ledtypefetch.moc"
