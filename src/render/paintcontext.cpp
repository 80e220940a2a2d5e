#include "render/paintcontext.h"

#include "render/bandpainting.h"
#include "render/labelcache.h"
#include "render/picturememory.h"

#include <QFontDatabase>
#include <QPen>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <atomic>
#include <climits>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaly {

namespace {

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
std::atomic<bool> g_shortcuts{true};
} // namespace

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
    return allocatePicture(int(w), int(h), cleared, transparent);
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
        if (m_picture->format() == QImage::Format_ARGB32_Premultiplied) {
            m_bits = bits;
            m_bytesPerLine = bytesPerLine;
        }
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

bool PaintContext::copyRows(int from, int to, int count)
{
    if (!m_bits || m_recording)
        return false;
    const int height = m_picture->height();
    if (from < 0 || to < 0 || from >= height)
        return false;
    count = std::min({count, height - from, height - to});
    if (count > 0 && from != to)
        std::memmove(m_bits + qsizetype(to) * m_bytesPerLine, m_bits + qsizetype(from) * m_bytesPerLine,
                     qsizetype(count) * m_bytesPerLine);
    return true;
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

double PaintContext::characterAdvances(QLatin1String characters, std::array<double, 128> *advances)
{
    advances->fill(std::numeric_limits<double>::quiet_NaN());
    if (m_textSize <= 0)
        return 0;
    for (const QChar ch : characters) {
        if (ch.unicode() < 128)
            (*advances)[ch.unicode()] = charAdvance(ch);
    }
    double slack = 0;
    for (const QChar a : characters) {
        for (const QChar b : characters)
            slack = std::max(slack, std::abs(advance(QString(a) + b) - charAdvance(a) - charAdvance(b)));
    }
    return slack;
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
