#include "render/labelcache.h"

#include <QCache>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <QTextLayout>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tessaly {

QFont programFont(double size, bool bold)
{
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(size); // 72 dpi: points are pixels
    font.setBold(bold);
    return font;
}

namespace {

struct Key
{
    QString text;
    double size = 0;
    bool bold = false;
    int dpiX = 0;
    int dpiY = 0;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.size, k.bold, k.dpiX, k.dpiY);
}

Key keyOf(const QString &text, double size, bool bold, const QPaintDevice *device)
{
    return Key{text, size, bold, device ? device->logicalDpiX() : 0, device ? device->logicalDpiY() : 0};
}

struct Measured
{
    double advance = 0;
    double wraps[2] = {-1, -1}; // last two wrap widths asked, newest first
    int lines[2] = {0, 0};
};

using Glyphs = LaidOutText; // no indexes: the font's own glyphs cannot draw the text

// A position as the text engine takes it: 1/64 pixel, cut toward zero.
double fixedPoint(double v)
{
    return double(int(std::clamp(v, -1e7, 1e7) * 64.0)) / 64.0;
}

// Lays text out on one line in painter's font: the glyphs of the font's own
// face and their places, or none when others are needed.
Glyphs layOut(const QPainter &painter, const QString &text)
{
    Glyphs out;
    const QFont font = painter.font();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return out;
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs.front().rawFont() != QRawFont::fromFont(font))
        return out;
    const QGlyphRun &run = runs.front();
    out.indexes = run.glyphIndexes();
    out.positions = run.positions();
    // The run's places are on the line's baseline; keep them from its start.
    const double baseline = line.y() + line.ascent();
    for (QPointF &p : out.positions)
        p.ry() -= baseline;
    if (out.positions.size() != out.indexes.size()) {
        out.indexes.clear();
        out.positions.clear();
    }
    return out;
}

// A text picture's key: the text, its font, colour and place within a pixel
// (in the 1/64 pixel text is placed by).
struct MaskKey
{
    QString text;
    double size = 0;
    bool bold = false;
    int dpmX = 0, dpmY = 0;
    QRgb colour = 0;
    double fracX = 0, fracY = 0;
    bool operator==(const MaskKey &) const = default;
};

size_t qHash(const MaskKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.size, k.bold, k.dpmX, k.dpmY, k.colour, k.fracX, k.fracY);
}

struct Mask
{
    QImage picture;   // null: the text cannot be drawn this way
    QPoint offset;    // corner less the baseline's whole pixels
};

// A premultiplied pixel scaled by a coverage of 0..255, as the paint
// engine scales a fill's colour by a pixel's coverage.
inline QRgb coverageOf(QRgb pixel, uint coverage)
{
    uint t = (pixel & 0xFF00FFu) * coverage;
    t = ((t + ((t >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
    uint x = ((pixel >> 8) & 0xFF00FFu) * coverage;
    x = (x + ((x >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
    return x | t;
}

// Whether every pixel of picture's outermost ring is untouched: the text's
// ink lies inside it.
bool borderClear(const QImage &picture)
{
    const int w = picture.width(), h = picture.height();
    const auto row = [&](int y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        return std::all_of(line, line + w, [](QRgb v) { return v == 0; });
    };
    if (!row(0) || !row(h - 1))
        return false;
    for (int y = 1; y < h - 1; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        if (line[0] != 0 || line[w - 1] != 0)
            return false;
    }
    return true;
}

} // namespace

struct LabelCache::Private
{
    mutable QMutex mutex;
    QCache<Key, Measured> measured{DefaultCapacity};
    QCache<Key, std::shared_ptr<const Glyphs>> glyphs{DefaultCapacity};
    QCache<Key, bool> seen{DefaultCapacity}; // texts drawn once, not laid out yet
    QCache<MaskKey, Mask> masks{int(MaskBytes >> 10)}; // cost: kilobytes
    std::atomic<bool> enabled{true};
};

LabelCache::LabelCache() : d(std::make_unique<Private>()) {}
LabelCache::~LabelCache() = default;

LabelCache &LabelCache::instance()
{
    static LabelCache cache;
    return cache;
}

double LabelCache::advance(const QString &text, double size, bool bold, const QPaintDevice *device,
                           const QFontMetricsF &metrics)
{
    if (!enabled())
        return metrics.horizontalAdvance(text);
    Key key = keyOf(text, size, bold, device);
    {
        QMutexLocker lock(&d->mutex);
        if (const Measured *m = d->measured.object(key))
            return m->advance;
    }
    auto *m = new Measured;
    m->advance = metrics.horizontalAdvance(text);
    const double advance = m->advance;
    QMutexLocker lock(&d->mutex);
    if (!d->measured.contains(key))
        d->measured.insert(std::move(key), m);
    else
        delete m;
    return advance;
}

int LabelCache::wrappedLines(const QString &text, double size, bool bold, const QPaintDevice *device, double wrap)
{
    if (!enabled())
        return -1;
    const Key key = keyOf(text, size, bold, device);
    QMutexLocker lock(&d->mutex);
    const Measured *m = d->measured.object(key);
    if (!m)
        return -1;
    for (int i = 0; i < 2; ++i) {
        if (m->wraps[i] == wrap)
            return m->lines[i];
    }
    return -1;
}

void LabelCache::keepWrappedLines(const QString &text, double size, bool bold, const QPaintDevice *device,
                                  double wrap, int lines)
{
    if (!enabled())
        return;
    const Key key = keyOf(text, size, bold, device);
    QMutexLocker lock(&d->mutex);
    Measured *m = d->measured.object(key);
    if (!m)
        return; // measured only once the width is kept
    if (m->wraps[0] == wrap) {
        m->lines[0] = lines;
        return;
    }
    m->wraps[1] = m->wraps[0];
    m->lines[1] = m->lines[0];
    m->wraps[0] = wrap;
    m->lines[0] = lines;
}

std::shared_ptr<const LaidOutText> LabelCache::laidOut(const QString &text, double size, bool bold,
                                                       const QPaintDevice *device)
{
    if (!enabled() || text.isEmpty())
        return nullptr;
    Key key = keyOf(text, size, bold, device);
    std::shared_ptr<const Glyphs> glyphs;
    {
        QMutexLocker lock(&d->mutex);
        if (const auto *kept = d->glyphs.object(key))
            glyphs = *kept;
        else if (!d->seen.contains(key)) {
            d->seen.insert(std::move(key), new bool(true));
            return nullptr;
        }
    }
    if (!glyphs) {
        // Laid out as a painter on such a device lays it out: in its font
        // resolved for the device.
        QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
        if (device) {
            probe.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
            probe.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
        }
        QPainter painter(&probe);
        painter.setFont(programFont(size, bold));
        glyphs = std::make_shared<const Glyphs>(layOut(painter, text));
        QMutexLocker lock(&d->mutex);
        if (!d->glyphs.contains(key))
            d->glyphs.insert(std::move(key), new std::shared_ptr<const Glyphs>(glyphs));
    }
    return glyphs->indexes.isEmpty() ? nullptr : glyphs;
}

void LabelCache::drawLaidOut(QPainter &painter, const QRawFont &face, const LaidOutText &text,
                             const QPointF &baseline)
{
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes(text.indexes);
    run.setPositions(text.positions);
    // drawText takes its start in 1/64 pixel and adds the glyph advances to
    // it; the kept places are whole 1/64 pixels, so starting from the same
    // point gives the same places.
    painter.drawGlyphRun(QPointF(fixedPoint(baseline.x()), fixedPoint(baseline.y())), run);
}

bool LabelCache::draw(QPainter &painter, const QString &text, double size, bool bold, const QPointF &baseline)
{
    const std::shared_ptr<const LaidOutText> glyphs = laidOut(text, size, bold, painter.device());
    if (!glyphs)
        return false;
    // This thread's own face of the font: font engines are not shared
    // between threads.
    const QRawFont face = QRawFont::fromFont(painter.font());
    if (!face.isValid())
        return false;
    drawLaidOut(painter, face, *glyphs, baseline);
    return true;
}

bool LabelCache::drawsAsOutlines(double size)
{
    // The paint engine's limit for text drawn from its glyph cache.
    static const int cachedGlyphLimit = [] {
        const int env = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
        return env > 0 ? env : 64;
    }();
    return size > cachedGlyphLimit;
}

QImage LabelCache::textPicture(const QString &text, double size, bool bold, const QColor &colour,
                               const QPointF &baseline, int dotsPerMeterX, int dotsPerMeterY, QPoint *corner)
{
    // Text is placed in 1/64 pixel. Within the picture the baseline keeps
    // its place within a pixel; the text's start is cut toward zero, so
    // only places right of and below the origin move by whole pixels alike.
    const double bx = baseline.x(), by = baseline.y();
    if (!enabled() || text.isEmpty() || !drawsAsOutlines(size) || !colour.isValid() || !(bx >= 0) || !(by >= 0)
        || bx > 1e6 || by > 1e6)
        return QImage();
    const double wholeX = std::floor(bx), wholeY = std::floor(by);
    MaskKey key{text, size, bold, dotsPerMeterX, dotsPerMeterY, colour.rgba(),
                bx - wholeX, by - wholeY};
    {
        QMutexLocker lock(&d->mutex);
        if (const Mask *kept = d->masks.object(key)) {
            *corner = QPoint(int(wholeX), int(wholeY)) + kept->offset;
            return kept->picture;
        }
    }

    if (colour.alpha() < 255) {
        // A see-through colour: the paint engine fills the text's outline
        // in it far more slowly than in an opaque one. Filling adds to each
        // pixel the colour scaled by the pixel's coverage; the picture of the
        // text in opaque white holds that coverage in every channel, so the
        // picture in this colour is made from it, with the engine's own
        // colour and arithmetic.
        QPoint whiteCorner;
        const QImage white = textPicture(text, size, bold, QColor(255, 255, 255), baseline, dotsPerMeterX,
                                         dotsPerMeterY, &whiteCorner);
        Mask mask;
        if (!white.isNull()) {
            QImage picture(white.size(), QImage::Format_ARGB32_Premultiplied);
            QImage solid(1, 1, QImage::Format_ARGB32_Premultiplied);
            if (!picture.isNull() && !solid.isNull()) {
                solid.fill(0);
                QPainter(&solid).fillRect(QRect(0, 0, 1, 1), colour);
                const uint fill = solid.pixel(0, 0);
                for (int y = 0; y < picture.height(); ++y) {
                    const QRgb *from = reinterpret_cast<const QRgb *>(white.constScanLine(y));
                    QRgb *to = reinterpret_cast<QRgb *>(picture.scanLine(y));
                    for (int x = 0; x < picture.width(); ++x)
                        to[x] = coverageOf(fill, qAlpha(from[x]));
                }
                picture.setDotsPerMeterX(dotsPerMeterX);
                picture.setDotsPerMeterY(dotsPerMeterY);
                mask.picture = picture;
                mask.offset = whiteCorner - QPoint(int(wholeX), int(wholeY));
            }
        }
        *corner = QPoint(int(wholeX), int(wholeY)) + mask.offset;
        const int cost = int(std::max<qint64>(1, mask.picture.sizeInBytes() >> 10));
        const QImage out = mask.picture;
        QMutexLocker lock(&d->mutex);
        if (!d->masks.contains(key))
            d->masks.insert(std::move(key), new Mask(mask), cost);
        return out;
    }

    const QFont font = programFont(size, bold);
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(dotsPerMeterX);
    probe.setDotsPerMeterY(dotsPerMeterY);
    const QFontMetricsF fm(font, &probe);
    const QRectF ink = fm.boundingRect(text);
    const double margin = size / 8 + 4;
    const int left = int(std::floor(std::min(0.0, ink.left()) - margin));
    const int top = int(std::floor(std::min(-fm.ascent(), ink.top()) - margin));
    const int right = int(std::ceil(std::max({fm.horizontalAdvance(text), ink.right(), 0.0}) + margin));
    const int bottom = int(std::ceil(std::max(fm.descent(), ink.bottom()) + margin));
    Mask mask;
    const qint64 pixels = qint64(right - left) * (bottom - top);
    if (pixels > 0 && pixels * 4 <= MaskBytes) {
        QImage picture(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
        if (!picture.isNull()) {
            picture.fill(0);
            picture.setDotsPerMeterX(dotsPerMeterX);
            picture.setDotsPerMeterY(dotsPerMeterY);
            {
                QPainter p(&picture);
                p.setRenderHint(QPainter::Antialiasing, false);
                p.setRenderHint(QPainter::TextAntialiasing, true);
                p.setFont(font);
                p.setPen(colour);
                p.drawText(QPointF(bx - wholeX - left, by - wholeY - top), text);
            }
            // Ink reaching the edge could have gone past it: such a text is
            // drawn as it is.
            if (borderClear(picture)) {
                mask.picture = picture;
                mask.offset = QPoint(left, top);
            }
        }
    }
    *corner = QPoint(int(wholeX), int(wholeY)) + mask.offset;
    const QImage out = mask.picture;
    const int cost = int(std::max<qint64>(1, out.sizeInBytes() >> 10));
    QMutexLocker lock(&d->mutex);
    if (!d->masks.contains(key))
        d->masks.insert(std::move(key), new Mask(mask), cost);
    return out;
}

qint64 LabelCache::maskBytes() const
{
    QMutexLocker lock(&d->mutex);
    qint64 bytes = 0;
    for (const MaskKey &key : d->masks.keys())
        bytes += d->masks.object(key)->picture.sizeInBytes();
    return bytes;
}

void LabelCache::setEnabled(bool on) { d->enabled = on; }
bool LabelCache::enabled() const { return d->enabled; }

void LabelCache::setCapacity(int texts)
{
    QMutexLocker lock(&d->mutex);
    d->measured.setMaxCost(std::max(texts, 1));
    d->glyphs.setMaxCost(std::max(texts, 1));
    d->seen.setMaxCost(std::max(texts, 1));
}

int LabelCache::capacity() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->measured.maxCost());
}

int LabelCache::size() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->measured.size() + d->glyphs.size() + d->seen.size());
}

void LabelCache::clear()
{
    QMutexLocker lock(&d->mutex);
    d->measured.clear();
    d->glyphs.clear();
    d->seen.clear();
    d->masks.clear();
}

} // namespace tessaly
