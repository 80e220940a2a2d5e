#include "prefs/logodrop.h"

#include "core/safefile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

namespace tessaly {

QImage gProportionalScale(const QImage &picture, int width, int height)
{
    if (picture.isNull() || width <= 0 || height <= 0)
        return QImage();
    const double vertical = double(height) / double(picture.height());
    const double horizontal = double(width) / double(picture.width());
    const double ratio = std::min(vertical, horizontal);
    // A side that truncates to nothing still gets one pixel.
    const int newWidth = std::max(1, int(std::trunc(picture.width() * ratio)));
    const int newHeight = std::max(1, int(std::trunc(picture.height() * ratio)));
    QImage out(newWidth, newHeight, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(0, 0, newWidth, newHeight), picture, QRectF(0, 0, picture.width(), picture.height()));
    p.end();
    return out;
}

QPointF previewOrigin(const QSize &preview, const QSize &well)
{
    return QPointF(0, (well.height() - preview.height()) / 2.0);
}

QByteArray pictureToBase64Png(const QImage &picture)
{
    if (picture.isNull())
        return QByteArray();
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    QImageWriter writer(&buffer, "png");
    writer.setQuality(100);
    if (!writer.write(picture))
        return QByteArray();
    buffer.close();
    return png.toBase64();
}

namespace {

bool tooLarge(QSize size)
{
    return size.width() > kMaxLogoSide || size.height() > kMaxLogoSide;
}

QString sizeRefusal(QSize size)
{
    return QStringLiteral("The picture is %1 x %2 pixels; a logo may be at most %3 x %3.")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxLogoSide);
}

} // namespace

LogoPicture readLogoPng(const QByteArray &bytes)
{
    LogoPicture out;
    if (bytes.size() > kMaxLogoFileBytes) {
        out.error = QStringLiteral("The PNG file is larger than 16 MB.");
        return out;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // PNG only: where the PNG decoder gives up, the reader would otherwise
    // look for another decoder by the content (a GIF then decodes to the
    // size of its screen, which the size asked before decoding need not be).
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()) {
        out.error = QStringLiteral("The PNG file could not be read.");
        return out;
    }
    if (tooLarge(declared)) {
        out.error = sizeRefusal(declared);
        return out;
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) {
        out.error = QStringLiteral("The PNG file could not be read: %1").arg(reader.errorString());
        return out;
    }
    // The decoded picture is held to the limit too, whatever was declared.
    if (tooLarge(picture.size())) {
        out.error = sizeRefusal(picture.size());
        return out;
    }
    const QByteArray base64 = pictureToBase64Png(picture);
    if (base64.isEmpty()) {
        out.error = QStringLiteral("The picture could not be converted to PNG.");
        return out;
    }
    out.picture = picture;
    out.base64 = base64;
    return out;
}

LogoPicture readLogoPngFile(const QString &path)
{
    LogoPicture out;
    QFile f(path);
    if (!openRegularFile(f)) {
        out.error = QStringLiteral("The file could not be opened.");
        return out;
    }
    // One read, never more than the limit and one byte.
    const QByteArray bytes = f.read(kMaxLogoFileBytes + 1);
    if (f.error() != QFileDevice::NoError) {
        out.error = QStringLiteral("The file could not be opened.");
        return out;
    }
    return readLogoPng(bytes);
}

} // namespace tessaly
