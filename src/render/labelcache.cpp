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

#include <atomic>
#include <cmath>

namespace tessaly {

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

struct Glyphs
{
    QList<quint32> indexes;   // empty: the font's own glyphs cannot draw the text
    QList<QPointF> positions; // from the start of the baseline
};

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

} // namespace

struct LabelCache::Private
{
    mutable QMutex mutex;
    QCache<Key, Measured> measured{DefaultCapacity};
    QCache<Key, std::shared_ptr<const Glyphs>> glyphs{DefaultCapacity};
    QCache<Key, bool> seen{DefaultCapacity}; // texts drawn once, not laid out yet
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

bool LabelCache::draw(QPainter &painter, const QString &text, double size, bool bold, const QPointF &baseline)
{
    if (!enabled() || text.isEmpty())
        return false;
    Key key = keyOf(text, size, bold, painter.device());
    std::shared_ptr<const Glyphs> glyphs;
    {
        QMutexLocker lock(&d->mutex);
        if (const auto *kept = d->glyphs.object(key))
            glyphs = *kept;
    }
    if (!glyphs) {
        // Laying a text out costs more than drawing it with drawText once:
        // a text is laid out and kept when it comes a second time (it will
        // likely come again), and drawn with drawText the first time.
        {
            QMutexLocker lock(&d->mutex);
            if (!d->seen.contains(key)) {
                d->seen.insert(std::move(key), new bool(true));
                return false;
            }
        }
        glyphs = std::make_shared<const Glyphs>(layOut(painter, text));
        QMutexLocker lock(&d->mutex);
        if (!d->glyphs.contains(key))
            d->glyphs.insert(std::move(key), new std::shared_ptr<const Glyphs>(glyphs));
    }
    if (glyphs->indexes.isEmpty())
        return false;
    // This thread's own face of the font: font engines are not shared
    // between threads.
    const QRawFont face = QRawFont::fromFont(painter.font());
    if (!face.isValid())
        return false;
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes(glyphs->indexes);
    run.setPositions(glyphs->positions);
    // drawText takes its start in 1/64 pixel and adds the glyph advances to
    // it; the kept places are whole 1/64 pixels, so starting from the same
    // point gives the same places.
    painter.drawGlyphRun(QPointF(fixedPoint(baseline.x()), fixedPoint(baseline.y())), run);
    return true;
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
}

} // namespace tessaly
