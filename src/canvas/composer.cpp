#include "canvas/composer.h"

#include "core/prefranges.h"
#include "render/bandpainting.h"
#include "render/paintcontext.h"
#include "render/picturememory.h"
#include "document/griddocument.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessaly {

namespace {

// Every picture made here is written whole (filled, or drawn band by band
// over a background of its own), so its memory is taken as it is found:
// from the pictures' memory, where large ones are kept when let go and
// mapped in huge pages when new (memory new to the program costs far more
// the first time it is written than drawing a canvas does).
QImage newPicture(int w, int h)
{
    return allocatePicture(w, h, false, nullptr);
}

// A 72 dpi device (a point is a pixel) to measure texts the way they are
// drawn into the pictures; made once, from memory of its own.
const QImage &measureDevice()
{
    static const QImage device = [] {
        constexpr int DotsPerMeterAt72 = 2835;
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(DotsPerMeterAt72);
        image.setDotsPerMeterY(DotsPerMeterAt72);
        return image;
    }();
    return device;
}

QFont fontAt(const QFont &base, double size)
{
    QFont f(base);
    f.setPointSizeF(std::max(size, 0.5));
    return f;
}

// A grid's picture size where it is added to an offset: beyond three
// picture sides a grid at the farthest offset still covers the whole canvas,
// so larger sides are cut to that, and no sum leaves the int range.
QSize reachSize(const GridRow &g)
{
    constexpr int Reach = 3 * MaxPictureSide;
    const QSize s = g.pictureSize();
    return QSize(std::clamp(s.width(), -Reach, Reach), std::clamp(s.height(), -Reach, Reach));
}

QPoint gridOrigin(const GridRow &g)
{
    return QPoint(g.offsetX(), g.offsetY());
}

struct Label
{
    bool shown = false;
    QString text;
    QFont font;
    QPointF baseline;
    QRect bounds; // every pixel the text may touch (textBounds())
};

// Everything one grid draws on the canvas, worked out before drawing.
struct RowLayout
{
    bool picture = false;
    QPoint picturePos;
    bool hole = false;
    QRect holeRect;
    bool cursor = false;
    bool solo = false;
    bool fullLines = false;
    QPoint origin;
    Label topLeft;
    Label bottomRight;
    // Every pixel this grid may touch, as a few rectangles: the full origin
    // lines reach the canvas edges, and one bounding rectangle would take in
    // other grids that the lines merely cross.
    QRegion footprint;
};

QRect textBounds(const Label &label)
{
    if (!label.shown)
        return QRect();
    const QFontMetricsF fm(label.font, &measureDevice());
    return fm.boundingRect(label.text).translated(label.baseline).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// Measured with the renderer's rule: n lines (wrapped at blanks, a long word
// between characters) measure n line steps.
double textHeightWrapped(const QFont &font, const QString &text, double wrapWidth)
{
    const QFontMetricsF fm(font, &measureDevice());
    return PaintContext::stringHeight(fm, text, std::isfinite(wrapWidth) ? wrapWidth : 0);
}

// The origin cursor's labels of one grid. w and h are where the grid really
// ends (tile width x columns, half tiles included) in both modes.
void layoutLabels(RowLayout &L, const GridRow &g, const CompositionInputs &in, bool solo, bool cursorPicture)
{
    const int tx = g.tileW();
    const int ty = g.tileH();
    const double cols = g.cols();
    const QSize picture = g.pictureSize();
    const int w = picture.width();
    const int h = picture.height();
    const double r = kRasterSizeRange.clamp(in.prefs.defRasterSize);
    const int ox = L.origin.x();
    const int oy = L.origin.y();

    double size;
    if (!solo && !cursorPicture && cols < 3)
        size = std::max(std::min(w / 12.0, 26.0), 10.0);
    else
        size = std::max(std::min(ty / 5.0, tx / 5.0), 8.0);
    // Tiles beyond the largest picture side (only from a file) take the
    // largest picture's label size: their text stays measurable in int.
    size = std::min(size, MaxPictureSide / 5.0);
    const QFont font = fontAt(in.font, float(size));

    L.topLeft.shown = true;
    L.topLeft.font = font;
    L.topLeft.text = QStringLiteral("TL:") + g.text[ColOffsetX] + QLatin1Char(',') + g.text[ColOffsetY];
    const int th = truncToInt(textHeightWrapped(font, L.topLeft.text, Val(g.text[ColTileX]) * 2));
    if (solo || cursorPicture)
        L.topLeft.baseline = QPointF(ox + 5, oy + 2 * th);
    else if (g.check(ColIDs))
        L.topLeft.baseline = QPointF(ox + 5 + r, oy + 2 * th + r);
    else
        L.topLeft.baseline = QPointF(ox + 5, oy + th);

    if (in.prefs.brCursor) {
        const qint64 R = qint64(ox) + w;
        const qint64 B = qint64(oy) + h;
        L.bottomRight.shown = true;
        L.bottomRight.font = font;
        L.bottomRight.text = QStringLiteral("BR:") + Str(R) + QLatin1Char(',') + Str(B);
        const QFontMetricsF fm(font, &measureDevice());
        const int shift = truncToInt(fm.horizontalAdvance(L.bottomRight.text) + 10 + r);
        // A grid reaching far past any canvas puts its label there, held
        // where its bounds still fit an int.
        constexpr double Far = 4.0 * MaxPictureSide;
        L.bottomRight.baseline = QPointF(std::clamp(double(ox) + w - shift, -Far, Far),
                                         std::clamp(double(oy) + h - 10 - r, -Far, Far));
    }
}

QRegion cursorFootprint(const RowLayout &L)
{
    if (!L.cursor)
        return QRegion();
    const int ox = L.origin.x(), oy = L.origin.y();
    QRegion fp(ox - 6, oy - 6, 13, 13);
    if (L.fullLines) {
        fp += QRect(QPoint(ox - 1, std::min(oy, 0) - 1), QPoint(ox + 1, std::max(oy, 0) + 1));
        fp += QRect(QPoint(std::min(ox, 0) - 1, oy - 1), QPoint(std::max(ox, 0) + 1, oy + 1));
    }
    fp += L.topLeft.bounds;
    fp += L.bottomRight.bounds;
    return fp;
}

RowLayout layoutRow(const GridRow &g, bool solo, const CompositionInputs &in)
{
    RowLayout L;
    L.solo = solo;
    // Grids sit on whole pixels: offsets are truncated toward zero, as the
    // mask holes are.
    L.origin = gridOrigin(g);
    if (in.maskMode) {
        const QSize size = reachSize(g);
        L.hole = true;
        if (solo) {
            L.holeRect = QRect(L.origin, size);
        } else {
            // A positive mask offset insets the hole, a negative one widens it.
            const int off = std::clamp(in.prefs.maskOffset, -MaxGridOffset, MaxGridOffset);
            L.holeRect = QRect(L.origin + QPoint(off / 2, off / 2), size - QSize(off, off));
        }
        L.footprint = L.holeRect.isValid() ? QRegion(L.holeRect) : QRegion();
        return L; // no overlay in mask mode
    }
    if (!g.picture.isNull()) {
        L.picture = true;
        L.picturePos = L.origin;
        L.footprint = QRegion(QRect(L.origin, g.picture.size()));
    }
    if (in.originCursor) {
        L.cursor = true;
        L.fullLines = solo || in.prefs.fullcursor;
        layoutLabels(L, g, in, solo, false);
        L.topLeft.bounds = textBounds(L.topLeft);
        L.bottomRight.bounds = textBounds(L.bottomRight);
        L.footprint += cursorFootprint(L);
    }
    return L;
}

void setWhitePen(QPainter &p)
{
    p.setPen(QPen(QColor(255, 255, 255), 1));
}

// Within area only, when given: a label wholly outside it is left out.
void drawLabel(QPainter &p, const Label &label, const QRect *area)
{
    if (!label.shown || (area && !label.bounds.intersects(*area)))
        return;
    p.setFont(label.font);
    p.drawText(label.baseline, label.text);
}

void drawCursor(QPainter &p, const RowLayout &L, const QRect *area = nullptr)
{
    setWhitePen(p);
    const QPoint o = L.origin;
    if (L.solo && L.fullLines)
        p.drawLine(QPoint(o.x(), 0), o);
    p.drawLine(o + QPoint(-5, -5), o);
    p.drawLine(o + QPoint(-5, 5), o);
    p.drawLine(o + QPoint(5, -5), o);
    if (L.fullLines) {
        if (!L.solo)
            p.drawLine(QPoint(o.x(), 0), o);
        p.drawLine(QPoint(0, o.y()), o);
    }
    drawLabel(p, L.topLeft, area);
    drawLabel(p, L.bottomRight, area);
}

void clearRect(QPainter &p, const QRect &r)
{
    if (r.isEmpty())
        return;
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(r, Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawRow(QPainter &p, const RowLayout &L, const GridRow &g, const QRect *area)
{
    if (L.hole)
        clearRect(p, L.holeRect);
    if (L.picture)
        p.drawImage(L.picturePos, g.picture);
    if (L.cursor)
        drawCursor(p, L, area);
}

// The canvas label: a framed two-line text with the canvas size and name,
// placed by TP; the corner it was at is kept for a TP outside 0..5.
struct CanvasLabel
{
    QFont font;
    QStringList lines;
    double lineSpacing = 0;
    int tw = 0, th = 0;
    QPoint pos;
    QRect bounds; // every pixel the label may touch
};

CanvasLabel placeCanvasLabel(const CompositionInputs &in, QSize picture, QPoint textPos)
{
    CanvasLabel L;
    L.font = fontAt(in.font, 25);
    const QFontMetricsF fm(L.font, &measureDevice());
    L.lines = QStringList{QStringLiteral("Canvas  :") + in.outH + QStringLiteral("px x ") + in.outV + QStringLiteral("px"),
                          in.canvasName};
    double widest = 0;
    for (const QString &line : L.lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    L.lineSpacing = fm.lineSpacing();
    L.tw = truncToInt(widest);
    L.th = truncToInt(fm.height() + fm.lineSpacing() * (L.lines.size() - 1));
    const int tw = L.tw, th = L.th;
    const int W = picture.width(), H = picture.height();
    switch (in.TP) {
    case 0: textPos = QPoint(0, 0); break;
    case 1: textPos = QPoint(truncToInt(W / 2.0 - tw / 2.0 - 3), 0); break;
    case 2: textPos = QPoint(W - tw - 5, 0); break;
    case 3: textPos = QPoint(0, H - th - 5); break;
    case 4: textPos = QPoint(truncToInt(W / 2.0 - tw / 2.0 - 3), H - th - 5); break;
    case 5: textPos = QPoint(W - tw - 5, H - th - 5); break;
    default: break;
    }
    L.pos = textPos;
    L.bounds = QRect(textPos.x(), textPos.y(), tw + 5, th + 5);
    double baseline = textPos.y() + 25;
    for (const QString &line : L.lines) {
        L.bounds |= fm.boundingRect(line).translated(textPos.x() + 5, baseline).toAlignedRect().adjusted(-2, -2, 2, 2);
        baseline += L.lineSpacing;
    }
    return L;
}

// Within area only, when given: left out when wholly outside it.
void drawCanvasLabel(QPainter &p, const CanvasLabel &L, const QRect *area = nullptr)
{
    if (area && !L.bounds.intersects(*area))
        return;
    setWhitePen(p);
    p.setFont(L.font);
    double baseline = L.pos.y() + 25;
    for (const QString &line : L.lines) {
        p.drawText(QPointF(L.pos.x() + 5, baseline), line);
        baseline += L.lineSpacing;
    }
    // A rectangle (x, y, tw + 5, th + 5) outlined inside its bounds.
    p.drawRect(QRect(L.pos.x(), L.pos.y(), L.tw + 4, L.th + 4));
}

// Within area only, when given: left out when the area lies inside it.
void drawFrame(QPainter &p, QSize picture, const QRect *area = nullptr)
{
    if (area && QRect(QPoint(2, 2), picture - QSize(4, 4)).contains(*area))
        return;
    setWhitePen(p);
    p.drawRect(QRect(0, 0, picture.width() - 1, picture.height() - 1));
}

// What a composition draws, worked out before drawing.
struct Scene
{
    const CompositionInputs &in;
    const QList<RowLayout> &layouts;
    const QList<QRegion> &footprints;
    int solo;
    bool blackBackground;
    QSize size;
    CanvasLabel label;
    bool hasLabel;
    // The picture's memory, for grid pictures written straight into it
    // (null: everything through the painter).
    uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
};

// Writes the part `part` (canvas pixels) of a grid picture at pos straight
// into the canvas memory, where only the background lies beneath: what
// drawing it over the background gives. Over black, a premultiplied pixel
// s drawn over opaque black is s + (255 - alpha(s)) * black, that is s
// made opaque; over full transparency it is s.
void writeOverBackground(const Scene &s, const QImage &picture, QPoint pos, const QRect &part)
{
    const qsizetype bytes = qsizetype(part.width()) * 4;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const QRgb *from = reinterpret_cast<const QRgb *>(picture.constScanLine(y - pos.y())) + (part.left() - pos.x());
        QRgb *to = reinterpret_cast<QRgb *>(s.bits + qsizetype(y) * s.bytesPerLine) + part.left();
        if (s.blackBackground) {
            for (int x = 0; x < part.width(); ++x)
                to[x] = from[x] | 0xFF000000u;
        } else {
            std::memcpy(to, from, size_t(bytes));
        }
    }
}

// The whole sequence: background, grids in order, frame, canvas label;
// within `area` only, when given. With the picture's memory at hand, a grid
// picture whose part in the area lies where no earlier grid may have drawn
// (over the background only) is written straight into the memory, and the
// background is not drawn beneath it first.
void drawSequence(QPainter &p, const Scene &s, const QRect *area)
{
    const int n = int(s.layouts.size());
    const auto drawn = [&](int i) {
        return (s.solo < 0 || i == s.solo) && (!area || s.footprints[i].intersects(*area));
    };
    QVarLengthArray<QRect, 16> direct(n);
    QRegion background = area ? QRegion(*area) : QRegion();
    if (area && s.bits) {
        QRegion touched; // what the grids before may have drawn on, within area
        for (int i = 0; i < n; ++i) {
            if (!drawn(i))
                continue;
            const RowLayout &L = s.layouts[i];
            const QImage &picture = s.in.grids.at(i).picture;
            if (L.picture && !L.hole && picture.format() == QImage::Format_ARGB32_Premultiplied) {
                const QRect part = QRect(L.picturePos, picture.size()) & *area;
                if (!part.isEmpty() && !touched.intersects(part)) {
                    direct[i] = part;
                    background -= part;
                }
            }
            touched += s.footprints[i] & *area;
        }
    }
    if (area) {
        p.setClipRect(*area);
        for (const QRect &r : background) {
            if (s.blackBackground)
                p.fillRect(r, QColor(0, 0, 0));
            else
                clearRect(p, r);
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!drawn(i))
            continue;
        const RowLayout &L = s.layouts[i];
        if (!direct[i].isEmpty()) {
            writeOverBackground(s, s.in.grids.at(i).picture, L.picturePos, direct[i]);
            if (L.cursor)
                drawCursor(p, L, area);
        } else {
            drawRow(p, L, s.in.grids.at(i), area);
        }
    }
    if (s.in.raster && !s.in.maskMode)
        drawFrame(p, s.size, area);
    if (s.hasLabel)
        drawCanvasLabel(p, s.label, area);
}

// Rows per band for drawing area, whose rows span covers.
int automaticBandHeight(const QRegion &area, const QRect &span)
{
    qint64 pixels = 0;
    for (const QRect &r : area)
        pixels += qint64(r.width()) * r.height();
    return bandRowsFor(pixels, span.height());
}

} // namespace

int CompositionInputs::soloRow() const
{
    if (selectedRow < 0 || !gridSolo || selectedRow >= grids.size())
        return -1;
    return selectedRow;
}

CompositionInputs compositionInputs(const GridDocument &document, int selectedRow,
                                    const CompositionPrefs &prefs, QPoint textPos)
{
    const CanvasSettings &c = document.canvas();
    CompositionInputs in;
    in.outH = c.outH;
    in.outV = c.outV;
    in.canvasName = c.canvasName;
    in.TP = c.TP;
    in.transparentCanvas = c.transparentCanvas;
    in.maskMode = c.maskMode;
    in.gridSolo = c.gridSolo;
    in.raster = c.raster;
    in.originCursor = c.originCursor;
    in.selectedRow = selectedRow;
    in.grids = document.rows();
    in.prefs = prefs;
    in.textPos = textPos;
    return in;
}

bool canvasSizeAcceptable(const CompositionInputs &in, QString *error)
{
    const int w = in.width(), h = in.height();
    if (w >= 1 && w <= MaxPictureSide && h >= 1 && h <= MaxPictureSide)
        return true;
    if (error)
        *error = QStringLiteral("Canvas size %1 x %2 refused: each side must lie within 1-%3 pixels")
                     .arg(in.outH, in.outV)
                     .arg(MaxPictureSide);
    return false;
}

void CanvasComposer::reset()
{
    m_last = QImage();
    m_valid = false;
    m_rowKeys.clear();
    m_footprints.clear();
}

ComposeResult CanvasComposer::compose(const CompositionInputs &in, QImage &canvas)
{
    ComposeResult result;
    result.textPos = in.textPos;
    if (!canvasSizeAcceptable(in, &result.error))
        return result;

    const QSize size(in.width(), in.height());
    const QRect bounds(QPoint(0, 0), size);
    const int solo = in.soloRow();
    const int n = int(in.grids.size());

    QList<RowLayout> layouts(n);
    QList<RowKey> rowKeys(n);
    QList<QRegion> footprints(n);
    for (int i = 0; i < n; ++i) {
        const GridRow &g = in.grids.at(i);
        if (solo < 0 || i == solo)
            layouts[i] = layoutRow(g, solo >= 0, in);
        footprints[i] = layouts[i].footprint.intersected(bounds);
        RowKey &k = rowKeys[i];
        std::copy_n(g.text.begin(), 6, k.text.begin());
        k.ids = g.check(ColIDs);
        k.picture = g.picture.isNull() ? 0 : g.picture.cacheKey();
    }

    GlobalKey key;
    key.width = size.width();
    key.height = size.height();
    key.outH = in.outH;
    key.outV = in.outV;
    key.canvasName = in.canvasName;
    key.TP = in.TP;
    key.transparentCanvas = in.transparentCanvas;
    key.maskMode = in.maskMode;
    key.raster = in.raster;
    key.originCursor = in.originCursor;
    key.soloRow = solo;
    key.rowCount = n;
    key.prefs = in.prefs;
    key.textPos = in.textPos;
    key.font = in.font.key();

    // Only grids whose inputs changed are drawn again, over the area they
    // covered before and cover now; everything else stays as it was.
    const bool partial = m_valid && key == m_key && m_last.size() == size;
    QRegion dirty;
    if (partial) {
        for (int i = 0; i < n; ++i) {
            if (!(rowKeys[i] == m_rowKeys[i])) {
                dirty += m_footprints[i];
                dirty += footprints[i];
            }
        }
        if (dirty.isEmpty()) {
            canvas = m_last;
            result.ok = true;
            result.textPos = m_lastTextPos;
            m_lastWork = Work::Reused;
            m_lastDirty = QRegion();
            m_lastBase = 0;
            return result;
        }
    }

    // Let go of the holder's reference to our last picture, so that it can be
    // drawn into in place when no one else holds it (a holder that does, such
    // as the live output, keeps its unchanged copy).
    const qint64 baseKey = partial ? m_last.cacheKey() : 0;
    const bool holderHasLast = !m_last.isNull() && canvas.cacheKey() == m_last.cacheKey();
    if (holderHasLast)
        canvas = QImage();

    QImage image;
    bool fromLast = false;
    if (partial || (m_last.size() == size && m_last.isDetached())) {
        // Ours alone (or, partial, copied on the first draw when shared).
        image = std::move(m_last);
        m_last = QImage();
        fromLast = true;
    } else {
        image = newPicture(size.width(), size.height());
    }

    // Taken here, on this thread: a picture still shared is copied now.
    uchar *bits = image.isNull() ? nullptr : image.bits();
    if (!bits) {
        if (fromLast)
            m_last = image;
        if (holderHasLast)
            canvas = m_last;
        result.error = QStringLiteral("No memory for a canvas picture of %1 x %2").arg(size.width()).arg(size.height());
        return result;
    }

    Scene scene{in, layouts, footprints, solo, !in.transparentCanvas || in.maskMode, size, {}, false};
    QPoint textPos = in.textPos;
    if (!in.canvasName.isEmpty() && !in.maskMode && in.TP != 6) {
        scene.label = placeCanvasLabel(in, size, textPos);
        scene.hasLabel = true;
        textPos = scene.label.pos;
    }
    if (partial)
        dirty &= bounds;
    const QRegion area = partial ? dirty : QRegion(bounds);
    const QRect span = area.boundingRect();
    const int bandHeight = m_bandHeight > 0 ? m_bandHeight : automaticBandHeight(area, span);
    if (bandHeight >= span.height()) {
        // One band: the whole sequence with one painter, on this thread.
        QPainter p(&image);
        if (partial) {
            // Each rectangle of the changed area on its own, with a plain
            // rectangular clip: only the grids that reach into it are drawn.
            for (const QRect &r : dirty)
                drawSequence(p, scene, &r);
        } else {
            image.fill(scene.blackBackground ? QColor(0, 0, 0) : QColor(Qt::transparent));
            drawSequence(p, scene, nullptr);
        }
    } else {
        // Bands of rows painted at once on the shared pool and this thread,
        // each with a painter of its own over the picture's memory, clipped
        // to the band: every pixel is drawn by the very operations, in the
        // very order, that the whole sequence draws it with.
        const qsizetype bytesPerLine = image.bytesPerLine();
        scene.bits = bits;
        scene.bytesPerLine = bytesPerLine;
        const QImage::Format format = image.format();
        const int dpmX = image.dotsPerMeterX(), dpmY = image.dotsPerMeterY();
        forEachBand(span, bandHeight, [&](const QRect &band) {
            QImage view(bits, size.width(), size.height(), bytesPerLine, format);
            view.setDotsPerMeterX(dpmX);
            view.setDotsPerMeterY(dpmY);
            QPainter p(&view);
            for (const QRect &r : area) {
                const QRect part = r & band;
                if (!part.isEmpty())
                    drawSequence(p, scene, &part);
            }
        });
    }

    m_last = image;
    canvas = image;
    m_valid = true;
    m_key = key;
    m_rowKeys = rowKeys;
    m_footprints = footprints;
    m_lastTextPos = textPos;
    m_lastWork = partial ? Work::Partial : Work::Full;
    m_lastDirty = partial ? dirty : QRegion(bounds);
    m_lastBase = baseKey;
    result.ok = true;
    result.textPos = textPos;
    return result;
}

QImage composeCursor(const CompositionInputs &in, QPoint *textPos, QString *error)
{
    if (!canvasSizeAcceptable(in, error))
        return QImage();
    QImage image = newPicture(in.width(), in.height());
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("No memory for a cursor picture");
        return image;
    }
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (const GridRow &g : in.grids) {
        RowLayout L;
        L.origin = gridOrigin(g);
        // A later grid hides what earlier grids drew over its rectangle.
        clearRect(p, QRect(L.origin, reachSize(g)));
        L.cursor = true;
        L.fullLines = in.prefs.fullcursor;
        layoutLabels(L, g, in, false, true);
        drawCursor(p, L);
    }
    drawFrame(p, image.size());
    QPoint pos = textPos ? *textPos : in.textPos;
    if (in.TP != 6) {
        const CanvasLabel label = placeCanvasLabel(in, image.size(), pos);
        drawCanvasLabel(p, label);
        pos = label.pos;
    }
    if (textPos)
        *textPos = pos;
    return image;
}

QImage composeMask(const CompositionInputs &in, QString *error)
{
    if (!canvasSizeAcceptable(in, error))
        return QImage();
    QImage image = newPicture(in.width(), in.height());
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("No memory for a mask picture");
        return image;
    }
    image.fill(QColor(0, 0, 0));
    QPainter p(&image);
    for (const GridRow &g : in.grids) {
        clearRect(p, QRect(gridOrigin(g), reachSize(g)));
    }
    return image;
}

} // namespace tessaly
