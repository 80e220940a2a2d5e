#pragma once
// Writing files whole or not at all, and keeping a copy of a file the program
// could not read before anything replaces it.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tessaly {

// Writes bytes to path through a QSaveFile: afterwards the file holds either
// the new bytes or what it held before. On failure answers false and, when
// error is given, sets it to the reason.
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Writes image to path as PNG in the same way: the whole picture or the file
// as it was. On failure answers false and sets error to the reason.
bool writeImageWhole(const QString &path, const QImage &image, QString *error = nullptr);

// Copies path to a backup beside it ("<name>.bak", or "<name>.bak2", ... when
// that is taken by a different file) unless an identical backup exists.
// Answers the backup's path, or an empty text when no copy could be made.
QString keepBackupCopy(const QString &path);

} // namespace tessaly
