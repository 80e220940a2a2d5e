#pragma once
// Runs a test on a real X server: the test program starts its own Xvfb (which
// picks a free display number and reports it through -displayfd) and runs
// itself again, on the xcb platform, against it.
//
//   int main(int argc, char **argv)
//   {
//       if (!tessaly::testing::isXvfbChild())
//           return tessaly::testing::runUnderXvfb(argc, argv, {"-screen", "0", "1920x1080x24"});
//       ... the test itself ...
//   }
//
// The build passes the Xvfb program as TESSALY_XVFB (tessaly_add_test ... XVFB).

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace tessaly::testing {

inline const char *const XvfbChildMark = "TESSALY_XVFB_CHILD";

inline bool isXvfbChild()
{
    return !qEnvironmentVariableIsEmpty(XvfbChildMark);
}

// Starts Xvfb with the given screen arguments, runs this program again
// against it and answers its exit code.
inline int runUnderXvfb(int argc, char **argv, const QStringList &screens)
{
    QCoreApplication app(argc, argv);
    const QString xvfb = QStringLiteral(TESSALY_XVFB);
    if (xvfb.isEmpty() || !QFile::exists(xvfb)) {
        std::fprintf(stderr, "FAIL: Xvfb was not found when the build was configured\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString numberFile = dir.filePath(QStringLiteral("display"));
    QProcess server;
    // The display number arrives on descriptor 3, which the shell points at a file.
    server.setProgram(QStringLiteral("/bin/sh"));
    server.setArguments({QStringLiteral("-c"),
                         QStringLiteral("f=$1; shift; exec \"$0\" -displayfd 3 -nolisten tcp \"$@\" 3>\"$f\""),
                         xvfb, numberFile});
    server.setArguments(server.arguments() + screens);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start();
    if (!server.waitForStarted(5000)) {
        std::fprintf(stderr, "FAIL: Xvfb did not start\n");
        return 1;
    }
    QString number;
    for (int i = 0; i < 200 && number.isEmpty(); ++i) {
        QFile f(numberFile);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray text = f.readAll();
            if (text.endsWith('\n'))
                number = QString::fromLatin1(text.trimmed());
        }
        if (number.isEmpty())
            QThread::msleep(50);
    }
    int rc = 1;
    if (number.isEmpty()) {
        std::fprintf(stderr, "FAIL: Xvfb reported no display\n");
    } else {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QString::fromLatin1(XvfbChildMark), QStringLiteral("1"));
        env.remove(QStringLiteral("XAUTHORITY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), app.arguments().mid(1));
        if (child.waitForFinished(240000) && child.exitStatus() == QProcess::NormalExit)
            rc = child.exitCode();
        else
            std::fprintf(stderr, "FAIL: the test under Xvfb did not finish\n");
    }
    server.terminate();
    if (!server.waitForFinished(5000))
        server.kill();
    return rc;
}

} // namespace tessaly::testing
