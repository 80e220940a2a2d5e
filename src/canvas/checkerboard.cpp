/*
 * Paints a two-colour checkerboard into an image, either one handed in or a new one sized in
 * device pixels for a logical size. The new image gets its pixel ratio first and then goes through
 * the same drawing, so both count squares in logical pixels.
 */
#include "canvas/checkerboard.h"

#include <QPainter>
#include <cmath>

namespace tessaly {

QColor Checkerboard::firstColour(bool darkMode)
{
    return darkMode ? QColor(0x3B, 0x3B, 0x3B) : QColor(0x21, 0x21, 0x21);
}

QColor Checkerboard::secondColour()
{
    return QColor(0x2B, 0x2B, 0x2B);
}

void drawCheckerboard(QImage &image, bool darkMode)
{
    if (image.isNull())
        return;
    const qreal dpr = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // Rounded up so a partial last square is drawn: 101 pixels at ratio 2 are 50.5 logical, taken
    // as 51.
    const int w = int(std::ceil(image.width() / dpr));
    const int h = int(std::ceil(image.height() / dpr));
    // The second colour everywhere, then the first colour's squares on top:
    // no pixel keeps the buffer's earlier content.
    image.fill(Checkerboard::secondColour());
    QPainter p(&image);
    const QColor first = Checkerboard::firstColour(darkMode);
    const int s = Checkerboard::Square;
    // Odd rows start one square in: row 0 fills x = 0, 40, 80, row 1 fills 20, 60, 100.
    for (int y = 0, k = 0; y < h; y += s, ++k) {
        for (int x = (k % 2) ? s : 0; x < w; x += 2 * s)
            p.fillRect(QRect(x, y, s, s), first);
    }
}

QImage makeCheckerboard(QSize logicalSize, qreal devicePixelRatio, bool darkMode)
{
    if (logicalSize.isEmpty())
        return QImage();
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(QSize(int(std::ceil(logicalSize.width() * dpr)), int(std::ceil(logicalSize.height() * dpr))),
                 QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Set before drawing, or squares would measure 20 device pixels.
    image.setDevicePixelRatio(dpr);
    drawCheckerboard(image, darkMode);
    return image;
}

} // namespace tessaly
