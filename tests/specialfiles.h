#pragma once
// A special file in the place of a data file, for the tests that check the
// program never reads from one: a named pipe or a device, or a symbolic link
// to either. The device is the null device, which answers at once, so that
// code reading it by mistake makes its copy or its message and the test fails
// on what it finds. It is a node of its own beside the data file, never a link
// to /dev/null: the tests run as root, and a file saved through a link to
// /dev/null would put a plain file in its place. (Where no node may be made,
// without root, it is a link to /dev/null, which such a user cannot replace.)
//
// A pipe has a guard: should the code under test open it after all, and so
// wait for a writer, the guard opens the writing end and closes it again, the
// read ends at once and the test fails instead of hanging. The guard also
// tells whether anything opened the pipe.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

enum class SpecialKind { Pipe, LinkToPipe, Device, LinkToDevice };
inline constexpr SpecialKind allSpecialKinds[] = {SpecialKind::Pipe, SpecialKind::LinkToPipe, SpecialKind::Device,
                                                  SpecialKind::LinkToDevice};

class SpecialFile
{
public:
    SpecialFile(const QString &path, SpecialKind kind)
        : m_path(path)
    {
        const bool link = kind == SpecialKind::LinkToPipe || kind == SpecialKind::LinkToDevice;
        m_target = link ? path + QStringLiteral(".target") : path;
        QFile::remove(path);
        QFile::remove(m_target);
        const QByteArray native = QFile::encodeName(m_target);
        if (kind == SpecialKind::Device || kind == SpecialKind::LinkToDevice) {
            m_ok = ::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0
                || (errno == EPERM && QFile::link(QStringLiteral("/dev/null"), m_target));
        } else {
            m_ok = ::mkfifo(native.constData(), 0600) == 0;
            m_pipe = m_ok;
        }
        if (m_ok && link)
            m_ok = QFile::link(m_target, path);
        if (m_ok && m_pipe)
            m_guard = std::thread([this] { guard(); });
    }
    ~SpecialFile()
    {
        m_stop = true;
        if (m_guard.joinable())
            m_guard.join();
        QFile::remove(m_path);
        QFile::remove(m_target);
    }
    SpecialFile(const SpecialFile &) = delete;
    SpecialFile &operator=(const SpecialFile &) = delete;

    // The special file was made.
    bool ok() const { return m_ok; }
    // Something opened the pipe for reading and waited for a writer.
    bool wasOpened() const { return m_opened > 0; }
    // Still a special file where it was made: nothing wrote over it.
    bool stillThere() const
    {
        struct stat st;
        return ::stat(QFile::encodeName(m_path).constData(), &st) == 0 && !S_ISREG(st.st_mode)
            && !S_ISDIR(st.st_mode);
    }

private:
    void guard()
    {
        const QByteArray native = QFile::encodeName(m_target);
        while (!m_stop) {
            // Without a reader this fails at once (ENXIO): nothing waits.
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ++m_opened;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    QString m_path;
    QString m_target; // the pipe or the device itself
    bool m_pipe = false;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::thread m_guard;
};

inline const char *specialKindName(SpecialKind kind)
{
    switch (kind) {
    case SpecialKind::Pipe:
        return "a pipe";
    case SpecialKind::LinkToPipe:
        return "a link to a pipe";
    case SpecialKind::Device:
        return "a device";
    case SpecialKind::LinkToDevice:
        return "a link to a device";
    }
    return "";
}
