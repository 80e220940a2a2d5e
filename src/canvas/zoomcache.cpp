#include "canvas/zoomcache.h"

#include "render/bandpainting.h" // forEachBand

#include <QPainter>
#include <cmath>

namespace tessaly {

namespace {

// The scaled pixels that sampling of the picture pixels in `r` can reach:
// smooth scaling reads the two nearest picture pixels on each axis, and a
// margin of two scaled pixels covers that and rounding.
QRect scaledReach(const QRect &r, double sx, double sy)
{
    const int left = int(std::floor(r.left() * sx)) - 2;
    const int top = int(std::floor(r.top() * sy)) - 2;
    const int right = int(std::ceil((r.right() + 1) * sx)) + 2;
    const int bottom = int(std::ceil((r.bottom() + 1) * sy)) + 2;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

void ZoomCache::clear()
{
    m_image = QImage();
    m_key = 0;
    m_valid = QRegion();
    m_lastScaled = QRegion();
}

void ZoomCache::pictureChanged(qint64 base, qint64 now, const QRegion &area)
{
    if (m_image.isNull() || m_key != base || base == 0)
        return;
    m_key = now;
    if (m_pictureSize.isEmpty())
        return;
    const double sx = double(m_scaled.width()) / m_pictureSize.width();
    const double sy = double(m_scaled.height()) / m_pictureSize.height();
    QRegion stale;
    for (const QRect &r : area)
        stale += scaledReach(r, sx, sy);
    m_valid -= stale;
    // A valid area cut into very many pieces costs more to keep than to redo.
    if (m_valid.rectCount() > 256)
        m_valid = QRegion();
}

bool ZoomCache::draw(QPainter &painter, const QImage &picture, QSize scaled, QPoint origin, const QRect &visible,
                     qreal devicePixelRatio)
{
    m_lastScaled = QRegion();
    // Whole device pixels only: the kept pixels are copied one to one.
    if (picture.isNull() || scaled.isEmpty() || devicePixelRatio < 1 ||
        devicePixelRatio != std::floor(devicePixelRatio)) {
        clear();
        return false;
    }
    const QSize device(int(scaled.width() * devicePixelRatio), int(scaled.height() * devicePixelRatio));
    if (qint64(device.width()) * device.height() * 4 > MaxBytes) {
        clear();
        return false;
    }

    if (m_image.size() != device || m_dpr != devicePixelRatio) {
        m_image = QImage(); // no two scaled pictures at once
        m_image = QImage(device, QImage::Format_ARGB32_Premultiplied);
        if (m_image.isNull()) {
            clear();
            return false;
        }
        m_image.setDevicePixelRatio(devicePixelRatio);
        m_dpr = devicePixelRatio;
        m_valid = QRegion();
    }
    if (m_key != picture.cacheKey() || m_pictureSize != picture.size() || m_scaled != scaled) {
        m_key = picture.cacheKey();
        m_pictureSize = picture.size();
        m_scaled = scaled;
        m_valid = QRegion();
    }

    const QRect wanted = visible.translated(-origin).intersected(QRect(QPoint(0, 0), scaled));
    if (wanted.isEmpty())
        return true;
    const QRegion missing = QRegion(wanted) - m_valid;
    if (!missing.isEmpty()) {
        const QRectF whole(0, 0, scaled.width(), scaled.height());
        const auto scaleInto = [&](QImage &image, const QRect *band) {
            QPainter p(&image);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect &r : missing) {
                const QRect part = band ? r & *band : r;
                if (part.isEmpty())
                    continue;
                p.setClipRect(part);
                p.drawImage(whole, picture);
            }
        };
        const QRect span = missing.boundingRect();
        qint64 pixels = 0;
        for (const QRect &r : missing)
            pixels += qint64(r.width()) * r.height();
        const int bandHeight = m_bandHeight > 0
            ? m_bandHeight
            : bandRowsFor(qint64(double(pixels) * devicePixelRatio * devicePixelRatio), span.height());
        if (bandHeight >= span.height()) {
            scaleInto(m_image, nullptr);
        } else {
            // Bands of rows at once on the shared pool and this thread, each
            // with a painter of its own over the kept picture's memory; every
            // part is drawn with the one mapping, so the bands join seamlessly.
            uchar *bits = m_image.bits();
            const QSize size = m_image.size();
            const qsizetype bytesPerLine = m_image.bytesPerLine();
            const QImage::Format format = m_image.format();
            forEachBand(span, bandHeight, [&](const QRect &band) {
                QImage view(bits, size.width(), size.height(), bytesPerLine, format);
                view.setDevicePixelRatio(devicePixelRatio);
                scaleInto(view, &band);
            });
        }
        m_valid += missing;
        m_lastScaled = missing;
    }
    const QRect source(wanted.topLeft() * devicePixelRatio, wanted.size() * devicePixelRatio);
    painter.drawImage(QRectF(wanted.translated(origin)), m_image, QRectF(source));
    return true;
}

} // namespace tessaly
