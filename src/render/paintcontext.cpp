#include "render/paintcontext.h"

#include <QFontDatabase>
#include <QPen>

#include <cmath>
#include <cstdlib>
#include <mutex>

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

} // namespace

bool PaintContext::sizeFits(double w, double h)
{
    return finite(w) && finite(h) && w >= 1 && h >= 1 && w <= MaxSide && h <= MaxSide;
}

QImage PaintContext::newPicture(double w, double h)
{
    if (!sizeFits(w, h))
        return QImage();
    // Zeroed memory is fully transparent already: taking it from calloc
    // spares a pass over the whole picture (large blocks come from the
    // system as zero pages), so the picture is written once, by the drawing.
    const int width = int(w), height = int(h);
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    void *bits = std::calloc(size_t(height), size_t(bytesPerLine));
    if (!bits)
        return QImage(); // out of memory: the caller sees a null picture
    QImage image(static_cast<uchar *>(bits), width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied,
                 [](void *p) { std::free(p); }, bits);
    if (image.isNull()) {
        std::free(bits);
        return image;
    }
    image.setDotsPerMeterX(DotsPerMeter72);
    image.setDotsPerMeterY(DotsPerMeter72);
    return image;
}

void PaintContext::installFontSubstitutions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The metric-compatible sans installed with the program's fonts.
        QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Nimbus Sans"));
    });
}

PaintContext::PaintContext(QImage *picture)
    : m_picture(picture)
{
    installFontSubstitutions();
    if (m_picture && !m_picture->isNull()) {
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
}

void PaintContext::setTextSize(double pixels)
{
    if (!finite(pixels))
        pixels = 0;
    if (pixels != m_textSize) {
        m_textSize = pixels;
        m_fontApplied = false;
        m_currentMetrics = -1;
    }
}

void PaintContext::setBold(bool bold)
{
    if (bold != m_bold) {
        m_bold = bold;
        m_fontApplied = false;
        m_currentMetrics = -1;
    }
}

void PaintContext::setTransparency(double percent)
{
    if (!finite(percent))
        percent = 0;
    m_transparency = percent;
    if (m_painter.isActive())
        m_painter.setOpacity(std::clamp(1.0 - percent / 100.0, 0.0, 1.0));
}

void PaintContext::fillRect(double x, double y, double w, double h)
{
    if (!m_painter.isActive() || w <= 0 || h <= 0 || !finiteAll({x, y, w, h}) || m_colour.alpha() == 0)
        return;
    m_painter.fillRect(QRectF(x, y, w, h), m_colour);
}

void PaintContext::drawRect(double x, double y, double w, double h)
{
    if (!m_painter.isActive() || w <= 0 || h <= 0 || !finiteAll({x, y, w, h}) || m_colour.alpha() == 0)
        return;
    const double p = std::min<double>({double(m_penSize), w, h});
    // Four bands inside the box; where the box is thinner than two pens the
    // bands would overlap and blend twice, so such a box is filled once.
    if (w <= 2 * p || h <= 2 * p) {
        m_painter.fillRect(QRectF(x, y, w, h), m_colour);
        return;
    }
    m_painter.fillRect(QRectF(x, y, w, p), m_colour);
    m_painter.fillRect(QRectF(x, y + h - p, w, p), m_colour);
    m_painter.fillRect(QRectF(x, y + p, p, h - 2 * p), m_colour);
    m_painter.fillRect(QRectF(x + w - p, y + p, p, h - 2 * p), m_colour);
}

void PaintContext::drawLine(double x1, double y1, double x2, double y2)
{
    if (!m_painter.isActive() || !finiteAll({x1, y1, x2, y2}) || m_colour.alpha() == 0)
        return;
    QPen pen(m_colour);
    pen.setWidthF(m_penSize <= 1 ? 0.0 : double(m_penSize)); // 0: one-pixel cosmetic pen
    pen.setCapStyle(Qt::SquareCap);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void PaintContext::drawOval(double x, double y, double w, double h)
{
    if (!m_painter.isActive() || w <= 0 || h <= 0 || !finiteAll({x, y, w, h}) || m_colour.alpha() == 0)
        return;
    QPen pen(m_colour);
    pen.setWidthF(m_penSize <= 1 ? 0.0 : double(m_penSize));
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    // A one-pixel pen outlines the box one pixel wider and taller than given.
    const double inset = m_penSize <= 1 ? 1.0 : double(m_penSize);
    const double ow = std::max(0.0, w - inset);
    const double oh = std::max(0.0, h - inset);
    if (m_penSize <= 1)
        m_painter.drawEllipse(QRectF(x, y, ow, oh));
    else
        m_painter.drawEllipse(QRectF(x + inset / 2, y + inset / 2, ow, oh));
}

void PaintContext::clearRect(double x, double y, double w, double h)
{
    if (!m_painter.isActive() || w <= 0 || h <= 0 || !finiteAll({x, y, w, h}))
        return;
    const QPainter::CompositionMode mode = m_painter.compositionMode();
    const double opacity = m_painter.opacity();
    m_painter.setOpacity(1.0);
    m_painter.setCompositionMode(QPainter::CompositionMode_Source);
    m_painter.fillRect(QRectF(x, y, w, h), Qt::transparent);
    m_painter.setCompositionMode(mode);
    m_painter.setOpacity(opacity);
}

void PaintContext::applyFont()
{
    if (m_fontApplied || !m_painter.isActive() || m_textSize <= 0)
        return;
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(m_textSize); // 72 dpi: points are pixels
    font.setBold(m_bold);
    m_painter.setFont(font);
    m_fontApplied = true;
}

const QFontMetricsF &PaintContext::metrics()
{
    if (m_currentMetrics >= 0)
        return m_metricsCache[size_t(m_currentMetrics)].metrics;
    for (size_t i = 0; i < m_metricsCache.size(); ++i) {
        if (m_metricsCache[i].size == m_textSize && m_metricsCache[i].bold == m_bold) {
            m_currentMetrics = int(i);
            return m_metricsCache[i].metrics;
        }
    }
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(m_textSize);
    font.setBold(m_bold);
    const QPaintDevice *device = m_picture && !m_picture->isNull() ? m_picture : nullptr;
    m_metricsCache.push_back({m_textSize, m_bold, device ? QFontMetricsF(font, device) : QFontMetricsF(font)});
    m_currentMetrics = int(m_metricsCache.size() - 1);
    return m_metricsCache.back().metrics;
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
    if (!m_painter.isActive() || m_textSize <= 0 || text.isEmpty() || !finiteAll({x, baseline})
        || m_colour.alpha() == 0)
        return;
    applyFont();
    m_painter.setPen(m_colour);
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
        m_painter.drawText(QPointF(x, baseline), text);
        return;
    }
    const double step = lineStep();
    double y = baseline;
    for (const QString &line : splitLines(text)) {
        if (!line.isEmpty())
            m_painter.drawText(QPointF(x, y), line);
        y += step;
    }
}

void PaintContext::drawPicture(const QImage &image, double x, double y)
{
    if (!m_painter.isActive() || image.isNull() || !finiteAll({x, y}))
        return;
    m_painter.drawImage(QPointF(x, y), image);
}

void PaintContext::drawPicture(const QImage &image, double dx, double dy, double dw, double dh,
                               double sx, double sy, double sw, double sh, bool smooth)
{
    if (!m_painter.isActive() || image.isNull() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0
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
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    m_painter.drawImage(target, image, held);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

double PaintContext::lineStep()
{
    const QFontMetricsF &fm = metrics();
    return std::ceil(std::max(fm.height(), fm.lineSpacing()));
}

double PaintContext::stringWidth(const QString &text)
{
    if (m_textSize <= 0 || text.isEmpty())
        return 0;
    const QFontMetricsF &fm = metrics();
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return fm.horizontalAdvance(text);
    double widest = 0;
    for (const QString &line : splitLines(text))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

int PaintContext::wrappedLines(const QString &paragraph, double wrap)
{
    const QFontMetricsF &fm = metrics();
    if (wrap <= 0 || paragraph.isEmpty() || fm.horizontalAdvance(paragraph) <= wrap)
        return 1;
    const double space = fm.horizontalAdvance(QLatin1Char(' '));
    int lines = 1;
    double used = 0;     // width taken on the current line
    bool lineEmpty = true;
    const QStringList words = paragraph.split(QLatin1Char(' '));
    for (const QString &word : words) {
        const double ww = fm.horizontalAdvance(word);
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
            const double cw = fm.horizontalAdvance(ch);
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

double PaintContext::stringHeight(const QString &text, double wrapWidth)
{
    const int lines = lineCount(text, wrapWidth);
    if (lines <= 0)
        return 0;
    return lines * lineStep();
}

} // namespace tessaly
