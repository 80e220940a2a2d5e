#pragma once
// The drawing context of one picture, as the render stages use it: a state
// (drawing colour, text size, bold, transparency, pen size) that one stage
// leaves and the next finds, on top of a QPainter.
//
// Conventions kept here and nowhere else:
// - positions and sizes are floating-point pixels; fills, lines and outlines
//   are drawn without anti-aliasing so that pixels are exact;
// - outlines of rectangles and ovals stay inside their box;
// - every draw blends over the picture by the colour's alpha;
// - text is drawn with its baseline at y, carriage returns (and line feeds)
//   break lines, and a text size of 0 or less draws and measures nothing;
// - text sizes are pixels (the picture is 72 dpi, so a point is a pixel) and
//   may be fractional; "Helvetica" resolves to the installed metric-compatible
//   sans (Nimbus Sans);
// - measured heights follow one wrap rule, see stringHeight().
//
// A context either paints at once or records what it draws, to be painted
// later in bands on several threads (PaintRecording, bandpainting.h). Its
// pictures' memory comes from picturememory.h.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSize>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace tessaly {

// The longest side of a picture the program makes, in pixels.
constexpr int MaxPictureSide = 32767;

// Qt's raster paint engine keeps offsets into a picture in int: drawing into
// the rows past 2 GiB of a larger picture ends the program. Such a picture
// is painted through pictures of parts of its rows, each at most
// MaxPaintDeviceBytes.
constexpr qint64 MaxPaintDeviceBytes = qint64(1) << 30;
bool needsSplitting(const QImage &picture);

// A new picture of size, fully transparent, 72 dpi (a point is a pixel),
// ARGB32 premultiplied; a null image when a side lies outside
// 1..MaxPictureSide or memory runs out.
QImage newTransparentPicture(QSize size);

struct LaidOutText;
struct IdFigures;

// One drawing operation with the state it is drawn in.
struct PaintOp
{
    enum Kind : quint8 { Fill, Line, Oval, Clear, Text, Image, ImageScaled };
    Kind kind = Fill;
    bool bold = false;
    bool smooth = false;
    int penSize = 1;
    int top = 0;    // rows the operation may touch: top .. bottom - 1
    int bottom = 0;
    double opacity = 1.0;
    double textSize = 0;
    QColor colour;
    QRectF rect;    // Fill, Oval, Clear: the area; Image*: the target
    QPointF p1, p2; // Line: the ends; Text: the baseline start; Image: the corner
    QRectF source;  // ImageScaled: the source area
    QString text;
    std::shared_ptr<const LaidOutText> glyphs; // Text: laid out already (or null)
    QImage image;
};

// The font a painter draws text in, as paintOp() last set it.
struct PainterFont
{
    double size = 0; // 0: none set yet
    bool bold = false;
    QRawFont face;   // the painting thread's face of it, once a laid-out text needs it
    bool faceTaken = false;
};

class PaintRecording;

class PaintContext
{
public:
    static constexpr int MaxSide = MaxPictureSide;

    // True when a picture of w x h can be made: each side 1 to MaxPictureSide.
    static bool sizeFits(double w, double h);
    // A new picture, fully transparent, 72 dpi; a null image when a side lies
    // outside 1..MaxPictureSide (nothing is allocated then). Not cleared: its
    // memory is left as found, for a caller that clears it itself, and
    // *transparent tells whether it is transparent all the same (memory new
    // from the system comes zeroed).
    static QImage newPicture(double w, double h, bool cleared = true, bool *transparent = nullptr);

    // Shortcuts that change no pixel: opaque fills written straight into the
    // picture, tile IDs that later tiles cover left out, texts laid out once
    // and kept (LabelCache). On unless a check turns them off to compare.
    static void setShortcuts(bool on);
    static bool shortcuts();

    // Maps the font names the program asks for onto installed fonts; run once
    // by every PaintContext, cheap after the first call.
    static void installFontSubstitutions();

    // Paints into picture at once, or, with a recording, appends to it what
    // would be painted (picture is then only measured with).
    explicit PaintContext(QImage *picture, PaintRecording *recording = nullptr);
    ~PaintContext();
    PaintContext(const PaintContext &) = delete;
    PaintContext &operator=(const PaintContext &) = delete;

    QImage *picture() const { return m_picture; }

    // ---- State ----
    void setColour(const QColor &colour) { m_colour = colour; }
    QColor colour() const { return m_colour; }
    void setTextSize(double pixels);
    double textSize() const { return m_textSize; }
    void setBold(bool bold);
    bool bold() const { return m_bold; }
    // Percent, 0 opaque to 100 invisible; applies to everything drawn.
    void setTransparency(double percent);
    double transparency() const { return m_transparency; }
    void setPenSize(int pixels) { m_penSize = pixels < 1 ? 1 : pixels; }
    int penSize() const { return m_penSize; }

    // ---- Drawing, in the drawing colour ----
    void fillRect(double x, double y, double w, double h);
    // Outline inside the box x..x+w-1, y..y+h-1.
    void drawRect(double x, double y, double w, double h);
    void drawLine(double x1, double y1, double x2, double y2);
    // Outline of the oval inside the box, touching its sides.
    void drawOval(double x, double y, double w, double h);
    // Clears to full transparency, whatever the colour.
    void clearRect(double x, double y, double w, double h);
    // Text, baseline of the first line at y; no wrapping.
    void drawText(const QString &text, double x, double baseline);

    // Copies rows from .. from + count - 1 of the picture over the rows from
    // to on (those inside the picture), for a picture painted at once; false,
    // copying nothing, for one recorded to be painted later.
    bool copyRows(int from, int to, int count);

    // ---- Pictures ----
    // Whole picture at its own size with its top-left corner at (x, y).
    void drawPicture(const QImage &image, double x, double y);
    // Source area scaled into the destination. A source area reaching past
    // the picture draws only the part that exists, where it would have gone.
    void drawPicture(const QImage &image, double dx, double dy, double dw, double dh,
                     double sx, double sy, double sw, double sh, bool smooth = false);

    // Whether measured texts are kept for later passes (LabelCache): on, but
    // off for texts that will not come again before the cache has let them
    // go (the IDs of a grid of more tiles than it holds).
    void setKeepTexts(bool keep) { m_keepTexts = keep; }

    // ---- Measuring, in the current font ----
    // Width of the widest line.
    double stringWidth(const QString &text);
    // Height of the text wrapped at wrapWidth (0 or less: no wrapping).
    // Lines break at carriage returns and line feeds; a line wider than the
    // wrap width breaks at blanks, and a word wider than it breaks between
    // characters (at least one character per line). n lines measure n line
    // steps (lineStep()), so a text's height divided by one line's height
    // counts its lines.
    double stringHeight(const QString &text, double wrapWidth);
    int lineCount(const QString &text, double wrapWidth);
    // The distance between two baselines in drawText and the height of one
    // measured line: the font's height or line spacing, the larger, rounded
    // up to whole pixels.
    double lineStep();

    // The advances of characters one by one in the current font, as a word
    // wider than the wrap width is broken between them (NaN for any other
    // character), and the most the font kerns or shapes a pair of them: a
    // text of them is no narrower than the sum of its characters' advances
    // less that much for each pair.
    double characterAdvances(QLatin1String characters, std::array<double, 128> *advances);

    // The same measuring rule for text in any font (the composition's labels
    // measure with it too): fm measures the font.
    static double stringHeight(const QFontMetricsF &fm, const QString &text, double wrapWidth);
    static int lineCount(const QFontMetricsF &fm, const QString &text, double wrapWidth);
    static double lineStep(const QFontMetricsF &fm);

    // The rows a line of text drawn with its baseline at baseline may touch
    // in the current font: top .. bottom - 1. Known for printable ASCII
    // only (false otherwise): other texts may take glyphs of any font.
    bool inkRows(const QString &line, double baseline, int *top, int *bottom);

    // Splits a text at CR, CR LF and LF.
    static QStringList splitLines(const QString &text);

    // Paints one operation with painter, whose font and opacity are those of
    // the operation before it.
    static void paintOp(QPainter &painter, const PaintOp &op, PainterFont *font);

    // Writes an opaque fill of whole pixels straight into rows top ..
    // bottom - 1 of a picture's memory (ARGB32 premultiplied), as the
    // painter would write it; false, writing nothing, for any other fill.
    static bool fillOpaque(uchar *bits, qsizetype bytesPerLine, int width, int top, int bottom, const PaintOp &op);
    // The pixels such a fill writes within rows top .. bottom - 1 of a
    // picture width wide (an empty area where it writes none); false for a
    // fill that goes through the painter.
    static bool opaqueFillArea(const PaintOp &op, int width, int top, int bottom, QRect *area);

private:
    const QFontMetricsF &metrics();
    bool active() const { return m_painter.isActive() || m_recording || !m_strips.empty(); }
    PaintOp newOp(PaintOp::Kind kind) const;
    void emitOp(PaintOp &&op);
    bool fillDirectly(const PaintOp &op);
    int wrappedLines(const QString &paragraph, double wrap);
    // The lines of a paragraph of ID characters counted from the font's
    // kept character advances, or -1 where the sum lies too near the wrap
    // width to decide (or the paragraph holds other characters).
    int figuredLines(const QString &paragraph, double wrap);
    const IdFigures &figures();
    // A line of ID characters laid out from the font's kept glyphs and
    // advances, or null where they cannot lay it out as the text engine would.
    std::shared_ptr<const LaidOutText> figuredGlyphs(const QString &line);
    static int wrappedLines(const QFontMetricsF &fm, const QString &paragraph, double wrap);
    // Width of one line, and of one character, in the current font.
    double advance(const QString &line);
    double charAdvance(QChar ch);
    const QPaintDevice *device() const { return m_picture && !m_picture->isNull() ? m_picture : nullptr; }

    QImage *m_picture;
    uchar *m_bits = nullptr; // the picture's memory, for fills written directly and rows copied
    qsizetype m_bytesPerLine = 0;
    PaintRecording *m_recording = nullptr;
    QPainter m_painter;
    PainterFont m_font; // the font set on m_painter

    // A picture too large for one paint engine (see needsSplitting()) is
    // painted at once through pictures of strips of its rows, each with a
    // painter of its own; every operation goes to the strips its rows touch.
    struct Strip
    {
        int top = 0, bottom = 0; // rows top .. bottom - 1 of the picture
        QImage view;
        std::unique_ptr<QPainter> painter;
        PainterFont font;
    };
    std::vector<Strip> m_strips;
    QColor m_colour = Qt::black;
    double m_textSize = 12.0;
    bool m_bold = false;
    double m_transparency = 0.0;
    int m_penSize = 1;
    bool m_keepTexts = true;

    struct MetricsEntry
    {
        double size;
        bool bold;
        QFontMetricsF metrics;
        std::array<double, 128> ascii; // widths of the ASCII characters, NaN until measured
        std::shared_ptr<const IdFigures> figures; // shared by every context, once asked for
        // The font's ascent, descent and line step, as measured (asking the
        // metrics each time takes the font's locks).
        double ascent, descent, lineStep;
    };
    MetricsEntry &metricsEntry();
    std::vector<MetricsEntry> m_metricsCache; // per pass: a few sizes
    int m_currentMetrics = -1;
};

} // namespace tessaly
