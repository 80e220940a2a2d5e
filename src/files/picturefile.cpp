/*
 * Encodes a picture as PNG into a QSaveFile, which replaces the target only at the commit, so an
 * earlier failure leaves the target untouched.
 */
#include "files/picturefile.h"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace tessaly {

bool writePng(const QImage &picture, const QString &path, QString *error)
{
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("no picture");
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QImageWriter writer(&f, "png");
    if (!writer.write(picture)) {
        if (error)
            *error = writer.errorString();
        f.cancelWriting();
        return false;
    }
    // Write errors can surface as late as here, so success is known only after the commit.
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace tessaly
