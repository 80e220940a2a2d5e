#include "core/safefile.h"

#include <QDir>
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

namespace {

// The reason a QSaveFile gives for a failure, or where it has none (Qt
// answers "Unknown error" when the temporary name for replacing a file is
// too long) what the system said last, in words a user can act on.
QString reasonOf(const QSaveFile &f, int cause)
{
    const QString said = f.errorString();
    if (!said.isEmpty() && said != QStringLiteral("Unknown error"))
        return said;
#ifdef Q_OS_UNIX
    if (cause != 0)
        return qt_error_string(cause);
    // The temporary file beside a file that is replaced is named
    // "<name>.XXXXXX".
    if (QFile::encodeName(QFileInfo(f.fileName()).fileName()).size() > MaxReplaceableFileNameBytes)
        return qt_error_string(ENAMETOOLONG);
#else
    Q_UNUSED(cause);
#endif
    return said.isEmpty() ? QStringLiteral("Unknown error") : said;
}

// Writes path whole or not at all: produce writes the content to the open
// file and answers false (with the reason in error) when it could not.
// Nothing but a plain file, a link to one or no file at all is replaced.
// Every write is checked before the commit: Qt's commit answers true when
// the last buffered write failed (a full disk) and then puts the cut file
// in the old one's place.
bool writeWhole(const QString &path, const std::function<bool(QSaveFile &, QString *)> &produce, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (info.isDir())
        return fail(QStringLiteral("It is a folder"));
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("It is not a plain file; a pipe or a device is never written over"));
    QSaveFile f(path);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly)) {
        const int cause = errno;
        return fail(reasonOf(f, cause));
    }
    QString why;
    if (!produce(f, &why) || !f.flush() || f.error() != QFileDevice::NoError) {
        if (why.isEmpty() || f.error() != QFileDevice::NoError)
            why = reasonOf(f, 0);
        f.cancelWriting();
        return fail(why);
    }
    errno = 0;
    if (!f.commit()) {
        const int cause = errno;
        return fail(reasonOf(f, cause));
    }
    return true;
}

} // namespace

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    return writeWhole(
        path, [&bytes](QSaveFile &f, QString *) { return f.write(bytes) == bytes.size(); }, error);
}

bool writeImageWhole(const QString &path, const QImage &image, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("There is no picture to save.");
        return false;
    }
    return writeWhole(
        path,
        [&image](QSaveFile &f, QString *why) {
            QImageWriter writer(&f, "png");
            if (writer.write(image))
                return true;
            // A device error is told by the file itself.
            if (writer.error() != QImageWriter::DeviceError)
                *why = writer.errorString();
            return false;
        },
        error);
}

QString failedFileExplanation(const QString &path, const QString &reason)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
}

QString unreadFileKeptExplanation(const QString &path)
{
    return QStringLiteral("The file \"%1\" could not be read when the program started and no copy of it could be "
                          "made, so it is left as it is.")
        .arg(QDir::toNativeSeparators(path));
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
    return writeWhole(
        target,
        [&source](QSaveFile &out, QString *) {
            char buffer[64 * 1024];
            for (;;) {
                const qint64 n = source.read(buffer, sizeof buffer);
                if (n == 0)
                    return true;
                if (n < 0 || out.write(buffer, n) != n)
                    return false;
            }
        },
        nullptr);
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
