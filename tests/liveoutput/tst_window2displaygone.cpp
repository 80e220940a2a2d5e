// The X server goes away while the live output draws: Qt ends the program
// with exit(), and the process must end without a fault, its drawing thread
// stopped before anything the thread uses is torn down. The test starts its
// own Xvfb for each round, runs itself on it as the program (main window,
// live output open and drawing), kills the server and watches the program
// end. The fault is a race with the thread, so the scenario runs several
// rounds.
#include <QProcess>
#include <QTimer>
#include <QTemporaryDir>

#include "livefixture.h"
#include "xvfbrun.h"

#include <cstdio>

using namespace tessaly;
using namespace tessaly::testing;

namespace {

const QStringList Screens = {QStringLiteral("1280x1024x24"), QStringLiteral("1920x1080x24")};
const QByteArray DrawingMark = "live output drawing";

// The program's side, under the server: the live output open on the second
// display with both bars moving, then the event loop until Qt ends it.
int runProgram(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    QTemporaryDir dir;
    quietServices(dir.path());
    Window1 *w = shownMainWindow();
    if (!w)
        return 2;
    w->Hscroll->setChecked(true);
    w->Vscroll->setChecked(true);
    QTest::mouseClick(w->LiveBtn, Qt::LeftButton);
    if (!QTest::qWaitFor([] { return Window2::exists() && Window2::instance()->positions().xPos > 20; }, 120000))
        return 3;
    // A new canvas every few frames keeps the thread busy with whole frames,
    // as editing with the output open does.
    QTimer edits;
    QObject::connect(&edits, &QTimer::timeout, w, [w] { w->T_Canvas->click(); });
    edits.start(20);
    std::fprintf(stdout, "%s\n", DrawingMark.constData());
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestWindow2DisplayGone : public QObject
{
    Q_OBJECT
private slots:
    void programEndsCleanly_data();
    void programEndsCleanly();
};

void TestWindow2DisplayGone::programEndsCleanly_data()
{
    QTest::addColumn<int>("round");
    for (int i = 1; i <= 12; ++i)
        QTest::addRow("round %d", i) << i;
}

void TestWindow2DisplayGone::programEndsCleanly()
{
    XvfbServer server;
    QVERIFY(server.start(QStringLiteral(TESSALY_XVFB), Screens));
    QProcessEnvironment env = server.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(ChildMark), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(env);
    // What the program says on stderr (Qt's warnings, a sanitizer's report)
    // goes to a file, so that no full pipe holds it up.
    const QString log = server.filePath(QStringLiteral("program.log"));
    program.setStandardErrorFile(log);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted(30000));
    const auto output = [&log] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    };
    QByteArray seen;
    while (!seen.contains(DrawingMark) && program.state() == QProcess::Running) {
        program.waitForReadyRead(1000);
        seen += program.readAllStandardOutput();
    }
    QVERIFY2(seen.contains(DrawingMark), qPrintable(output()));

    server.kill();
    const bool ended = program.waitForFinished(120000);
    const QString errors = output();
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    QVERIFY2(ended, qPrintable(errors));
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, qPrintable(errors));
    for (const char *report : {"Sanitizer", "runtime error:"})
        QVERIFY2(!errors.contains(QLatin1String(report)), qPrintable(errors));
}

int main(int argc, char **argv)
{
    if (isRunUnderXvfb())
        return runProgram(argc, argv);
    QCoreApplication app(argc, argv);
    TestWindow2DisplayGone test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window2displaygone.moc"
