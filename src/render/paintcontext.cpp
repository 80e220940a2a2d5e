#include "render/paintcontext.h"

#include "render/labelcache.h"

#include <QFontDatabase>
#include <QPen>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace tessaly {

namespace {

constexpr int DotsPerMeter72 = 2835; // 72 dpi

bool finite(double v) { return std::isfinite(v); }

bool finiteAll(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// A row bound of an operation, kept well inside int.
int rowFloor(double v) { return int(std::clamp(std::floor(v), -1e9, 1e9)); }
int rowCeil(double v) { return int(std::clamp(std::ceil(v), -1e9, 1e9)); }

// Printable ASCII only: glyphs of the program's font, within its ascent and
// descent. Other texts may take glyphs of any fallback font and are painted
// in every band.
bool plainText(const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() > 0x7E)
            return false;
    }
    return true;
}

} // namespace

namespace {
std::atomic<PictureAllocator> pictureAllocator{nullptr};
std::atomic<bool> g_shortcuts{true};
} // namespace

void setPictureAllocator(PictureAllocator allocator)
{
    pictureAllocator.store(allocator);
}

namespace {

void freePictureMemory(void *bits, size_t bytes);

// Picture memory let go recently, kept for the next picture of the same
// size. Memory new to the program costs a page fault for each page the
// first time it is written, more than painting a large picture costs;
// pictures of one size come again and again (a grid rendered after each
// edit). Only large blocks are kept, and at most PictureMemoryPool::Bytes.
class PictureMemoryPool
{
public:
    static constexpr size_t MinBlock = size_t(8) << 20;
    static constexpr size_t Bytes = size_t(256) << 20;

    static PictureMemoryPool &instance()
    {
        // Never destroyed: pictures may be let go while the program ends.
        static PictureMemoryPool *pool = new PictureMemoryPool;
        return *pool;
    }

    // A kept block of exactly bytes, or nullptr.
    void *take(size_t bytes)
    {
        if (bytes < MinBlock)
            return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it) {
            if (it->bytes == bytes) {
                void *bits = it->bits;
                m_total -= it->bytes;
                m_blocks.erase(it);
                return bits;
            }
        }
        return nullptr;
    }

    // Keeps a block let go, the oldest ones going first; one too large
    // or too small goes back to the system.
    void give(void *bits, size_t bytes)
    {
        if (bytes >= MinBlock && bytes <= Bytes) {
            std::lock_guard<std::mutex> lock(m_mutex);
            while (m_total + bytes > Bytes && !m_blocks.empty()) {
                freePictureMemory(m_blocks.front().bits, m_blocks.front().bytes);
                m_total -= m_blocks.front().bytes;
                m_blocks.erase(m_blocks.begin());
            }
            m_blocks.push_back({bits, bytes});
            m_total += bytes;
            return;
        }
        freePictureMemory(bits, bytes);
    }

    size_t keptBytes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_total;
    }

private:
    struct Block
    {
        void *bits;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
    size_t m_total = 0;
};

// Zeroes bytes of memory; large memory on several threads, which write it
// (and make memory new to the program ready) faster side by side.
void clearMemory(void *bits, size_t bytes)
{
    constexpr size_t Chunk = size_t(16) << 20;
    if (bytes < 4 * Chunk) {
        std::memset(bits, 0, bytes);
        return;
    }
    const size_t chunks = (bytes + Chunk - 1) / Chunk;
    forEachOnThreads(chunks, [&](size_t i) {
        const size_t start = i * Chunk;
        std::memset(static_cast<uchar *>(bits) + start, 0, std::min(Chunk, bytes - start));
    });
}

// Large pictures take their memory straight from the system, in whole huge
// pages where the system gives them on request: such memory is made ready
// in far fewer steps the first time it is written, and it comes zeroed, so
// a picture in it is transparent without being cleared.
constexpr size_t HugePage = size_t(2) << 20;

bool mappedSize(size_t bytes) { return bytes >= PictureMemoryPool::MinBlock; }

size_t roundedToHugePages(size_t bytes) { return (bytes + HugePage - 1) / HugePage * HugePage; }

// Memory for a picture of bytes, zeroed or not; *fresh tells whether it is
// zeroed (in either case).
void *newPictureMemory(size_t bytes, bool zeroed, bool *fresh)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (mappedSize(bytes)) {
        // Mapped with a huge page to spare, then trimmed to start on one.
        const size_t rounded = roundedToHugePages(bytes);
        void *mapped = mmap(nullptr, rounded + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return nullptr;
        const auto start = reinterpret_cast<quintptr>(mapped);
        const quintptr aligned = (start + HugePage - 1) / HugePage * HugePage;
        if (aligned > start)
            munmap(mapped, aligned - start);
        if (start + HugePage > aligned)
            munmap(reinterpret_cast<void *>(aligned + rounded), start + HugePage - aligned);
        void *bits = reinterpret_cast<void *>(aligned);
        madvise(bits, rounded, MADV_HUGEPAGE);
        // Zero already; but a picture asked for cleared is painted on one
        // thread, which would make each page ready as it first writes it:
        // made ready here, on several threads, instead.
        if (zeroed)
            clearMemory(bits, bytes);
        *fresh = true;
        return bits;
    }
#endif
    *fresh = zeroed;
    return zeroed ? std::calloc(bytes, 1) : std::malloc(bytes);
}

void freePictureMemory(void *bits, size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (mappedSize(bytes)) {
        munmap(bits, roundedToHugePages(bytes));
        return;
    }
#endif
    std::free(bits);
}

struct PooledBits
{
    void *bits;
    size_t bytes;
};

} // namespace

size_t keptPictureMemory()
{
    return PictureMemoryPool::instance().keptBytes();
}

void PaintContext::setShortcuts(bool on)
{
    g_shortcuts = on;
    LabelCache::instance().setEnabled(on);
}

bool PaintContext::shortcuts() { return g_shortcuts; }

bool PaintContext::sizeFits(double w, double h)
{
    return finite(w) && finite(h) && w >= 1 && h >= 1 && w <= MaxSide && h <= MaxSide;
}

QImage PaintContext::newPicture(double w, double h, bool cleared, bool *transparent)
{
    if (transparent)
        *transparent = false;
    if (!sizeFits(w, h))
        return QImage();
    // Zeroed memory is fully transparent already: taking it from calloc
    // spares a pass over the whole picture (large blocks come from the
    // system as zero pages), so the picture is written once, by the drawing.
    const int width = int(w), height = int(h);
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const size_t bytes = size_t(height) * size_t(bytesPerLine);
    const PictureAllocator allocator = pictureAllocator.load();
    QImage image;
    bool zeroed = cleared;
    if (allocator) {
        void *bits = allocator(bytes, cleared);
        if (!bits)
            return QImage(); // out of memory: the caller sees a null picture
        image = QImage(static_cast<uchar *>(bits), width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied,
                       [](void *p) { std::free(p); }, bits);
        if (image.isNull()) {
            std::free(bits);
            return image;
        }
    } else {
        PictureMemoryPool &pool = PictureMemoryPool::instance();
        void *bits = pool.take(bytes);
        if (bits && cleared)
            clearMemory(bits, bytes);
        if (!bits)
            bits = newPictureMemory(bytes, cleared, &zeroed);
        if (!bits)
            return QImage(); // out of memory: the caller sees a null picture
        auto *block = new (std::nothrow) PooledBits{bits, bytes};
        if (!block) {
            freePictureMemory(bits, bytes);
            return QImage();
        }
        image = QImage(static_cast<uchar *>(bits), width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied,
                       [](void *info) {
                           auto *b = static_cast<PooledBits *>(info);
                           PictureMemoryPool::instance().give(b->bits, b->bytes);
                           delete b;
                       },
                       block);
        if (image.isNull()) {
            freePictureMemory(bits, bytes);
            delete block;
            return image;
        }
    }
    image.setDotsPerMeterX(DotsPerMeter72);
    image.setDotsPerMeterY(DotsPerMeter72);
    if (transparent)
        *transparent = zeroed;
    return image;
}

QImage newTransparentPicture(QSize size)
{
    return PaintContext::newPicture(size.width(), size.height(), true);
}

void PaintContext::installFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The metric-compatible sans installed with the program's fonts.
        QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"));
    });
}

PaintContext::PaintContext(QImage *picture, PaintRecording *recording)
    : m_picture(picture)
{
    installFontSubstitutions();
    if (recording) {
        if (m_picture && !m_picture->isNull())
            m_recording = recording;
    } else if (m_picture && !m_picture->isNull() && needsSplitting(*m_picture)) {
        const qsizetype bytesPerLine = m_picture->bytesPerLine();
        const int stripRows = int(std::max<qint64>(1, MaxPaintDeviceBytes / bytesPerLine));
        uchar *bits = m_picture->bits();
        // Reserved, so that no strip moves once its painter points at its picture.
        m_strips.reserve(size_t((m_picture->height() + stripRows - 1) / stripRows));
        for (int top = 0; top < m_picture->height(); top += stripRows) {
            Strip &strip = m_strips.emplace_back();
            strip.top = top;
            strip.bottom = std::min(m_picture->height(), top + stripRows);
            strip.view = QImage(bits + qsizetype(top) * bytesPerLine, m_picture->width(), strip.bottom - top,
                                bytesPerLine, m_picture->format());
            strip.view.setDotsPerMeterX(m_picture->dotsPerMeterX());
            strip.view.setDotsPerMeterY(m_picture->dotsPerMeterY());
            strip.painter = std::make_unique<QPainter>(&strip.view);
            strip.painter->setRenderHint(QPainter::Antialiasing, false);
            strip.painter->setRenderHint(QPainter::TextAntialiasing, true);
            strip.painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
            strip.painter->translate(0, -top);
        }
    } else if (m_picture && !m_picture->isNull()) {
        if (m_picture->format() == QImage::Format_ARGB32_Premultiplied) {
            // Taken before the painter holds the picture: its memory for
            // fills written directly.
            m_bits = m_picture->bits();
            m_bytesPerLine = m_picture->bytesPerLine();
        }
        m_painter.begin(m_picture);
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
}

PaintContext::~PaintContext()
{
    if (m_painter.isActive())
        m_painter.end();
    for (Strip &strip : m_strips)
        strip.painter->end();
}

bool needsSplitting(const QImage &picture)
{
    return picture.sizeInBytes() > qsizetype(INT_MAX);
}

void PaintContext::setTextSize(double pixels)
{
    if (!finite(pixels))
        pixels = 0;
    if (pixels != m_textSize) {
        m_textSize = pixels;
        m_currentMetrics = -1;
    }
}

void PaintContext::setBold(bool bold)
{
    if (bold != m_bold) {
        m_bold = bold;
        m_currentMetrics = -1;
    }
}

void PaintContext::setTransparency(double percent)
{
    if (!finite(percent))
        percent = 0;
    m_transparency = percent;
}

PaintOp PaintContext::newOp(PaintOp::Kind kind) const
{
    PaintOp op;
    op.kind = kind;
    op.colour = m_colour;
    op.opacity = std::clamp(1.0 - m_transparency / 100.0, 0.0, 1.0);
    op.penSize = m_penSize;
    op.textSize = m_textSize;
    op.bold = m_bold;
    return op;
}

void PaintContext::emitOp(PaintOp &&op)
{
    if (m_recording) {
        m_recording->ops.push_back(std::move(op));
        return;
    }
    if (!m_strips.empty()) {
        for (Strip &strip : m_strips) {
            if (op.bottom > strip.top && op.top < strip.bottom)
                paintOp(*strip.painter, op, &strip.font);
        }
        return;
    }
    if (op.kind == PaintOp::Fill && fillDirectly(op))
        return;
    paintOp(m_painter, op, &m_font);
}

bool PaintContext::fillDirectly(const PaintOp &op)
{
    // Every fill of a picture painted in strips goes through their painters.
    if (!m_bits || !m_strips.empty())
        return false;
    return fillOpaque(m_bits, m_bytesPerLine, m_picture->width(), 0, m_picture->height(), op);
}

bool PaintContext::opaqueFillArea(const PaintOp &op, int width, int top, int bottom, QRect *area)
{
    // An opaque fill of whole pixels replaces them: written straight into
    // the picture, as the painter would write them (its colour taken in 16
    // bits a channel and cut to 8 the same way), without its overhead per
    // call. Anything else goes through the painter.
    if (!g_shortcuts || op.kind != PaintOp::Fill || op.opacity != 1.0 || !op.colour.isValid()
        || !op.colour.rgba64().isOpaque())
        return false;
    const QRectF &r = op.rect;
    const double x0 = r.x(), y0 = r.y(), x1 = r.x() + r.width(), y1 = r.y() + r.height();
    if (x0 != std::floor(x0) || y0 != std::floor(y0) || x1 != std::floor(x1) || y1 != std::floor(y1))
        return false;
    const int left = int(std::clamp(x0, 0.0, double(width)));
    const int right = int(std::clamp(x1, 0.0, double(width)));
    const int first = int(std::clamp(y0, double(top), double(bottom)));
    const int last = int(std::clamp(y1, double(top), double(bottom)));
    *area = QRect(QPoint(left, first), QPoint(right - 1, last - 1));
    return true;
}

bool PaintContext::fillOpaque(uchar *bits, qsizetype bytesPerLine, int width, int top, int bottom, const PaintOp &op)
{
    QRect area;
    if (!opaqueFillArea(op, width, top, bottom, &area))
        return false;
    const quint32 pixel = op.colour.rgba64().toArgb32();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        quint32 *line = reinterpret_cast<quint32 *>(bits + qsizetype(y) * bytesPerLine);
        std::fill(line + area.left(), line + area.right() + 1, pixel);
    }
    return true;
}

void PaintContext::paintOp(QPainter &painter, const PaintOp &op, PainterFont *font)
{
    if (painter.opacity() != op.opacity)
        painter.setOpacity(op.opacity);
    switch (op.kind) {
    case PaintOp::Fill:
        painter.fillRect(op.rect, op.colour);
        break;
    case PaintOp::Line: {
        QPen pen(op.colour);
        pen.setWidthF(op.penSize <= 1 ? 0.0 : double(op.penSize)); // 0: one-pixel cosmetic pen
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(op.p1, op.p2);
        break;
    }
    case PaintOp::Oval: {
        QPen pen(op.colour);
        pen.setWidthF(op.penSize <= 1 ? 0.0 : double(op.penSize));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(op.rect);
        break;
    }
    case PaintOp::Clear: {
        const QPainter::CompositionMode mode = painter.compositionMode();
        const double opacity = painter.opacity();
        painter.setOpacity(1.0);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(op.rect, Qt::transparent);
        painter.setCompositionMode(mode);
        painter.setOpacity(opacity);
        break;
    }
    case PaintOp::Text:
        if (font->size != op.textSize || font->bold != op.bold) {
            painter.setFont(programFont(op.textSize, op.bold));
            font->size = op.textSize;
            font->bold = op.bold;
            font->face = QRawFont();
            font->faceTaken = false;
        }
        painter.setPen(op.colour);
        // A text laid out already draws its kept glyphs, in this thread's
        // own face of the font (font engines are not shared between threads).
        if (op.glyphs && !font->faceTaken) {
            font->face = QRawFont::fromFont(painter.font());
            font->faceTaken = true;
        }
        if (op.glyphs && font->face.isValid())
            LabelCache::drawLaidOut(painter, font->face, *op.glyphs, op.p1);
        else
            painter.drawText(op.p1, op.text);
        break;
    case PaintOp::Image:
        painter.drawImage(op.p1, op.image);
        break;
    case PaintOp::ImageScaled:
        painter.setRenderHint(QPainter::SmoothPixmapTransform, op.smooth);
        painter.drawImage(op.rect, op.image, op.source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        break;
    }
}

void PaintContext::fillRect(double x, double y, double w, double h)
{
    if (!active() || w <= 0 || h <= 0 || !finiteAll({x, y, w, h}) || m_colour.alpha() == 0)
        return;
    PaintOp op = newOp(PaintOp::Fill);
    op.rect = QRectF(x, y, w, h);
    op.top = rowFloor(y) - 1;
    op.bottom = rowCeil(y + h) + 1;
    emitOp(std::move(op));
}

void PaintContext::drawRect(double x, double y, double w, double h)
{
    if (!active() || w <= 0 || h <= 0 || !finiteAll({x, y, w, h}) || m_colour.alpha() == 0)
        return;
    const double p = std::min<double>({double(m_penSize), w, h});
    // Four bands inside the box; where the box is thinner than two pens the
    // bands would overlap and blend twice, so such a box is filled once.
    if (w <= 2 * p || h <= 2 * p) {
        fillRect(x, y, w, h);
        return;
    }
    fillRect(x, y, w, p);
    fillRect(x, y + h - p, w, p);
    fillRect(x, y + p, p, h - 2 * p);
    fillRect(x + w - p, y + p, p, h - 2 * p);
}

void PaintContext::drawLine(double x1, double y1, double x2, double y2)
{
    if (!active() || !finiteAll({x1, y1, x2, y2}) || m_colour.alpha() == 0)
        return;
    PaintOp op = newOp(PaintOp::Line);
    op.p1 = QPointF(x1, y1);
    op.p2 = QPointF(x2, y2);
    op.top = rowFloor(std::min(y1, y2)) - m_penSize - 2;
    op.bottom = rowCeil(std::max(y1, y2)) + m_penSize + 2;
    emitOp(std::move(op));
}

void PaintContext::drawOval(double x, double y, double w, double h)
{
    if (!active() || w <= 0 || h <= 0 || !finiteAll({x, y, w, h}) || m_colour.alpha() == 0)
        return;
    // A one-pixel pen outlines the box one pixel wider and taller than given.
    const double inset = m_penSize <= 1 ? 1.0 : double(m_penSize);
    const double ow = std::max(0.0, w - inset);
    const double oh = std::max(0.0, h - inset);
    PaintOp op = newOp(PaintOp::Oval);
    if (m_penSize <= 1)
        op.rect = QRectF(x, y, ow, oh);
    else
        op.rect = QRectF(x + inset / 2, y + inset / 2, ow, oh);
    op.top = rowFloor(y) - m_penSize - 2;
    op.bottom = rowCeil(y + h) + m_penSize + 2;
    emitOp(std::move(op));
}

void PaintContext::clearRect(double x, double y, double w, double h)
{
    if (!active() || w <= 0 || h <= 0 || !finiteAll({x, y, w, h}))
        return;
    PaintOp op = newOp(PaintOp::Clear);
    op.rect = QRectF(x, y, w, h);
    op.top = rowFloor(y) - 1;
    op.bottom = rowCeil(y + h) + 1;
    emitOp(std::move(op));
}

const QFontMetricsF &PaintContext::metrics()
{
    return metricsEntry().metrics;
}

PaintContext::MetricsEntry &PaintContext::metricsEntry()
{
    if (m_currentMetrics >= 0)
        return m_metricsCache[size_t(m_currentMetrics)];
    for (size_t i = 0; i < m_metricsCache.size(); ++i) {
        if (m_metricsCache[i].size == m_textSize && m_metricsCache[i].bold == m_bold) {
            m_currentMetrics = int(i);
            return m_metricsCache[i];
        }
    }
    const QFont font = programFont(m_textSize, m_bold);
    const QPaintDevice *device = m_picture && !m_picture->isNull() ? m_picture : nullptr;
    const QFontMetricsF fm = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    MetricsEntry &entry = m_metricsCache.emplace_back(
        MetricsEntry{m_textSize, m_bold, fm, {}, nullptr, fm.ascent(), fm.descent(), lineStep(fm)});
    entry.ascii.fill(std::numeric_limits<double>::quiet_NaN());
    m_currentMetrics = int(m_metricsCache.size() - 1);
    return entry;
}

QStringList PaintContext::splitLines(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return t.split(QLatin1Char('\r'));
}

void PaintContext::drawText(const QString &text, double x, double baseline)
{
    if (!active() || m_textSize <= 0 || text.isEmpty() || !finiteAll({x, baseline}) || m_colour.alpha() == 0)
        return;
    const auto line = [&](const QString &lineText, double y) {
        // Large text is filled once into a picture of its own, kept, and
        // that picture drawn (in every band it reaches).
        if (g_shortcuts && LabelCache::drawsAsOutlines(m_textSize) && m_transparency == 0 && plainText(lineText)) {
            QPoint corner;
            QImage mask = LabelCache::instance().textPicture(lineText, m_textSize, m_bold, m_colour, QPointF(x, y),
                                                             m_picture->dotsPerMeterX(),
                                                             m_picture->dotsPerMeterY(), &corner);
            if (!mask.isNull()) {
                PaintOp op = newOp(PaintOp::Image);
                op.p1 = QPointF(corner);
                op.top = corner.y() - 1;
                op.bottom = corner.y() + mask.height() + 1;
                op.image = std::move(mask);
                emitOp(std::move(op));
                return;
            }
        }
        PaintOp op = newOp(PaintOp::Text);
        op.p1 = QPointF(x, y);
        op.text = lineText;
        // A text of the font's own glyphs is laid out once and kept.
        // Texts not kept (the IDs of a large grid) are laid out from the
        // font's kept glyphs and advances where they can be.
        if (plainText(lineText)) {
            if (g_shortcuts && !m_keepTexts)
                op.glyphs = figuredGlyphs(lineText);
            if (!op.glyphs)
                op.glyphs = LabelCache::instance().laidOut(lineText, m_textSize, m_bold, device());
        }
        if (m_recording || !m_strips.empty()) {
            if (!inkRows(lineText, y, &op.top, &op.bottom)) {
                op.top = INT_MIN;
                op.bottom = INT_MAX;
            }
        }
        emitOp(std::move(op));
    };
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
        line(text, baseline);
        return;
    }
    const double step = lineStep();
    double y = baseline;
    for (const QString &lineText : splitLines(text)) {
        if (!lineText.isEmpty())
            line(lineText, y);
        y += step;
    }
}

bool PaintContext::inkRows(const QString &line, double baseline, int *top, int *bottom)
{
    if (!plainText(line))
        return false;
    // The font's ascent and descent hold its ASCII glyphs; a quarter of the
    // size more on each side covers anti-aliased edges and hinting.
    const MetricsEntry &fm = metricsEntry();
    *top = rowFloor(baseline - fm.ascent - m_textSize / 4) - 2;
    *bottom = rowCeil(baseline + fm.descent + m_textSize / 4) + 2;
    return true;
}

void PaintContext::drawPicture(const QImage &image, double x, double y)
{
    if (!active() || image.isNull() || !finiteAll({x, y}))
        return;
    PaintOp op = newOp(PaintOp::Image);
    op.p1 = QPointF(x, y);
    op.image = image;
    op.top = rowFloor(y) - 1;
    op.bottom = rowCeil(y + image.height()) + 1;
    emitOp(std::move(op));
}

void PaintContext::drawPicture(const QImage &image, double dx, double dy, double dw, double dh,
                               double sx, double sy, double sw, double sh, bool smooth)
{
    if (!active() || image.isNull() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0
        || !finiteAll({dx, dy, dw, dh, sx, sy, sw, sh}))
        return;
    // Keep only the part of the source area that the picture holds, and the
    // matching part of the destination.
    const QRectF source(sx, sy, sw, sh);
    const QRectF held = source.intersected(QRectF(0, 0, image.width(), image.height()));
    if (held.isEmpty())
        return;
    const double kx = dw / sw;
    const double ky = dh / sh;
    const QRectF target(dx + (held.x() - sx) * kx, dy + (held.y() - sy) * ky, held.width() * kx,
                        held.height() * ky);
    PaintOp op = newOp(PaintOp::ImageScaled);
    op.rect = target;
    op.source = held;
    op.image = image;
    op.smooth = smooth;
    op.top = rowFloor(target.top()) - 2;
    op.bottom = rowCeil(target.bottom()) + 2;
    emitOp(std::move(op));
}

// ---- Painting a recording -------------------------------------------------

namespace {

struct Target
{
    uchar *bits;
    int width, height;
    qsizetype bytesPerLine;
    QImage::Format format;
    int dotsPerMeterX, dotsPerMeterY;
};

// Clears rows y0 .. y1 - 1 of the picture, except the pixels that an opaque
// fill of the band will write: such a fill replaces what is under it
// whatever was drawn there before, so clearing them first changes nothing.
// Tiles fill most pictures, which spares most of the clearing. Only fills
// some pixels wide count, and a band of too many of them is cleared whole:
// finding what they cover would cost more than clearing.
void clearRows(const std::vector<PaintOp> &ops, const quint32 *listed, const quint32 *listedEnd,
               const std::vector<quint32> &wide, const Target &t, int y0, int y1)
{
    const auto clear = [&](int top, int bottom, int left, int right) {
        if (left >= right)
            return;
        for (int y = top; y < bottom; ++y)
            std::memset(t.bits + qsizetype(y) * t.bytesPerLine + qsizetype(left) * 4, 0, size_t(right - left) * 4);
    };
    constexpr int MinWidth = 16;
    const size_t maxCovers = size_t(y1 - y0) * 16;
    std::vector<QRect> covers;
    const auto take = [&](quint32 i) {
        QRect area;
        if (PaintContext::opaqueFillArea(ops[i], t.width, y0, y1, &area) && area.width() >= MinWidth
            && !area.isEmpty())
            covers.push_back(area);
    };
    for (const quint32 *i = listed; i != listedEnd && covers.size() <= maxCovers; ++i)
        take(*i);
    for (auto i = wide.begin(); i != wide.end() && covers.size() <= maxCovers; ++i)
        take(*i);
    if (covers.empty() || covers.size() > maxCovers) {
        clear(y0, y1, 0, t.width);
        return;
    }
    // Rows between two consecutive edges of the fills are covered alike.
    std::vector<int> cuts{y0, y1};
    for (const QRect &r : covers) {
        cuts.push_back(r.top());
        cuts.push_back(r.bottom() + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    struct Span
    {
        int cut, left, right; // the rows from cuts[cut], pixels left .. right - 1
        bool operator<(const Span &o) const { return cut != o.cut ? cut < o.cut : left < o.left; }
    };
    std::vector<Span> spans;
    for (const QRect &r : covers) {
        const auto from = std::lower_bound(cuts.begin(), cuts.end(), r.top());
        for (auto c = from; c != cuts.end() && *c <= r.bottom(); ++c)
            spans.push_back({int(c - cuts.begin()), r.left(), r.right() + 1});
        if (spans.size() > maxCovers * 4) {
            clear(y0, y1, 0, t.width);
            return;
        }
    }
    std::sort(spans.begin(), spans.end());
    auto s = spans.begin();
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
        int x = 0;
        for (; s != spans.end() && s->cut == int(c); ++s) {
            clear(cuts[c], cuts[c + 1], x, s->left);
            x = std::max(x, s->right);
        }
        clear(cuts[c], cuts[c + 1], x, t.width);
    }
}

// Paints the operations of one band, clipped to its rows y0 .. y1 - 1: those
// listed for the band (listed) and those of wide touching its rows, in the
// order they were recorded (both lists are in that order).
void paintRows(const std::vector<PaintOp> &ops, const quint32 *listed, const quint32 *listedEnd,
               const std::vector<quint32> &wide, const Target &t, int y0, int y1, bool clearFirst)
{
    // Clearing here, just before the band is painted, keeps its rows in the
    // cache and spreads the clearing over the threads.
    if (clearFirst)
        clearRows(ops, listed, listedEnd, wide, t, y0, y1);
    // A picture of its own over the same memory, so that each band has its
    // own paint engine; clipped to the band's rows. The picture keeps the
    // whole size where it can: lines are clipped against the device before
    // they are stepped, so a smaller device would step them differently.
    // Past 2 GiB the paint engine's offsets into the picture overflow (a
    // scaled picture drawn into the lower rows ends the program), so such a
    // picture is painted through pictures of each band's own rows.
    const bool ownRows = qint64(t.height) * t.bytesPerLine > qint64(INT_MAX); // as needsSplitting()
    const int viewTop = ownRows ? y0 : 0;
    QImage view(t.bits + qsizetype(viewTop) * t.bytesPerLine, t.width, ownRows ? y1 - y0 : t.height,
                t.bytesPerLine, t.format);
    view.setDotsPerMeterX(t.dotsPerMeterX);
    view.setDotsPerMeterY(t.dotsPerMeterY);
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (viewTop != 0)
        painter.translate(0, -viewTop);
    painter.setClipRect(QRect(0, y0, t.width, y1 - y0));
    PainterFont font;
    auto w = wide.begin();
    while (listed != listedEnd || w != wide.end()) {
        quint32 i;
        if (w == wide.end() || (listed != listedEnd && *listed < *w)) {
            i = *listed++;
        } else {
            i = *w++;
            if (ops[i].bottom <= y0 || ops[i].top >= y1)
                continue;
        }
        const PaintOp &op = ops[i];
        if (op.kind == PaintOp::Fill && PaintContext::fillOpaque(t.bits, t.bytesPerLine, t.width, y0, y1, op))
            continue;
        PaintContext::paintOp(painter, op, &font);
    }
}

} // namespace

void forEachOnThreads(size_t count, const std::function<void(size_t)> &work)
{
    // The hand-overs to and from the helpers are made through atomics of
    // this program too (what the work wrote is seen by the caller through
    // `finished`), so that they are plain to a thread checker that cannot
    // see inside the pool's and the semaphore's locks.
    class Helper : public QRunnable
    {
    public:
        Helper(const std::function<void()> &loop, QSemaphore *done, std::atomic<int> *finished)
            : m_loop(loop), m_done(done), m_finished(finished)
        {
            setAutoDelete(false);
        }
        // Set by the caller once the helper is made, before the pool has it.
        void ready() { m_ready.store(true, std::memory_order_release); }
        void run() override
        {
            [[maybe_unused]] const bool ready = m_ready.load(std::memory_order_acquire);
            Q_ASSERT(ready);
            m_loop();
            QSemaphore *done = m_done; // the caller may let go of this helper once counted
            m_finished->fetch_add(1, std::memory_order_release);
            done->release();
        }

    private:
        const std::function<void()> &m_loop;
        QSemaphore *m_done;
        std::atomic<int> *m_finished;
        std::atomic<bool> m_ready{false};
    };
    if (count == 0)
        return;
    std::atomic<size_t> next{0};
    std::atomic<int> finished{0};
    const std::function<void()> loop = [&] {
        for (size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1))
            work(i);
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    const int helperCount =
        int(std::min<size_t>(count - 1, size_t(std::max(0, QThread::idealThreadCount() - 1))));
    QSemaphore done;
    std::vector<std::unique_ptr<Helper>> helpers;
    for (int i = 0; i < helperCount; ++i) {
        helpers.push_back(std::make_unique<Helper>(loop, &done, &finished));
        helpers.back()->ready();
        pool->start(helpers.back().get());
    }
    loop();
    int running = 0;
    for (const auto &helper : helpers) {
        if (!pool->tryTake(helper.get()))
            ++running;
    }
    done.acquire(running);
    // Every helper that ran counted itself before it released `done`.
    [[maybe_unused]] const int counted = finished.load(std::memory_order_acquire);
    Q_ASSERT(counted == running);
}

int bandRowsFor(qint64 pixels, int rows)
{
    constexpr qint64 BandedPixels = 512 * 512;
    constexpr int MinBandRows = 16;
    if (pixels < BandedPixels || rows < 2 * MinBandRows)
        return std::max(rows, 1);
    const int bands = 3 * std::max(1, QThread::idealThreadCount());
    return std::max(MinBandRows, (rows + bands - 1) / bands);
}

void forEachBand(const QRect &span, int bandHeight, const std::function<void(const QRect &band)> &work)
{
    if (span.isEmpty() || bandHeight < 1)
        return;
    const int bands = (span.height() + bandHeight - 1) / bandHeight;
    forEachOnThreads(size_t(bands), [&](size_t b) {
        const int top = span.top() + int(b) * bandHeight;
        work(QRect(span.left(), top, span.width(), std::min(bandHeight, span.bottom() + 1 - top)));
    });
}

struct PaintRecording::Bands::Plan
{
    const std::vector<PaintOp> *ops = nullptr;
    Target target{};
    int bandHeight = DefaultBandHeight;
    int count = 0;
    bool clearFirst = false;
    std::vector<quint32> starts; // band b: listed[starts[b] .. starts[b + 1])
    std::vector<quint32> listed;
    std::vector<quint32> wide;
};

PaintRecording::Bands::Bands() = default;
PaintRecording::Bands::Bands(Bands &&) noexcept = default;
PaintRecording::Bands &PaintRecording::Bands::operator=(Bands &&) noexcept = default;
PaintRecording::Bands::~Bands() = default;

int PaintRecording::Bands::count() const
{
    return m_plan ? m_plan->count : 0;
}

void PaintRecording::Bands::paint(int band) const
{
    if (!m_plan || band < 0 || band >= m_plan->count)
        return;
    const Plan &p = *m_plan;
    const Target &t = p.target;
    paintRows(*p.ops, p.listed.data() + p.starts[size_t(band)], p.listed.data() + p.starts[size_t(band) + 1],
              p.wide, t, band * p.bandHeight, std::min(t.height, (band + 1) * p.bandHeight), p.clearFirst);
}

PaintRecording::Bands PaintRecording::bands(QImage *picture, int bandHeight, bool clearFirst) const
{
    Bands out;
    if (!picture || picture->isNull() || (ops.empty() && !clearFirst))
        return out;
    auto plan = std::make_unique<Bands::Plan>();
    plan->ops = &ops;
    plan->clearFirst = clearFirst;
    // Taken once, here: bits() on a picture shared between threads is not
    // safe to call from each of them.
    plan->target = Target{picture->bits(), picture->width(), picture->height(), picture->bytesPerLine(),
                          picture->format(), picture->dotsPerMeterX(), picture->dotsPerMeterY()};
    const Target &t = plan->target;
    if (bandHeight < 1)
        bandHeight = DefaultBandHeight;
    plan->bandHeight = bandHeight;
    const int bands = int((qint64(t.height) + bandHeight - 1) / bandHeight);
    plan->count = bands;

    // Each operation is listed once for every band its rows touch, so that a
    // band goes through its own operations only. One reaching over more than
    // a few bands (a full-height line, a text beyond ASCII) is kept in one
    // list that every band goes through instead, which keeps the lists near
    // the number of operations whatever the band height.
    constexpr int MaxListedBands = 8;
    std::vector<quint32> &starts = plan->starts;
    starts.assign(size_t(bands) + 1, 0);
    std::vector<quint32> &wide = plan->wide;
    const auto bandsOf = [&](const PaintOp &op, int *first, int *last) {
        const int top = std::max(op.top, 0);
        const int bottom = std::min(op.bottom, t.height);
        if (top >= bottom)
            return false; // outside the picture
        *first = top / bandHeight;
        *last = (bottom - 1) / bandHeight;
        return true;
    };
    int first = 0, last = 0;
    for (const PaintOp &op : ops) {
        if (bandsOf(op, &first, &last) && last - first < MaxListedBands) {
            for (int b = first; b <= last; ++b)
                ++starts[size_t(b) + 1];
        }
    }
    for (size_t b = 1; b < starts.size(); ++b)
        starts[b] += starts[b - 1];
    std::vector<quint32> &listed = plan->listed;
    listed.resize(starts.back());
    {
        std::vector<quint32> fill(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < ops.size(); ++i) {
            if (!bandsOf(ops[i], &first, &last))
                continue;
            if (last - first >= MaxListedBands) {
                wide.push_back(quint32(i));
                continue;
            }
            for (int b = first; b <= last; ++b)
                listed[fill[size_t(b)]++] = quint32(i);
        }
    }
    out.m_plan = std::move(plan);
    return out;
}

void PaintRecording::paint(QImage *picture, int bandHeight, bool clearFirst) const
{
    const Bands b = bands(picture, bandHeight, clearFirst);
    forEachOnThreads(size_t(b.count()), [&b](size_t band) { b.paint(int(band)); });
}

double PaintContext::lineStep()
{
    return metricsEntry().lineStep;
}

double PaintContext::stringWidth(const QString &text)
{
    if (m_textSize <= 0 || text.isEmpty())
        return 0;
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return advance(text);
    double widest = 0;
    for (const QString &line : splitLines(text))
        widest = std::max(widest, advance(line));
    return widest;
}

double PaintContext::advance(const QString &line)
{
    const QFontMetricsF &fm = metrics();
    if (line.isEmpty())
        return 0;
    if (!m_keepTexts)
        return fm.horizontalAdvance(line);
    return LabelCache::instance().advance(line, m_textSize, m_bold, device(), fm);
}

double PaintContext::charAdvance(QChar ch)
{
    const QFontMetricsF &fm = metrics();
    if (ch.unicode() >= 128)
        return fm.horizontalAdvance(ch);
    MetricsEntry &entry = m_metricsCache[size_t(m_currentMetrics)];
    double &kept = entry.ascii[ch.unicode()];
    if (std::isnan(kept))
        kept = fm.horizontalAdvance(ch);
    return kept;
}

// The characters tile IDs are written in, with their advances in one font,
// measured once and shared by every context and thread: measuring an ID
// with the font (laying it out) takes the font's locks, which the threads
// measuring the IDs of a large grid would contend for. The advance of a
// text is the sum of its characters' advances unless the font kerns or
// shapes some pair of them; pairSlack is the largest such difference over
// every pair of the characters, so a sum further than the slack from a wrap
// width decides the wrap exactly as the measured width would.
struct IdFigures
{
    static constexpr char Characters[] = "0123456789,.-+eEABCDFGHIJKLMNOPQRSTUVWXYZ";
    std::array<double, 128> advance; // NaN for characters outside Characters
    double pairSlack = 0;
    // The characters' glyphs in the font's own face; known when the face
    // holds every one of them.
    std::array<quint32, 128> glyph;
    bool glyphsKnown = false;
};

namespace {

std::shared_ptr<const IdFigures> idFiguresFor(double size, bool bold, const QPaintDevice *device,
                                              const QFontMetricsF &fm)
{
    struct FontKey
    {
        double size;
        bool bold;
        int dpiX, dpiY;
        bool operator==(const FontKey &) const = default;
    };
    static std::mutex mutex;
    static std::vector<std::pair<FontKey, std::shared_ptr<const IdFigures>>> kept;
    const FontKey key{size, bold, device ? device->logicalDpiX() : 0, device ? device->logicalDpiY() : 0};
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto &entry : kept) {
        if (entry.first == key)
            return entry.second;
    }
    auto figures = std::make_shared<IdFigures>();
    figures->advance.fill(std::numeric_limits<double>::quiet_NaN());
    const QLatin1String characters(IdFigures::Characters);
    for (const QChar ch : characters)
        figures->advance[ch.unicode()] = fm.horizontalAdvance(ch);
    double slack = 0;
    for (const QChar a : characters) {
        for (const QChar b : characters) {
            const double pair = fm.horizontalAdvance(QString(a) + b);
            slack = std::max(slack, std::abs(pair - figures->advance[a.unicode()] - figures->advance[b.unicode()]));
        }
    }
    figures->pairSlack = slack;
    const QList<quint32> glyphs =
        QRawFont::fromFont(programFont(size, bold)).glyphIndexesForString(QString(characters));
    figures->glyph.fill(0);
    figures->glyphsKnown = glyphs.size() == characters.size();
    for (qsizetype i = 0; figures->glyphsKnown && i < glyphs.size(); ++i) {
        figures->glyph[uchar(characters.at(i).toLatin1())] = glyphs.at(i);
        figures->glyphsKnown = glyphs.at(i) != 0;
    }
    // A few sizes a pass; a long session of many sizes starts the list anew.
    if (kept.size() >= 64)
        kept.clear();
    kept.emplace_back(key, figures);
    return figures;
}

} // namespace

const IdFigures &PaintContext::figures()
{
    MetricsEntry &entry = metricsEntry();
    if (!entry.figures)
        entry.figures = idFiguresFor(m_textSize, m_bold, device(), entry.metrics);
    return *entry.figures;
}

namespace {

// The wrapping rule: the lines a paragraph takes at the wrap width, words
// kept whole where they fit and broken between characters where they do
// not. whole is the paragraph's own width; wordWidth, charWidth and space
// measure in the font the paragraph is drawn in.
template<typename WordWidth, typename CharWidth>
int wrapParagraph(const QString &paragraph, double wrap, double whole, double space, WordWidth wordWidth,
                  CharWidth charWidth)
{
    int lines = 1;
    double used = 0;     // width taken on the current line
    bool lineEmpty = true;
    const QStringList words = paragraph.split(QLatin1Char(' '));
    for (const QString &word : words) {
        const double ww = words.size() == 1 ? whole : wordWidth(word);
        const double need = lineEmpty ? ww : used + space + ww;
        if (need <= wrap) {
            used = need;
            lineEmpty = false;
            continue;
        }
        if (!lineEmpty) {
            ++lines;
            used = 0;
            lineEmpty = true;
        }
        if (ww <= wrap) {
            used = ww;
            lineEmpty = false;
            continue;
        }
        // A word wider than the wrap width breaks between characters.
        for (const QChar ch : word) {
            const double cw = charWidth(ch);
            if (!lineEmpty && used + cw > wrap) {
                ++lines;
                used = 0;
            }
            used += cw;
            lineEmpty = false;
        }
    }
    return lines;
}

} // namespace

int PaintContext::wrappedLines(const QString &paragraph, double wrap)
{
    if (wrap <= 0 || paragraph.isEmpty())
        return 1;
    // Texts not kept (the IDs of a large grid) are counted from the kept
    // character advances where that decides.
    if (g_shortcuts && !m_keepTexts) {
        const int figured = figuredLines(paragraph, wrap);
        if (figured > 0)
            return figured;
    }
    const double whole = advance(paragraph);
    if (whole <= wrap)
        return 1;
    LabelCache &cache = LabelCache::instance();
    const int kept = m_keepTexts ? cache.wrappedLines(paragraph, m_textSize, m_bold, device(), wrap) : -1;
    if (kept > 0)
        return kept;
    const int lines = wrapParagraph(
        paragraph, wrap, whole, charAdvance(QLatin1Char(' ')), [this](const QString &word) { return advance(word); },
        [this](QChar ch) { return charAdvance(ch); });
    if (m_keepTexts)
        cache.keepWrappedLines(paragraph, m_textSize, m_bold, device(), wrap, lines);
    return lines;
}

std::shared_ptr<const LaidOutText> PaintContext::figuredGlyphs(const QString &line)
{
    // Placed as the text engine places them: each glyph at the sum of the
    // advances before it, where the font kerns no pair of the characters.
    const IdFigures &f = figures();
    if (!f.glyphsKnown || f.pairSlack != 0)
        return nullptr;
    auto out = std::make_shared<LaidOutText>();
    out->indexes.reserve(line.size());
    out->positions.reserve(line.size());
    double x = 0;
    for (const QChar ch : line) {
        if (ch.unicode() >= 128 || std::isnan(f.advance[ch.unicode()]))
            return nullptr;
        out->indexes.append(f.glyph[ch.unicode()]);
        out->positions.append(QPointF(x, 0));
        x += f.advance[ch.unicode()];
    }
    return out;
}

int PaintContext::figuredLines(const QString &paragraph, double wrap)
{
    const IdFigures &f = figures();
    double sum = 0;
    for (const QChar ch : paragraph) {
        if (ch.unicode() >= 128 || std::isnan(f.advance[ch.unicode()]))
            return -1;
        sum += f.advance[ch.unicode()];
    }
    // Sums of advances in whole 1/64 pixels are exact; a sixteenth of a
    // pixel more keeps clear of any rounding.
    const double slack = f.pairSlack * double(paragraph.size() - 1) + 1.0 / 16;
    if (sum <= wrap - slack)
        return 1;
    if (sum <= wrap + slack)
        return -1;
    // Wider than the wrap width: one word (IDs hold no blanks), broken
    // between characters.
    return wrapParagraph(
        paragraph, wrap, sum, 0, [](const QString &) { return 0.0; },
        [&f](QChar ch) { return f.advance[ch.unicode()]; });
}

int PaintContext::wrappedLines(const QFontMetricsF &fm, const QString &paragraph, double wrap)
{
    if (wrap <= 0 || paragraph.isEmpty())
        return 1;
    const double whole = fm.horizontalAdvance(paragraph);
    if (whole <= wrap)
        return 1;
    return wrapParagraph(
        paragraph, wrap, whole, fm.horizontalAdvance(QLatin1Char(' ')),
        [&fm](const QString &word) { return fm.horizontalAdvance(word); },
        [&fm](QChar ch) { return fm.horizontalAdvance(ch); });
}

int PaintContext::lineCount(const QString &text, double wrapWidth)
{
    if (m_textSize <= 0)
        return 0;
    if (!finite(wrapWidth))
        wrapWidth = 0;
    int lines = 0;
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return wrappedLines(text, wrapWidth);
    for (const QString &p : splitLines(text))
        lines += wrappedLines(p, wrapWidth);
    return lines;
}

int PaintContext::lineCount(const QFontMetricsF &fm, const QString &text, double wrapWidth)
{
    if (!finite(wrapWidth))
        wrapWidth = 0;
    int lines = 0;
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return wrappedLines(fm, text, wrapWidth);
    for (const QString &p : splitLines(text))
        lines += wrappedLines(fm, p, wrapWidth);
    return lines;
}

double PaintContext::stringHeight(const QString &text, double wrapWidth)
{
    const int lines = lineCount(text, wrapWidth);
    if (lines <= 0)
        return 0;
    return lines * lineStep();
}

double PaintContext::stringHeight(const QFontMetricsF &fm, const QString &text, double wrapWidth)
{
    const int lines = lineCount(fm, text, wrapWidth);
    if (lines <= 0)
        return 0;
    return lines * lineStep(fm);
}

double PaintContext::lineStep(const QFontMetricsF &fm)
{
    return std::ceil(std::max(fm.height(), fm.lineSpacing()));
}

} // namespace tessaly
