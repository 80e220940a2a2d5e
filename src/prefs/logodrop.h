#pragma once
// The logo drop well's picture work: the proportional scaler that makes the
// preview, and the bounded reader that turns a dropped PNG file into the
// logo's PNG text.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace tessaly {

// A new picture of the source scaled by one ratio (the smaller of width /
// source width and height / source height, no upper bound) so that it fits
// width x height; each side truncated toward zero, and at least 1. The
// source is drawn into it from its full area to the new full area. A null
// picture for a null source or a box without area.
QImage gProportionalScale(const QImage &picture, int width, int height);

// Where the well draws a preview: against the left edge, centred vertically
// (the halving not rounded).
QPointF previewOrigin(const QSize &preview, const QSize &well);

// Limits of a dropped logo file.
inline constexpr qint64 kMaxLogoFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaxLogoSide = 4096;

struct LogoPicture
{
    QImage picture;    // the decoded picture, full size
    QByteArray base64; // the picture encoded as PNG, as one line of Base64
    QString error;     // why the file was refused; empty when it was taken
    bool ok() const { return error.isEmpty(); }
};

// Decodes PNG bytes, and nothing but PNG, and encodes the picture again as
// PNG Base64. The size the header declares is checked before decoding and
// the decoded picture's size after it.
LogoPicture readLogoPng(const QByteArray &bytes);
// Reads the file once, refusing files beyond kMaxLogoFileBytes.
LogoPicture readLogoPngFile(const QString &path);

// The picture as PNG, in one line of Base64; empty when it cannot be encoded.
QByteArray pictureToBase64Png(const QImage &picture);

} // namespace tessaly
