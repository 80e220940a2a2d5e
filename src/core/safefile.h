#pragma once
// Writing files whole or not at all, opening only plain files for reading,
// and keeping a copy of a file the program could not read before anything
// replaces it.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

class QFile;

namespace tessaly {

// The longest file name the file systems take, in bytes of UTF-8 (255 UTF-16
// units on Windows, never more than the bytes).
inline constexpr qsizetype MaxFileNameBytes = 255;
// The longest name of a file the writers below can replace: the new content
// goes to a temporary file "<name>.XXXXXX" beside it first.
inline constexpr qsizetype MaxReplaceableFileNameBytes = MaxFileNameBytes - 7;

// Opens file (its name set to a path on disk) for reading, but only when that
// path is a regular file or a symbolic link to one. A pipe, a device, a socket
// or a folder is refused without being read from: a pipe with no writer would
// stop the program in the open, and a device may never come to an end. On
// failure answers false and, when error is given, sets it to the reason.
// The file is opened through a handle that was checked to be a plain file,
// and Qt forgets the name of a file opened that way: fileName() is empty
// afterwards, so messages name the path the caller holds.
bool openRegularFile(QFile &file, QString *error = nullptr);

// Writes bytes to path through a QSaveFile: afterwards the file holds either
// the new bytes or what it held before. Every write is checked before the
// new file takes the old one's place, so a full disk leaves the old file
// whole. Only a plain file, a link to one or no file is replaced: a folder,
// a pipe or a device in path's place (or behind a link there) is left
// alone. On failure answers false and, when error is given, sets it to the
// system's reason ("No space left on device", "File name too long", ...).
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Writes image to path as PNG in the same way: the whole picture or the file
// as it was. On failure answers false and sets error to the reason.
bool writeImageWhole(const QString &path, const QImage &image, QString *error = nullptr);

// The explanation under a failure message: the file's path and the reason
// the writer gave, "<path>: <reason>".
QString failedFileExplanation(const QString &path, const QString &reason);

// The explanation under a failure message when a data file that could not be
// read is kept instead of being written over.
QString unreadFileKeptExplanation(const QString &path);

// Copies path to a backup beside it ("<name>.bak", or "<name>.bak2", ... when
// that is taken by a different file) unless an identical backup exists,
// written whole like the files above.
// Answers the backup's path, or an empty text when no copy could be made; a
// path that is not a regular file (see openRegularFile) is never copied.
QString keepBackupCopy(const QString &path);

// True when a file that could not be read may now be written over: it is
// gone, or a copy of it exists beside it (made now when need be, through
// keepBackupCopy). False leaves the file as the only copy of what it holds.
bool mayReplaceUnreadFile(const QString &path);

// Test hook: while set, keepBackupCopy answers what the hook answers for the
// path instead of copying. An empty function restores the copying.
void setBackupCopyHook(std::function<QString(const QString &path)> hook);

} // namespace tessaly
