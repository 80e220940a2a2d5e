#pragma once
// The shown picture at a zoom below 100%, kept between paints. Each part is
// scaled once, when it first comes into view: a paint after a scroll scales
// only what newly came into view, a paint of an unchanged picture only copies.
// When a new canvas picture differs from the kept one only in an area (the
// composer says which), only that area is scaled again.
//
// Every part is drawn with the one mapping of the whole picture onto its
// scaled size, so the parts join seamlessly whatever order they came in.

#include <QImage>
#include <QRegion>

class QPainter;

namespace tessaly {

class ZoomCache
{
public:
    // The largest scaled picture kept, in bytes. A larger one (a huge canvas
    // at a zoom just below 100%) is drawn straight from the picture.
    static constexpr qint64 MaxBytes = qint64(64) * 1024 * 1024;

    // Draws the part `visible` (view coordinates) of `picture` shown at
    // `scaled` size with its top-left corner at `origin`, smoothly scaled,
    // onto `painter` over what is there. False when the cache does not take
    // this picture (nothing drawn, and the kept picture let go): the caller
    // draws it itself.
    bool draw(QPainter &painter, const QImage &picture, QSize scaled, QPoint origin, const QRect &visible,
              qreal devicePixelRatio);

    // The picture with cache key `base` became the one with key `now`,
    // changed only inside `area` (picture pixels). When the kept picture is
    // `base`, only that area is scaled again; otherwise nothing happens (the
    // next draw of a picture it does not know starts afresh).
    void pictureChanged(qint64 base, qint64 now, const QRegion &area);

    // Lets go of the kept picture and its memory.
    void clear();

    // Rows (view coordinates) per band: a large area to scale is scaled in
    // bands of rows at once on the shared pool and the calling thread, or
    // as a whole when it spans no more rows than a band. 0 (the default)
    // chooses by the area's size. The pixels are the same either way.
    void setBandHeight(int rows) { m_bandHeight = rows; }

    // True while a scaled picture is kept.
    bool holdsPicture() const { return !m_image.isNull(); }
    // For tests: the area scaled by the last draw (scaled coordinates).
    QRegion lastScaled() const { return m_lastScaled; }

private:
    QImage m_image;          // the scaled picture (device pixels), transparent where not yet drawn
    qint64 m_key = 0;        // cache key of the picture it shows
    QSize m_pictureSize;
    QSize m_scaled;          // in view coordinates
    qreal m_dpr = 1;
    QRegion m_valid;         // scaled coordinates
    QRegion m_lastScaled;
    int m_bandHeight = 0;
};

} // namespace tessaly
