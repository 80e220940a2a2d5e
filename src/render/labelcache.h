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

#include <QString>

#include <memory>

class QFontMetricsF;
class QPaintDevice;
class QPainter;
class QPointF;

namespace tessaly {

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

    // ---- Drawing (any thread) ----
    // Draws text on one line with painter's font (the program's font at
    // size, bold or not) and pen, its baseline starting at baseline, exactly
    // as painter.drawText(baseline, text) would; laid out once and kept
    // from its second time on. False, drawing nothing, for a text met the
    // first time or one the font's own glyphs cannot draw (the caller draws
    // it with drawText).
    bool draw(QPainter &painter, const QString &text, double size, bool bold, const QPointF &baseline);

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
