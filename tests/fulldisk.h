#pragma once
// A full disk for the tests of the file writers: a small tmpfs mounted on a
// folder of the test's own (the tests run as root), filled up with a filler
// file once the test has put its old files there, and unmounted again at the
// end. Where it cannot be mounted, ok() is false and the test fails: a full
// disk is what it is about.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class FullDisk
{
public:
    FullDisk()
    {
        if (!m_mountPoint.isValid()) {
            m_error = QStringLiteral("no folder to mount on");
            return;
        }
        m_mounted = run({QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                         QStringLiteral("size=512k,mode=0755"), QStringLiteral("tessaly-test"), m_mountPoint.path()},
                        QStringLiteral("mount"));
    }
    ~FullDisk()
    {
        if (m_mounted)
            run({m_mountPoint.path()}, QStringLiteral("umount"));
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool ok() const { return m_mounted; }
    // Why it could not be mounted or filled.
    QString error() const { return m_error; }
    QString path() const { return m_mountPoint.path(); }
    QString filePath(const QString &name) const { return QDir(path()).filePath(name); }

    // Writes a filler file until the disk takes no byte more. True when the
    // disk is full at the end.
    bool fill()
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            m_error = filler.errorString();
            return false;
        }
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        // Whatever room was left under a block.
        while (filler.write("f", 1) == 1) {
        }
        return filler.error() != QFileDevice::NoError;
    }

private:
    bool run(const QStringList &arguments, const QString &program)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            m_error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError())
                + p.errorString();
            return false;
        }
        return true;
    }

    QTemporaryDir m_mountPoint;
    bool m_mounted = false;
    QString m_error;
};
