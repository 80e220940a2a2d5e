#pragma once
// Laid-out texts of the render pass, kept between passes.
//
// Tile IDs, grid names and statistics lines repeat from pass to pass, and
// tile IDs from grid to grid ("1,1" ... "15,4"): laying a text out (shaping
// it into glyphs) is most of what measuring and drawing it costs. Each text
// is laid out once per font and kept: its width and wrapped line counts for
// measuring, and its glyphs placed along the baseline for drawing, which
// then draws the kept glyphs (QPainter::drawGlyphRun) instead of laying the
// text out again. They are the very glyphs QPainter::drawText draws, at the
// very positions, so the pixels are the same.
//
// The cache holds plain data (no font engine, which belongs to one thread),
// is shared by every thread under a lock, and is bounded: the least recently
// used texts go first. Texts are keyed by their font: the program's
// "Helvetica" at a size in pixels, bold or not, on a device of some dpi.

#include <QList>
#include <QPointF>
#include <QString>

#include <memory>

class QFontMetricsF;
class QPaintDevice;
class QPainter;
class QColor;
class QFont;
class QImage;
class QPoint;
class QRawFont;

namespace tessaly {

// The program's font, "Helvetica", at size pixels (points on its 72 dpi
// pictures), bold or not.
QFont programFont(double size, bool bold);

// A text laid out on one line: glyphs of the font's own face and their
// places from the start of its baseline.
struct LaidOutText
{
    QList<quint32> indexes;
    QList<QPointF> positions;
};

class LabelCache
{
public:
    static LabelCache &instance();

    // Texts of each kind kept (widths, glyph runs): some 200 bytes each.
    static constexpr int DefaultCapacity = 8192;

    // ---- Measuring (the thread of the pass) ----
    // metrics.horizontalAdvance(text), kept; metrics are those of the font
    // (size, bold) on device.
    double advance(const QString &text, double size, bool bold, const QPaintDevice *device,
                   const QFontMetricsF &metrics);
    // The kept line count of text wrapped at wrap, or -1. Each text keeps
    // the counts of its last two wrap widths.
    int wrappedLines(const QString &text, double size, bool bold, const QPaintDevice *device, double wrap);
    void keepWrappedLines(const QString &text, double size, bool bold, const QPaintDevice *device, double wrap,
                          int lines);

    // ---- Drawing ----
    // text laid out in the program's font at size, bold or not, on device,
    // as drawText lays it out; kept from its second time on. Null for a text
    // met the first time (laying a text out costs more than drawing it with
    // drawText once) and for one the font's own glyphs cannot draw.
    std::shared_ptr<const LaidOutText> laidOut(const QString &text, double size, bool bold,
                                               const QPaintDevice *device);
    // Draws a laid-out text with painter's pen, its baseline starting at
    // baseline, exactly as painter.drawText(baseline, text) would; face is
    // QRawFont::fromFont(painter.font()) on the painting thread.
    static void drawLaidOut(QPainter &painter, const QRawFont &face, const LaidOutText &text,
                            const QPointF &baseline);

    // Draws text on one line with painter's font (the program's font at
    // size, bold or not) and pen, its baseline starting at baseline, exactly
    // as painter.drawText(baseline, text) would; laid out once and kept
    // from its second time on. False, drawing nothing, for a text met the
    // first time or one the font's own glyphs cannot draw (the caller draws
    // it with drawText).
    bool draw(QPainter &painter, const QString &text, double size, bool bold, const QPointF &baseline);

    // ---- Large text (any thread) ----
    // The paint engine draws text above a size from the glyphs' outlines,
    // filled anew each time it is drawn, whatever part of it is painted:
    // large text drawn in several bands is filled again in each. Such a text
    // is filled once instead, in its colour, into a picture of its own that
    // holds it with a margin (its corner at whole pixels), and that picture
    // is drawn over the target: blending a fill's colour by its coverage is
    // what drawing a picture of it blends, so the pixels are the same.
    static bool drawsAsOutlines(double size);
    // The picture of text drawn at baseline, and its corner in *corner; a
    // null picture where the text is not such a text or cannot be drawn
    // this way (the caller draws it with drawText). Kept, within
    // MaskBytes, for the next pass.
    QImage textPicture(const QString &text, double size, bool bold, const QColor &colour, const QPointF &baseline,
                       int dotsPerMeterX, int dotsPerMeterY, QPoint *corner);
    static constexpr qint64 MaskBytes = qint64(64) << 20;
    qint64 maskBytes() const; // bytes of text pictures kept

    // Off: texts are measured and drawn as if there were no cache (the
    // pixels are the same either way; for checks and benchmarks).
    void setEnabled(bool on);
    bool enabled() const;

    void setCapacity(int texts);
    int capacity() const;
    int size() const; // texts kept, every kind together (widths, glyphs, texts met once)
    void clear();

    ~LabelCache();

private:
    LabelCache();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tessaly
