#pragma once
// Runs a test program again on a real X server: an Xvfb that the test starts
// (it picks a free display number and reports it through -displayfd), with
// openbox managing its windows when asked for. The program then runs itself
// again on the xcb platform against it; ChildMark tells it that it is the
// run under the server. The build passes the Xvfb program as TESSALY_XVFB
// (tessaly_add_test ... XVFB).
//
//   int main(int argc, char **argv)
//   {
//       if (!tessaly::testing::isRunUnderXvfb()) {
//           QCoreApplication app(argc, argv);
//           return tessaly::testing::runUnderXvfb(QStringLiteral(TESSALY_XVFB), {"1920x1080x24"},
//                                                 QString(), app.arguments().mid(1));
//       }
//       ... the test itself ...
//   }
//
// A test that needs the server itself (to kill it under a running program)
// starts an XvfbServer of its own.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace tessaly::testing {

inline const char *const ChildMark = "TESSALY_XVFB_CHILD";
// "openbox" when the run under the server has that window manager; empty
// without one.
inline const char *const WindowManagerMark = "TESSALY_XVFB_WM";

inline bool isRunUnderXvfb()
{
    return !qEnvironmentVariableIsEmpty(ChildMark);
}

// An Xvfb that the test starts with the given screens ("1280x1024x24", ...)
// and stops (or kills, to see what a program on it does when its display
// goes away).
class XvfbServer
{
public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    ~XvfbServer() { stop(); }

    // Starts the server and waits for its display number; says why not on
    // stderr when it cannot.
    bool start(const QString &xvfb, const QStringList &screens)
    {
        if (xvfb.isEmpty() || !QFile::exists(xvfb)) {
            std::fprintf(stderr, "FAIL: Xvfb was not found when the build was configured\n");
            return false;
        }
        const QString numberFile = m_dir.filePath(QStringLiteral("display"));
        QFile::remove(numberFile);
        QString screenArgs;
        for (int i = 0; i < screens.size(); ++i)
            screenArgs += QStringLiteral(" -screen %1 %2").arg(i).arg(screens.at(i));
        // The display number arrives on descriptor 3, which the shell points at a file.
        m_server.setProgram(QStringLiteral("/bin/sh"));
        m_server.setArguments({QStringLiteral("-c"),
                               QStringLiteral("exec \"$0\" -displayfd 3 -nolisten tcp%1 3>\"$1\"").arg(screenArgs),
                               xvfb, numberFile});
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        if (!m_server.waitForStarted(5000)) {
            std::fprintf(stderr, "FAIL: Xvfb did not start\n");
            return false;
        }
        m_number.clear();
        for (int i = 0; i < 400 && m_number.isEmpty() && m_server.state() == QProcess::Running; ++i) {
            QFile f(numberFile);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray text = f.readAll();
                if (text.endsWith('\n'))
                    m_number = QString::fromLatin1(text.trimmed());
            }
            if (m_number.isEmpty())
                QThread::msleep(50);
        }
        if (m_number.isEmpty()) {
            std::fprintf(stderr, "FAIL: Xvfb reported no display\n");
            stop();
            return false;
        }
        return true;
    }

    // The system's environment pointed at this server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + m_number);
        env.remove(QStringLiteral("XAUTHORITY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // A folder of this server's, for logs and marks.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            kill();
    }

    // Ends the server at once, as a crash would.
    void kill()
    {
        m_server.kill();
        m_server.waitForFinished(5000);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_number;
};

// Starts `xvfb` with the given screens and, when `openbox` (the program's
// path) is not empty, that window manager on it; runs this program again
// against the server with `arguments` and answers its exit code. Fails (1)
// when the server or the window manager cannot be started, or when the
// window manager quits before the run is over.
inline int runUnderXvfb(const QString &xvfb, const QStringList &screens, const QString &openbox,
                        const QStringList &arguments)
{
    if (!openbox.isEmpty() && !QFile::exists(openbox)) {
        std::fprintf(stderr, "FAIL: openbox was not found at %s\n", qPrintable(openbox));
        return 1;
    }
    XvfbServer server;
    if (!server.start(xvfb, screens))
        return 1;
    QProcessEnvironment env = server.environment();

    QProcess manager;
    const QString managerLog = server.filePath(QStringLiteral("openbox.log"));
    const auto showManagerLog = [&managerLog] {
        QFile log(managerLog);
        if (log.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s", log.readAll().constData());
    };
    if (!openbox.isEmpty()) {
        // Openbox with its defaults (an empty settings folder of its own); it
        // runs the startup command once it manages the screen.
        const QString ready = server.filePath(QStringLiteral("openbox-ready"));
        QProcessEnvironment wmEnv = env;
        wmEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), server.filePath(QStringLiteral("openbox-config")));
        manager.setProcessEnvironment(wmEnv);
        manager.setStandardOutputFile(managerLog);
        manager.setStandardErrorFile(managerLog);
        manager.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                QStringLiteral("touch '%1'").arg(ready)});
        if (manager.waitForStarted(5000)) {
            for (int i = 0; i < 400 && !QFile::exists(ready) && manager.state() == QProcess::Running; ++i)
                manager.waitForFinished(50);
        }
        if (!QFile::exists(ready) || manager.state() != QProcess::Running) {
            std::fprintf(stderr, "FAIL: openbox did not start on the Xvfb\n");
            showManagerLog();
            manager.kill();
            manager.waitForFinished(5000);
            server.stop();
            return 1;
        }
        env.insert(QString::fromLatin1(WindowManagerMark), QStringLiteral("openbox"));
    }

    QProcess child;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(ChildMark), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    int rc = 1;
    if (child.waitForFinished(240000) && child.exitStatus() == QProcess::NormalExit)
        rc = child.exitCode();
    else
        std::fprintf(stderr, "FAIL: the test under Xvfb did not finish\n");

    if (!openbox.isEmpty()) {
        if (manager.state() != QProcess::Running) {
            std::fprintf(stderr, "FAIL: openbox quit during the test\n");
            showManagerLog();
            rc = 1;
        }
        manager.terminate();
        if (!manager.waitForFinished(5000))
            manager.kill();
    }
    server.stop();
    return rc;
}

} // namespace tessaly::testing
