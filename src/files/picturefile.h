#pragma once
// Writing a picture as a PNG file, whole or not at all.

#include <QString>

class QImage;

namespace tessaly {

// Writes picture to path as PNG through a QSaveFile: afterwards the file
// holds the new picture or what it held before. False, with the reason in
// error when given, when the picture is null or the file could not be made.
bool writePng(const QImage &picture, const QString &path, QString *error = nullptr);

} // namespace tessaly
