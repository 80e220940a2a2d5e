#include "core/safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tessaly {

bool openRegularFile(QFile &file, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString notPlain = QStringLiteral("It is not a plain file; a pipe or a device is never read");
    const QFileInfo info(file.fileName());
    // Checked before opening: a pipe opened for reading waits for a writer,
    // and opening some devices already does something.
    if (info.isDir())
        return refuse(QStringLiteral("It is a folder"));
    if (info.exists() && !info.isFile())
        return refuse(notPlain);
#ifdef Q_OS_UNIX
    // Opened without waiting and looked at again through the open handle, so
    // that a pipe put in the file's place after the check is refused too.
    const QByteArray native = QFile::encodeName(file.fileName());
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int cause = errno;
        return refuse(qt_error_string(cause));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(notPlain);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return true;
#else
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    return true;
#endif
}

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool writeImageWhole(const QString &path, const QImage &image, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("There is no picture to save.");
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QImageWriter writer(&f, "png");
    if (!writer.write(image)) {
        if (error)
            *error = writer.device() && writer.error() == QImageWriter::DeviceError ? f.errorString()
                                                                                    : writer.errorString();
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

namespace {

std::function<QString(const QString &)> &backupCopyHook()
{
    static std::function<QString(const QString &)> hook;
    return hook;
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!openRegularFile(fa) || !openRegularFile(fb))
        return false;
    return fa.size() == fb.size() && fa.readAll() == fb.readAll();
}

// Copies the open source, from where it stands, to a new file at target:
// whole or not at all.
bool copyTo(QFile &source, const QString &target)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0 || out.write(buffer, n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

} // namespace

QString keepBackupCopy(const QString &path)
{
    if (backupCopyHook())
        return backupCopyHook()(path);
    if (!QFileInfo::exists(path))
        return QString();
    QFile source(path);
    if (!openRegularFile(source))
        return QString();
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = path + (n == 1 ? QStringLiteral(".bak") : QStringLiteral(".bak%1").arg(n));
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink()) {
            if (sameContent(path, candidate))
                return candidate;
            continue;
        }
        return copyTo(source, candidate) ? candidate : QString();
    }
    return QString();
}

bool mayReplaceUnreadFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return !keepBackupCopy(path).isEmpty();
}

void setBackupCopyHook(std::function<QString(const QString &path)> hook)
{
    backupCopyHook() = std::move(hook);
}

} // namespace tessaly
