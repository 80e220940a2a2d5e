#include "render/renderer.h"

#include "core/prefranges.h"

#include "core/debuglog.h"
#include "core/platform.h"
#include "render/busycursor.h"
#include "render/labelcache.h"
#include "render/bandpainting.h"
#include "render/paintcontext.h"

#include <QLoggingCategory>
#include <QThread>
#include <QThreadPool>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <atomic>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace tessaly {

// The large-text label reports its line arithmetic here; enable with
// QT_LOGGING_RULES="tessaly.render.label.debug=true".
Q_LOGGING_CATEGORY(lcRenderLabel, "tessaly.render.label", QtInfoMsg)

namespace {

// A colour written as the program's literal &cRRGGBB (opaque).
QColor opaque(quint32 rgb) { return colourFromValue(rgb & 0xFFFFFFu); }

const QColor DarkGrey = opaque(0x3F3F3F);
const QColor Black = opaque(0x000000);
const QColor White = opaque(0xFFFFFF);
const QColor Red = opaque(0xFF0000);
const QColor Green = opaque(0x00FF00);
const QColor Blue = opaque(0x0000FF);
const QColor Cyan = opaque(0x00FFFF);
const QColor Magenta = opaque(0xFF00FF);
const QColor Yellow = opaque(0xFFFF00);
const QColor IdGrey = opaque(0x656565);
const QColor Shadow = colourFromValue(0x7F000000u); // &c0000007F

// Truncates toward zero into 64 bits; NaN and infinities give 0 or a limit.
qint64 trunc64(double v)
{
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (t <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(t);
}

// Integer division that drops the remainder (toward zero).
int idiv(int a, int b) { return b == 0 ? 0 : a / b; }

bool logging() { return DebugLog::enabled(); }
void dlog(const QString &text) { DebugLog::instance().log(text); }

enum class Side { None, First, Last }; // top/left or bottom/right

QList<QColor> initialEdgeColours()
{
    return {Black, Magenta, Cyan, Yellow, Blue, Green, Red, White};
}

// The edge colour list of a mode, or an empty list when the mode keeps the
// list it finds (mode 1 and no mode selected).
QList<QColor> edgeColoursForMode(int mode, const QString &background)
{
    const bool rgb = background.endsWith(QLatin1String("RGB"), Qt::CaseInsensitive);
    const bool cmy = background.endsWith(QLatin1String("CMY"), Qt::CaseInsensitive);
    if (mode == 0) {
        if (rgb)
            return {Black, Magenta, Cyan, Yellow, White};
        if (cmy)
            return {Black, Red, Green, Blue, White};
        return initialEdgeColours();
    }
    if (mode == 2) {
        if (rgb)
            return {Black, Green, Blue, Red, White};
        return {Black, Red, Green, Blue, White};
    }
    return {};
}

QColor overrideColour(const QString &name, bool *known)
{
    static const std::pair<const char *, quint32> table[] = {
        {"Red", 0xFF0000}, {"Green", 0x00FF00}, {"Blue", 0x0000FF},
        {"Cyan", 0x00FFFF}, {"Magenta", 0xFF00FF}, {"Yellow", 0xFFFF00},
    };
    for (const auto &e : table) {
        if (sameText(name, QLatin1String(e.first))) {
            *known = true;
            return opaque(e.second);
        }
    }
    *known = false;
    return QColor();
}

// One gradient tile, rows i = 0 .. h - 1 blending a into b by t = i / h in
// the program's channels (alpha 0 opaque), each channel truncated. The tile
// is w pixels wide, or a column of one pixel to be stretched when w is 1.
QImage gradientTile(const QColor &a, const QColor &b, int w, int h)
{
    QImage tile(w, h, QImage::Format_ARGB32_Premultiplied);
    const quint32 va = colourToValue(a);
    const quint32 vb = colourToValue(b);
    const auto ch = [](quint32 v, int shift) { return double((v >> shift) & 0xFF); };
    for (int i = 0; i < h; ++i) {
        const double t = double(i) / double(h);
        quint32 out = 0;
        for (int shift : {24, 16, 8, 0}) {
            const double v = ch(va, shift) * (1 - t) + ch(vb, shift) * t;
            out |= (quint32(std::clamp<qint64>(trunc64(v), 0, 255)) << shift);
        }
        const QRgb pixel = qPremultiply(colourFromValue(out).rgba());
        QRgb *line = reinterpret_cast<QRgb *>(tile.scanLine(i));
        std::fill(line, line + w, pixel);
    }
    return tile;
}

// Gradient tiles of one pass: tiles of the same colours and size look alike,
// so each is made once. Tiles up to this many pixels are kept whole and drawn
// as they are; larger ones keep one column and are stretched, so that the
// pass never holds a second picture as large as the grid's.
constexpr qint64 WholeGradientTileLimit = 512 * 512;

// Grids of this many tiles or more measure their tile IDs on several threads.
constexpr qint64 ParallelIdTiles = 65536;

// Pictures from this many pixels on are painted in bands on several threads.
constexpr qint64 BandedPixels = 512 * 512;

struct Pass
{
    const RenderInputs &in;
    PaintContext &g;
    QString background;
    int tileX = 0, tileY = 0;
    double cols = 0, rows = 0;
    int picWidth = 0, picHeight = 0;
    QList<QColor> tileColours;
    QList<QColor> edgeColours;
    Side halfRow = Side::None;
    Side halfCol = Side::None;
    int lastW = 0; // the last tile's width and row height, as the loop leaves them
    int lastH = 0;
    int colourBarHeight = 0;
    QRect logoRect;
    bool compactTwoPart = false;

    Pass(const RenderInputs &inputs, PaintContext &context) : in(inputs), g(context) {}

    bool is(const char *pattern) const { return sameText(background, QLatin1String(pattern)); }

    void sweeps();
    void tileLoop();
    void overlays();
    void label();
    void largeTextLabel(int shorterSide);
    void compactLabel();
    void blankTiles();
};

void Pass::sweeps()
{
    if (is("Full H Colour sweep")) {
        if (logging())
            dlog(QStringLiteral("Full H Colour Sweep ") + Str(picWidth));
        // The line at x = picWidth lies outside the picture.
        for (int x = 0; x < picWidth; ++x) {
            g.setColour(QColor::fromHsvF(double(x) / double(picWidth), 1.0, 1.0));
            g.fillRect(x, 0, 1, picHeight);
        }
    }
    if (is("Full V Colour sweep")) {
        if (logging())
            dlog(QStringLiteral("Full V Colour Sweep ") + Str(picHeight));
        for (int y = 0; y < picHeight; ++y) {
            g.setColour(QColor::fromHsvF(double(y) / double(picHeight), 1.0, 1.0));
            g.fillRect(0, y, picWidth, 1);
        }
    }
}

void Pass::tileLoop()
{
    const GridRow &row = in.row;
    const bool edges = row.check(ColGrid);
    const bool ids = row.check(ColIDs);
    const int edgeMode = in.canvas.gridColour;
    const int idStyle = in.canvas.tileIdStyle;
    const bool prefix = in.canvas.gridNumbers && in.canvasView;
    const QString prefixText = Str(in.rowIndex) + QLatin1Char('.');
    const bool gradient = row.check(ColGrad) && !is("Transparent");
    const bool flag = is("Freedom Flag");
    const bool grayH = is("Grayscale H");
    const bool grayV = is("Grayscale V");
    bool overrideKnown = false;
    const QColor overrideCol = overrideColour(in.bgOveride, &overrideKnown);
    const bool overrideFill = !sameText(in.bgOveride, QStringLiteral("Normal")) && overrideKnown
        && in.selectedRow == in.rowIndex && in.win2Open;
    const int inset = in.defRasterSize + 1;

    if (edges) {
        // Every tile takes the same list, so it is taken once, before the first.
        const QList<QColor> list = edgeColoursForMode(edgeMode, background);
        if (!list.isEmpty())
            edgeColours = list;
    }

    std::map<std::tuple<QRgb, QRgb, int, int>, QImage> gradients;

    // Edges in a colour of their own (modes 0 to 2), drawn without
    // transparency, replace what they cover.
    const bool edgeCovers = edges && PaintContext::shortcuts() && edgeMode >= 0 && edgeMode <= 2
        && g.transparency() == 0;
    const QColor edgeModeOne = is("White") ? Black : White;
    // Tiles no more than two pens wide or high, each taking its opaque edge
    // as one fill of the whole tile (see the loop below), are opaque
    // whatever their fill: a half tile is narrower still.
    bool edgeFillsTiles = edgeCovers && tileX > 0 && tileY > 0;
    if (edgeFillsTiles) {
        const int p = std::min({g.penSize(), tileX, tileY});
        edgeFillsTiles = tileX <= 2 * p || tileY <= 2 * p;
        // Mode 1 draws black or white; the others the list's colours 1 .. size - 2.
        if (edgeMode != 1) {
            edgeFillsTiles = edgeFillsTiles && edgeColours.size() > 2;
            for (qsizetype i = 1; i < edgeColours.size() - 1; ++i)
                edgeFillsTiles = edgeFillsTiles && edgeColours.at(i).isValid() && edgeColours.at(i).rgba64().isOpaque();
        }
    }

    // A tile ID wider than its tile wraps, which moves it down by whole
    // lines, out of small tiles into the rows below, where the tiles drawn
    // after it cover it again. When every fill is opaque, an ID whose every
    // pixel such a later fill covers (or that falls outside the picture)
    // changes nothing and is not drawn. The tiles cover 0 .. areaRight - 1
    // by 0 .. areaBottom - 1.
    const auto side = [](qint64 i, double count, Side half, int tile) {
        return ((half == Side::First && i == 1) || (half == Side::Last && double(i) == count)) ? idiv(tile, 2) : tile;
    };
    qint64 areaRight = 0, areaBottom = 0;
    for (qint64 c = 1; double(c) <= cols; ++c)
        areaRight += side(c, cols, halfCol, tileX);
    for (qint64 r = 1; double(r) <= rows; ++r)
        areaBottom += side(r, rows, halfRow, tileY);
    // Every tile opaque: its fill (no gradient, no transparency, opaque
    // colours) or its edge covers it whole.
    bool opaqueTiles = !gradient && g.transparency() == 0 && (!overrideFill || flag || overrideCol.rgba64().isOpaque());
    for (const QColor &colour : tileColours)
        opaqueTiles = opaqueTiles && colour.isValid() && colour.rgba64().isOpaque();
    opaqueTiles = opaqueTiles || edgeFillsTiles;
    const bool opaqueFills = ids && PaintContext::shortcuts() && opaqueTiles;
    // The IDs of a grid of more tiles than the text cache holds would only
    // push each other out of it.
    if (ids && std::ceil(cols) * std::ceil(rows) > double(LabelCache::instance().capacity()))
        g.setKeepTexts(false);
    const bool wholeWidth = areaRight >= picWidth;   // nothing right of the tiles
    const bool wholeHeight = areaBottom >= picHeight; // nothing below the tiles
    const QString asciiProbe = QStringLiteral("0");  // tile IDs are printable ASCII
    // Whether an ID with its baseline at baseline lies wholly under tiles
    // drawn after the one ending at row rowEnd; inkRight is its right edge
    // (unknown: NaN).
    const auto coveredLater = [&](PaintContext &ctx, double baseline, qint64 rowEnd, double inkRight) {
        int inkTop = 0, inkBottom = 0;
        if (!opaqueFills || !ctx.inkRows(asciiProbe, baseline, &inkTop, &inkBottom))
            return false;
        return inkTop >= rowEnd && (wholeHeight || inkBottom <= areaBottom)
            && (wholeWidth || inkRight <= double(areaRight));
    };
    constexpr double Covered = std::numeric_limits<double>::quiet_NaN();
    // The baseline of the ID of tile (r, c) at (x, y), w x h, measured with
    // ctx in the ID's size, or Covered; text: the ID when measured.
    const auto idBaseline = [&](PaintContext &ctx, qint64 r, qint64 c, qint64 x, qint64 y, int w, int h,
                                QString *text) {
        const double left = double(x + (c == 1 ? inset : 1));
        const double top = double(y + (r == 1 ? inset : 1));
        // An ID takes one line or more: covered on its first line already,
        // it is covered on any, without being measured.
        if (wholeHeight && wholeWidth && coveredLater(ctx, top + ctx.lineStep(), y + h, Covered))
            return Covered;
        *text = tileLabel(idStyle, r, c, cols);
        if (prefix)
            text->prepend(prefixText);
        const double baseline = top + ctx.stringHeight(*text, w);
        const double inkRight = wholeWidth ? 0.0 : left + ctx.stringWidth(*text) + ctx.textSize() / 4 + 2;
        return coveredLater(ctx, baseline, y + h, inkRight) ? Covered : baseline;
    };

    // A grid of very many tiles measures its IDs (most of its time) on
    // several threads, a block of tile rows ahead of drawing them. Each
    // thread measures with a context of its own on a picture of the same
    // resolution, which measures exactly as g does.
    const auto halfSide = [](qint64 i, double count, Side half) {
        return (half == Side::First && i == 1) || (half == Side::Last && double(i) == count);
    };
    const qint64 colCount = ids ? qint64(std::max(0.0, std::floor(cols))) : 0;
    const bool measureAhead = ids && PaintContext::shortcuts() && colCount > 0
        && std::floor(cols) * std::floor(rows) >= double(ParallelIdTiles) && colCount <= MaxPictureSide + 1;
    constexpr qint64 BlockRows = 32;
    std::vector<qint64> colX, rowY;
    std::vector<int> colW;
    std::vector<double> ahead; // BlockRows x colCount baselines
    qint64 aheadFirstRow = -BlockRows; // none measured yet
    if (measureAhead) {
        colX.resize(size_t(colCount));
        colW.resize(size_t(colCount));
        qint64 cx = 0;
        for (qint64 c = 1; c <= colCount; ++c) {
            colX[size_t(c - 1)] = cx;
            colW[size_t(c - 1)] = halfSide(c, cols, halfCol) ? idiv(tileX, 2) : tileX;
            cx += colW[size_t(c - 1)];
        }
        ahead.resize(size_t(BlockRows * colCount));
    }
    const auto measureBlock = [&](qint64 firstRow, qint64 firstY) {
        struct RowJob
        {
            qint64 r, y;
            int h;
        };
        std::vector<RowJob> jobs;
        qint64 ry = firstY;
        for (qint64 r = firstRow; r < firstRow + BlockRows && double(r) <= rows; ++r) {
            const int rh = halfSide(r, rows, halfRow) ? idiv(tileY, 2) : tileY;
            jobs.push_back({r, ry, rh});
            ry += rh;
        }
        const QImage *picture = g.picture();
        forEachOnThreads(jobs.size(), [&](size_t jobIndex) {
            const RowJob &job = jobs[jobIndex];
            QImage probe = PaintContext::newPicture(1, 1);
            probe.setDotsPerMeterX(picture->dotsPerMeterX());
            probe.setDotsPerMeterY(picture->dotsPerMeterY());
            PaintRecording unused;
            PaintContext ctx(&probe, &unused);
            ctx.setKeepTexts(false);
            double *out = ahead.data() + size_t((job.r - firstRow) * colCount);
            QString text;
            for (qint64 c = 1; c <= colCount; ++c) {
                const int cw = colW[size_t(c - 1)];
                ctx.setTextSize(tileIdTextSize(cols, picWidth, cw, job.h));
                out[c - 1] = idBaseline(ctx, job.r, c, colX[size_t(c - 1)], job.y, cw, job.h, &text);
            }
        });
        aheadFirstRow = firstRow;
    };

    // Rows of tiles that look alike. A row whose tiles start from the same
    // fill and edge colours, in the same drawing colour, and are as high as
    // those of a row drawn before, comes out as that row did where nothing
    // under it shows (opaque fills over the picture's whole width, or
    // nothing under any row but what lies under every row) and none of its
    // tile IDs shows: such a row is copied from the first row drawn like it.
    const bool vSweep = is("Full V Colour sweep");
    const bool standAlone = opaqueTiles && wholeWidth;
    const bool rowCopies = PaintContext::shortcuts() && !logging() && (standAlone || !(ids || vSweep));
    // The fewest lines any ID of row r takes wrapped at cw in the current
    // ID font, from the advances of the characters IDs are written in:
    // every ID of n characters (n at least as many as the row's shortest,
    // the first column's: later columns count higher) is wider than the wrap
    // width however kerned, so it breaks between characters; where no two
    // characters fit side by side, each takes a line; otherwise a line of
    // two or more is no wider than the wrap width, which the sum of the
    // advances of the row's narrowest possible ID fills so many times.
    struct IdWidths
    {
        std::array<double, 128> advance;
        double slack = 0, narrowest = 0, widest = 0, digit = 0, letter = 0;
    };
    const bool letterIds = idStyle == IdColumnLetters || idStyle == IdRowLetters;
    const QLatin1String idCharacters(letterIds ? "0123456789,.e+-ABCDEFGHIJKLMNOPQRSTUVWXYZ" : "0123456789,.e+-");
    std::map<std::pair<int, int>, IdWidths> idWidths; // by tile width and height, in their ID size
    const auto widthsFor = [&](int cw, int rh) -> const IdWidths & {
        auto known = idWidths.find({cw, rh});
        if (known != idWidths.end())
            return known->second;
        IdWidths f;
        f.slack = g.characterAdvances(idCharacters, &f.advance);
        const auto least = [&](QLatin1String chars) {
            double m = std::numeric_limits<double>::infinity();
            for (const QChar ch : chars)
                m = std::min(m, f.advance[ch.unicode()]);
            return m;
        };
        f.narrowest = least(idCharacters);
        f.digit = least(QLatin1String("0123456789"));
        f.letter = letterIds ? least(QLatin1String("ABCDEFGHIJKLMNOPQRSTUVWXYZ")) : 0;
        f.widest = 0;
        for (const QChar ch : idCharacters)
            f.widest = std::max(f.widest, f.advance[ch.unicode()]);
        return idWidths.emplace(std::make_pair(cw, rh), f).first->second;
    };
    const auto fewestIdLines = [&](const IdWidths &f, qint64 r, int cw) -> qint64 {
        const auto sum = [&](const QString &text) {
            double s = 0;
            for (const QChar ch : text)
                s += ch.unicode() < 128 ? f.advance[ch.unicode()] : std::numeric_limits<double>::quiet_NaN();
            return s;
        };
        const bool wholeCols = cols == std::floor(cols);
        if (cw <= 0 || (idStyle == IdSequential && !wholeCols))
            return 1;
        const qint64 shortest = tileLabel(idStyle, r, 1, cols).size() + (prefix ? prefixText.size() : 0);
        const double fuzz = 1.0 / 16;
        if (shortest < 2 || !(f.narrowest >= f.slack)
            || !(double(shortest) * (f.narrowest - f.slack) + f.slack > cw + fuzz))
            return 1;
        if (2 * f.narrowest > cw + fuzz)
            return shortest;
        const double fixed = (prefix ? sum(prefixText) : 0) + f.advance[','];
        double narrowestId;
        switch (idStyle) {
        case IdColumnLetters:
            narrowestId = fixed + f.letter + sum(Str(r));
            break;
        case IdRowLetters:
            narrowestId = fixed + f.digit + sum(idLetters(r));
            break;
        case IdSequential:
            narrowestId = (prefix ? sum(prefixText) : 0) + double(tileLabel(idStyle, r, 1, cols).size()) * f.digit;
            break;
        default:
            narrowestId = fixed + f.digit + sum(Str(r));
            break;
        }
        const double lines = std::ceil(narrowestId / std::max(double(cw), f.widest) - 1e-6);
        return std::isfinite(lines) && lines > 1 ? qint64(lines) : 1;
    };
    // Whether no ID of row r (at y, h high) shows: each lies under the
    // tiles after it as idBaseline finds, already at its fewest lines.
    const auto idsHiddenInRow = [&](qint64 r, qint64 y, int h) {
        if (!(opaqueFills && wholeHeight && wholeWidth))
            return false;
        const double size = g.textSize();
        bool hidden = true;
        for (const int cw : {tileX, halfCol == Side::None ? tileX : idiv(tileX, 2)}) {
            g.setTextSize(tileIdTextSize(cols, picWidth, cw, h));
            const qint64 lines = fewestIdLines(widthsFor(cw, h), r, cw);
            const double top = double(y + (r == 1 ? inset : 1));
            hidden = hidden && coveredLater(g, top + double(lines) * g.lineStep(), y + h, Covered);
        }
        g.setTextSize(size);
        return hidden;
    };
    struct DrawnRow
    {
        qint64 y;
        QColor colour; // the drawing colour and text size the row left
        double textSize;
    };
    using RowLook = std::tuple<int, int, int, int, quint64>;
    std::map<RowLook, DrawnRow> drawnRows;

    qint64 x = 0, y = 0;
    int fillIndex = 1, edgeIndex = 1, rowFillIndex = 1, rowEdgeIndex = 1;
    int w = tileX, h = tileY;
    const auto nextRow = [&] {
        if (!grayV) {
            ++rowEdgeIndex;
            ++rowFillIndex;
        }
        if (rowEdgeIndex > edgeColours.size() - 2)
            rowEdgeIndex = 1;
        edgeIndex = rowEdgeIndex;
        if (rowFillIndex > tileColours.size() - 2)
            rowFillIndex = 1;
        fillIndex = rowFillIndex;
        x = 0;
        y += h;
    };
    for (qint64 r = 1; double(r) <= rows; ++r) {
        h = ((halfRow == Side::First && r == 1) || (halfRow == Side::Last && double(r) == rows)) ? idiv(tileY, 2)
                                                                                               : tileY;
        const bool copyable = rowCopies && (!ids || idsHiddenInRow(r, y, h));
        const RowLook look{rowFillIndex, rowEdgeIndex, h, flag && double(r) <= rows / 2 ? 1 : 0,
                           quint64(g.colour().rgba64())};
        if (copyable) {
            const auto drawn = drawnRows.find(look);
            if (drawn != drawnRows.end() && g.copyRows(int(drawn->second.y), int(y), h)) {
                g.setColour(drawn->second.colour);
                g.setTextSize(drawn->second.textSize);
                nextRow();
                continue;
            }
        }
        if (measureAhead && (r < aheadFirstRow || r >= aheadFirstRow + BlockRows))
            measureBlock(r, y);
        for (qint64 c = 1; double(c) <= cols; ++c) {
            w = ((halfCol == Side::First && c == 1) || (halfCol == Side::Last && double(c) == cols))
                ? idiv(tileX, 2)
                : tileX;
            const QColor &tileColour = tileColours.at(fillIndex);

            // A tile no more than two pens wide or high takes its edge as
            // one fill of the whole tile: an opaque edge replaces every
            // pixel of the tile's own fill, which is then not drawn.
            bool fillHidden = false;
            if (edgeCovers && w > 0 && h > 0) {
                const int p = std::min({g.penSize(), w, h});
                const QColor &edge = edgeMode == 1 ? edgeModeOne : edgeColours.at(edgeIndex);
                fillHidden = (w <= 2 * p || h <= 2 * p) && edge.isValid() && edge.rgba64().isOpaque();
            }

            // Fill.
            if (fillHidden) {
                if (!gradient && flag && logging())
                    dlog(QStringLiteral("Flag fill row ") + Str(r));
            } else if (gradient) {
                if (w > 0 && h > 0) {
                    const bool odd = (c % 2) == 1;
                    const QColor a = odd ? in.gradStartCol : tileColour;
                    const QColor b = odd ? tileColour : in.gradStartCol;
                    const bool whole = qint64(w) * h <= WholeGradientTileLimit;
                    const auto key = std::make_tuple(a.rgba(), b.rgba(), whole ? w : 1, h);
                    auto it = gradients.find(key);
                    if (it == gradients.end())
                        it = gradients.emplace(key, gradientTile(a, b, whole ? w : 1, h)).first;
                    if (whole)
                        g.drawPicture(it->second, double(x), double(y));
                    else
                        g.drawPicture(it->second, double(x), double(y), w, h, 0, 0, 1, h);
                }
            } else if (flag) {
                if (logging())
                    dlog(QStringLiteral("Flag fill row ") + Str(r));
                const int index = double(r) <= rows / 2 ? 1 : 2;
                g.setColour(tileColours.at(std::min(index, int(tileColours.size()) - 1)));
                g.fillRect(double(x), double(y), w, h);
            } else if (overrideFill) {
                g.setColour(overrideCol);
                g.fillRect(double(x), double(y), w, h);
            } else {
                g.setColour(tileColour);
                g.fillRect(double(x), double(y), w, h);
            }

            // Edge.
            if (edges) {
                if (edgeMode == 0 || edgeMode == 2)
                    g.setColour(edgeColours.at(edgeIndex));
                else if (edgeMode == 1)
                    g.setColour(is("White") ? Black : White);
                g.drawRect(double(x), double(y), w, h);
            }

            // ID colour and size, for every tile.
            g.setColour(colourToValue(tileColour) == 0x00FFFFFFu ? IdGrey : White);
            g.setTextSize(tileIdTextSize(cols, picWidth, w, h));

            // ID.
            if (ids) {
                QString text;
                double baseline;
                if (measureAhead && c <= colCount) {
                    baseline = ahead[size_t((r - aheadFirstRow) * colCount + (c - 1))];
                    if (!std::isnan(baseline)) {
                        text = tileLabel(idStyle, r, c, cols);
                        if (prefix)
                            text.prepend(prefixText);
                    }
                } else {
                    baseline = idBaseline(g, r, c, x, y, w, h, &text);
                }
                if (!std::isnan(baseline))
                    g.drawText(text, double(x + (c == 1 ? inset : 1)), baseline);
            }

            // Column step.
            x += w;
            if (++edgeIndex > edgeColours.size() - 2)
                edgeIndex = 1;
            if (!grayH)
                ++fillIndex;
            if (fillIndex > tileColours.size() - 2)
                fillIndex = 1;
        }
        if (copyable)
            drawnRows.emplace(look, DrawnRow{y, g.colour(), g.textSize()});
        nextRow();
    }
    lastW = w;
    lastH = h;
    g.setKeepTexts(true);
}

void Pass::overlays()
{
    const GridRow &row = in.row;
    const double pw = picWidth, ph = picHeight;

    if (row.check(ColCross)) {
        g.setColour(Cyan);
        g.drawLine(0, 0, pw, ph);
        g.drawLine(0, ph, pw, 0);
    }

    if (row.check(ColCB)) {
        const double top = ph / 2 - ph / 10;
        if (picWidth < picHeight)
            g.drawPicture(in.colorbars, 10, top, pw - 20, ph / 5, 0, 0, 1920, 330);
        else
            g.drawPicture(in.colorbars, pw / 2 - ph / 2 + 10, top, ph - 20, ph / 5, 0, 0, 1920, 330);
        colourBarHeight = int(ph / 5);
    }

    if (row.check(ColCircle)) {
        const double d = std::min(picHeight, picWidth);
        g.setColour(White);
        g.drawOval(pw / 2 - d / 2, ph / 2 - d / 2, d, d);
    }

    if (row.check(ColCorner)) {
        const qint64 s = trunc64(std::min({ph / 2 - 5, pw / 2 - 5, 2.0 * lastW}));
        if (s > 0) {
            const double sd = double(s);
            g.setColour(Red);
            g.drawOval(0, 0, sd, sd);
            g.setColour(Green);
            g.drawOval(pw - sd, 0, sd, sd);
            g.setColour(Blue);
            g.drawOval(0, ph - sd, sd, sd);
            g.setColour(Yellow);
            g.drawOval(pw - sd, ph - sd, sd, sd);
        }
    }

    if (row.check(ColRaster)) {
        g.setColour(is("White") ? Black : White);
        // Rectangles past the middle of the picture have no size left.
        const int last = std::min(in.defRasterSize, std::max(picWidth, picHeight) / 2);
        for (int i = 0; i <= last; ++i)
            g.drawRect(i, i, pw - 2.0 * i, ph - 2.0 * i);
    }

    // Logo size and place, for every grid with a logo to place.
    const QImage &logo = in.logo;
    if (!logo.isNull() && logo.width() > 0 && logo.height() > 0) {
        const double aspect = double(logo.height()) / double(logo.width());
        int lw = std::min(picWidth, logo.width());
        int lh = truncToInt(aspect * lw);
        const int widthLimit = picHeight < picWidth ? picWidth / 4 : picWidth / 3;
        const int heightLimit = picHeight / 3;
        while ((lh > heightLimit || lw > widthLimit) && lw > 0) {
            --lw;
            lh = truncToInt(aspect * lw);
        }
        int left, top;
        if (in.logoCenter) {
            left = truncToInt(pw / 2 - lw / 2.0);
            top = truncToInt(ph / 2 - lh / 2.0);
        } else {
            left = picWidth - (in.defRasterSize + 3 + lw);
            top = picHeight - lh - (in.defRasterSize + 3);
            if (in.brCursor)
                top = top - truncToInt(g.stringHeight(QStringLiteral("X"), 20)) - 15;
        }
        logoRect = QRect(left, top, lw, lh);
        if (row.check(ColLogo) && lw > 0 && lh > 0) {
            g.setTransparency(in.logoOpacity);
            g.drawPicture(logo, left, top, lw, lh, 0, 0, logo.width(), logo.height(), true);
        }
    }
    g.setTransparency(0);
}

void Pass::label()
{
    const QString &name = in.row.name();
    if (name.isEmpty() || name.startsWith(QLatin1Char('>')))
        return;
    const int shorterSide = std::min(picHeight, picWidth);
    g.setColour(in.canvas.textColour);
    if (in.canvas.largeText && !in.logoCenter)
        largeTextLabel(shorterSide);
    else
        compactLabel();
}

void Pass::largeTextLabel(int shorterSide)
{
    const QColor textColour = in.canvas.textColour;
    const bool shadow = in.canvas.dropShadow;
    QString name = in.row.name();
    const int marker = name.indexOf(QLatin1String("\\n"));
    if (marker >= 0)
        name.replace(marker, 2, QLatin1Char('\r'));

    g.setTextSize(largeTextSize(g, name, std::max(picWidth / 3, shorterSide), shorterSide, picHeight));

    const double x = picWidth / 2.0 - g.stringWidth(name) / 2;
    double y;
    if (colourBarHeight == 0) {
        const qint64 textHeight = trunc64(g.stringHeight(name, picWidth));
        const double lineHeight = g.stringHeight(QStringLiteral("A"), picWidth);
        // A fractional line height can make a one-line name count 0 lines;
        // every name has at least one.
        qint64 lines = lineHeight > 0 ? trunc64(double(textHeight) / lineHeight) : 1;
        if (lines < 1)
            lines = 1;
        const qint64 firstEstimate = trunc64(picHeight / 2.0 + double(textHeight) / 2.0);
        qCDebug(lcRenderLabel) << "no. Lines" << lines << "idheight" << textHeight << "totY" << picHeight
                               << "idY" << firstEstimate;
        y = double(trunc64(double(firstEstimate) - (double(textHeight) / 2.0) * double(lines - 1)
                           - (double(textHeight) / 6.0) / double(lines)));
    } else {
        y = picHeight / 2.0 - colourBarHeight / 2.0 - 3;
    }
    if (shadow) {
        g.setColour(Shadow);
        g.drawText(name, x + 5, y + 5);
    }
    g.setColour(textColour);
    g.drawText(name, x, y);

    const QString base = Str(picWidth) + QLatin1Char('x') + Str(picHeight);
    const QString line = statisticsText(in.row, base, in.types, in.omitWeight, true);
    g.setTextSize(sizeLineTextSize(picWidth));
    g.setBold(false);
    if (shadow) {
        g.setColour(Shadow);
        g.drawText(line, 6, picHeight - 2);
    }
    g.setColour(textColour);
    g.drawText(line, 3, picHeight - 3);
}

void Pass::compactLabel()
{
    const QColor textColour = in.canvas.textColour;
    const bool shadow = in.canvas.dropShadow;
    const QString &name = in.row.name();
    const QString base = name + QStringLiteral("  ") + Str(picWidth) + QLatin1Char('x') + Str(picHeight);
    QString text = statisticsText(in.row, base, in.types, in.omitWeight, false);
    text.replace(QLatin1String("\\n"), QLatin1String(" "));
    g.setTextSize(compactTextSize(picWidth));
    const double width = g.stringWidth(text);
    if (picWidth > width) {
        if (shadow) {
            g.setColour(Shadow);
            g.drawText(text, 6, picHeight - 2);
        }
        g.setColour(textColour);
        g.drawText(text, 5, picHeight - 5);
        return;
    }
    compactTwoPart = true;
    // The name as stored, centred, in the colour in effect (the text colour).
    g.drawText(name, picWidth / 2.0 - g.stringWidth(name) / 2, picHeight / 2.0);
    const QString size = Str(picWidth) + QLatin1Char('x') + Str(picHeight);
    if (shadow) {
        g.setColour(Shadow);
        g.drawText(size, 4, picHeight - 4);
    }
    g.setColour(textColour);
    g.drawText(size, 3, picHeight - 5);
}

void Pass::blankTiles()
{
    struct Hit
    {
        qint64 r, c;
    };
    QList<Hit> hits;
    for (const Tile &t : in.blank) {
        if (t.grid != in.rowIndex || !t.enable)
            continue;
        if (t.row < 1 || double(t.row) > rows || t.col < 1 || double(t.col) > cols)
            continue;
        hits.append({t.row, t.col});
    }
    if (hits.isEmpty())
        return;
    // Tile order (rows, then columns); entries for one tile keep list order.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit &a, const Hit &b) { return a.r != b.r ? a.r < b.r : a.c < b.c; });
    const int halfX = idiv(tileX, 2), halfY = idiv(tileY, 2);
    for (const Hit &hit : hits) {
        const bool halfColumn = (halfCol == Side::First && hit.c == 1) || (halfCol == Side::Last && double(hit.c) == cols);
        const bool halfRowHit = (halfRow == Side::First && hit.r == 1) || (halfRow == Side::Last && double(hit.r) == rows);
        const qint64 w = halfColumn ? halfX : tileX;
        const qint64 h = halfRowHit ? halfY : tileY;
        const qint64 x = (halfCol == Side::First && hit.c > 1) ? halfX + (hit.c - 2) * tileX : (hit.c - 1) * tileX;
        const qint64 y = (halfRow == Side::First && hit.r > 1) ? halfY + (hit.r - 2) * tileY : (hit.r - 1) * tileY;
        if (logging())
            dlog(QStringLiteral("Blank tile @") + Str(hit.r) + QLatin1Char(',') + Str(hit.c));
        g.clearRect(double(x), double(y), double(w), double(h));
        if (logging())
            dlog(Str(x) + QLatin1Char(',') + Str(y) + QLatin1Char(',') + Str(w) + QLatin1Char(',') + Str(h));
    }
}

} // namespace

QString idLetters(qint64 n)
{
    const qint64 index = ((n - 1) % 130 + 130) % 130;
    QString out;
    if (index >= 26)
        out += QLatin1Char(char('A' + (index - 26) / 26));
    out += QLatin1Char(char('A' + index % 26));
    return out;
}

QString tileLabel(int style, qint64 r, qint64 c, double cols)
{
    const QString comma = QStringLiteral(",");
    switch (style) {
    case IdColRow:
        return Str(c) + comma + Str(r);
    case IdColumnLetters:
        return idLetters(c) + comma + Str(r);
    case IdRowLetters:
        return Str(c) + comma + idLetters(r);
    case IdSequential:
        return Str(double(r - 1) * cols + double(c - 1) + 1);
    case IdRowCol:
    default:
        return Str(r) + comma + Str(c);
    }
}

QList<QColor> tileColoursFor(const QString &background, const PaletteTable &palette, const QString &customColour)
{
    QList<QColor> out;
    out.append(DarkGrey);
    if (sameText(background, QStringLiteral("Random"))) {
        QRandomGenerator *rng = QRandomGenerator::global();
        for (int i = 0; i < 14; ++i) {
            const int red = int(rng->generateDouble() * 255);
            const int green = int(rng->generateDouble() * 255);
            const int blue = int(rng->generateDouble() * 255);
            out.append(QColor(red, green, blue));
        }
    } else {
        QString text;
        if (sameText(background, QStringLiteral("Custom Colour"))) {
            text = customColour;
            text.replace(QLatin1Char('#'), QLatin1String("&c"));
            if (logging())
                dlog(text);
        } else {
            text = palette.lookup(background);
            text.replace(QLatin1Char('#'), QLatin1String("&c"));
        }
        out.append(PaletteTable::parseColourList(text));
    }
    out.append(Black);
    return out;
}

QString statisticsText(const GridRow &row, const QString &base, const LedTypeList &types, bool omitWeight,
                       bool fromLargeText)
{
    QString result = base;
    if (!row.check(ColStats))
        return result;
    const QString &rowsText = row.text[ColRows];
    const double cols = Val(row.text[ColCols]);
    const double rows = Val(rowsText);
    for (const ledType &type : types) {
        if (!sameText(type.pn, row.type))
            continue;
        if (logging())
            dlog(QStringLiteral("matched pn ") + type.pn);
        const bool halfRow = rowsText.right(2) == QLatin1String(".5");
        const qint64 whole = halfRow ? trunc64((rows - 0.5) * cols) : trunc64(rows * cols);
        const qint64 halfTiles = halfRow ? trunc64(cols) : 0;
        if (fromLargeText && logging())
            dlog(QStringLiteral("Whole = ") + Str(whole) + QStringLiteral(" Half = ") + Str(halfTiles));
        const qint64 widthMm = trunc64(type.hSize * cols);
        const qint64 heightMm = trunc64(type.vSize * rows);
        const double tiles = rows * cols;
        const double weight = type.weight * tiles;
        // Cut down to hundredths of a kilowatt (tens of watts), counting in
        // watts so that 290 W gives 0.29 and not 0.28.
        const double watts = double(type.pwr) * tiles;
        const double power = std::floor(watts / 10.0 + 1e-7) / 100.0;

        result = base + QLatin1Char(' ') + type.pn + QLatin1Char(' ') + Str(whole) + QStringLiteral(" tiles ");
        if (halfTiles != 0)
            result += Str(halfTiles) + QStringLiteral(" half tiles ");
        result += Str(widthMm) + QStringLiteral("mm x ") + Str(heightMm) + QStringLiteral("mm ");
        if (!omitWeight)
            result += Str(weight) + QStringLiteral("kg ");
        result += Str(power) + QStringLiteral("kW");
    }
    return result;
}

namespace {

// A leading piece of line of about n characters, cut between two printable
// ASCII characters, so that it measures no wider than the line it is cut
// from; empty when the line is no longer or no such cut lies near n.
QString leadingPiece(const QString &line, qsizetype n)
{
    if (line.size() <= n)
        return QString();
    const auto plain = [](QChar ch) { return ch.unicode() >= 0x20 && ch.unicode() < 0x7F; };
    for (qsizetype k = n; k > n / 2; --k) {
        if (plain(line.at(k - 1)) && plain(line.at(k)))
            return line.left(k);
    }
    return QString();
}

} // namespace

double largeTextSize(PaintContext &g, const QString &name, double widthLimit, double wrapWidth, double maxHeight)
{
    // A long name is too big at most sizes: that shows from its number of
    // lines (each takes one line step at least) and from leading pieces of
    // its first and its longest line (no wider than the lines), without
    // measuring the whole name at every size.
    const QStringList lines = PaintContext::splitLines(name);
    qsizetype longest = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).size() > lines.at(longest).size())
            longest = i;
    }
    QStringList pieces; // shortest first
    for (const qsizetype n : {qsizetype(1) << 10, qsizetype(1) << 14, qsizetype(1) << 18}) {
        for (const qsizetype i : {qsizetype(0), longest}) {
            const QString piece = leadingPiece(lines.at(i), n);
            if (!piece.isEmpty() && !pieces.contains(piece))
                pieces.append(piece);
        }
    }
    const auto tooBig = [&] {
        if (g.textSize() > 0) {
            if (double(lines.size()) * g.lineStep() > maxHeight)
                return true;
            for (const QString &piece : pieces) {
                if (g.stringWidth(piece) > widthLimit)
                    return true;
            }
        }
        if (g.stringWidth(name) > widthLimit)
            return true;
        return g.stringHeight(name, wrapWidth) > maxHeight;
    };
    // The largest size of 250, 245, ... 0 at which the name is not too big.
    double size = 250;
    g.setTextSize(size);
    g.setBold(true);
    while (tooBig()) {
        if (size < 1)
            break;
        size -= 5;
        g.setTextSize(size);
    }
    return size;
}

double baseTextSize(int tileX, int tileY)
{
    return float(std::max(std::min(tileY / 5.0, tileX / 5.0), 8.0));
}

double tileIdTextSize(double cols, int picWidth, int w, int h)
{
    // Fewer than three columns: the IDs take the compact label's size.
    if (cols < 3)
        return compactTextSize(picWidth);
    return float(std::max(std::min(h / 5.0, w / 5.0), 8.0));
}

double compactTextSize(int picWidth)
{
    return float(std::max(std::min(picWidth / 12.0, 26.0), 10.0));
}

double sizeLineTextSize(int picWidth)
{
    return float(std::max(std::min(picWidth / 10.0, 26.0), 12.0));
}

qint64 estimatedPaintOps(const RenderInputs &in, double cols, double rows, int picWidth, int picHeight)
{
    const GridRow &row = in.row;
    // Counts written with a half count the half tile as a whole one.
    const auto count = [](double v) { return std::isfinite(v) ? std::clamp(std::ceil(v), 0.0, 1e12) : 0.0; };
    const double perTile = 1 + (row.check(ColGrid) ? 4 : 0) + (row.check(ColIDs) ? 1 : 0);
    double ops = count(cols) * count(rows) * perTile;
    if (sameText(row.background, QLatin1String("Full H Colour sweep")))
        ops += std::max(picWidth, 0);
    if (sameText(row.background, QLatin1String("Full V Colour sweep")))
        ops += std::max(picHeight, 0);
    // Raster outlines, corner ovals, cross, colour bars, logo, circle.
    ops += 4.0 * (std::clamp(in.defRasterSize, 0, std::max(picWidth, picHeight) / 2) + 1) + 16;
    // Name and statistics lines, with their shadows: at most a line per character.
    ops += 2.0 * (row.name().size() + 4);
    ops += double(in.blank.size());
    return qint64(std::min(ops, 9e18));
}

bool paintsInBands(RenderInputs::Painting painting, double picWidth, double picHeight, qint64 estimatedOps)
{
    using Painting = RenderInputs::Painting;
    if (estimatedOps > MaxRecordedOps)
        return false;
    return painting == Painting::Bands
        || (painting == Painting::Auto && picWidth * picHeight >= double(BandedPixels)
            && picHeight >= 2 * PaintRecording::DefaultBandHeight);
}

bool renderTakesLong(const RenderInputs &in)
{
    const QSize size = in.row.pictureSize();
    const double pixels = double(std::max(size.width(), 0)) * double(std::max(size.height(), 0));
    return pixels >= LongWorkPixels
        || estimatedPaintOps(in, in.row.cols(), in.row.rows(), size.width(), size.height()) > 4 * MaxRecordedOps;
}

int scaledSide(int side, double mScale)
{
    const double factor = mScale / 100.0;
    return truncToInt(side * factor);
}

namespace {

// A pass run, its picture painted unless it is to be painted in bands from
// its recording.
struct PassOutput
{
    RenderResult result;
    PaintRecording recording;
    bool banded = false;
    int bandHeight = 0;
    bool clearFirst = true; // the picture's memory is not known to be clear
};

// The memory of the operations of a pass painted on this thread is kept for
// the next pass here (memory let go goes back to the system, which makes it
// slow to write again), up to some thousand operations.
constexpr size_t KeptOps = 16384;
thread_local std::vector<PaintOp> g_keptOps;

std::vector<PaintOp> keptOps()
{
    std::vector<PaintOp> ops;
    ops.swap(g_keptOps);
    return ops;
}

void keepOps(std::vector<PaintOp> &ops)
{
    ops.clear();
    if (ops.capacity() <= KeptOps)
        g_keptOps.swap(ops);
}

void runPass(const RenderInputs &in, PassOutput &out)
{
    // The margins' size is held to its preference range: a larger one would
    // push the label and logo offsets past the int range.
    if (!kRasterSizeRange.contains(in.defRasterSize)) {
        RenderInputs held = in;
        held.defRasterSize = kRasterSizeRange.clamp(in.defRasterSize);
        runPass(held, out);
        return;
    }
    RenderResult &result = out.result;
    const GridRow &row = in.row;

    const int tileX = row.tileW();
    const int tileY = row.tileH();
    if (tileX == 0 || tileY == 0) {
        if (logging())
            dlog(QStringLiteral("Build no Grid"));
        result.outcome = RenderResult::Outcome::NoGrid;
        return;
    }

    const QSize pictureSize = row.pictureSize();
    const double picWidthF = pictureSize.width();
    const double picHeightF = pictureSize.height();
    if (!PaintContext::sizeFits(picWidthF, picHeightF)) {
        if (logging())
            dlog(QStringLiteral("Width/Height needs to be in the range 1-32767"));
        result.outcome = RenderResult::Outcome::BadSize;
        return;
    }
    // Large pictures are recorded here, the pass itself (its measuring and
    // its log lines) running on this thread, and painted in bands on several
    // threads by the caller.
    const qint64 estimatedOps = estimatedPaintOps(in, row.cols(), row.rows(), int(picWidthF), int(picHeightF));
    const bool banded = paintsInBands(in.painting, picWidthF, picHeightF, estimatedOps);
    bool transparent = false;
    QImage picture = PaintContext::newPicture(picWidthF, picHeightF, !banded, &transparent);
    if (picture.isNull()) {
        const QString line = QStringLiteral("Out of memory for a picture of ") + Str(picWidthF) + QLatin1Char('x')
            + Str(picHeightF);
        if (logging())
            dlog(line);
        qWarning("%s", qPrintable(line));
        result.outcome = RenderResult::Outcome::OutOfMemory;
        return;
    }
    if (logging())
        dlog(QStringLiteral("PicX ") + Str(picture.width()) + QStringLiteral(" PicY ") + Str(picture.height())
             + QStringLiteral(" ScaleFactor ") + Str(in.scaleFactor));

    PaintRecording &recording = out.recording;
    if (banded) {
        recording.ops = keptOps(); // the memory of an earlier pass's operations, if any
        recording.ops.reserve(size_t(estimatedOps));
    }
    {
        PaintContext g(&picture, banded ? &recording : nullptr);
        g.setPenSize(1);
        g.setTextSize(baseTextSize(tileX, tileY));

        Pass pass(in, g);
        pass.background = row.background;
        pass.tileX = tileX;
        pass.tileY = tileY;
        pass.picWidth = picture.width();
        pass.picHeight = picture.height();
        pass.edgeColours = initialEdgeColours();
        pass.tileColours = tileColoursFor(row.background, in.palette ? *in.palette : PaletteTable::standard(),
                                          in.customColour);

        // Half tiles: a count written with a half counts its half tile as a whole one.
        if (row.halfRow())
            pass.halfRow = in.halfTilePos ? Side::Last : Side::First;
        if (row.halfCol())
            pass.halfCol = in.halfTileCol ? Side::Last : Side::First;
        pass.cols = row.laidOutCols();
        pass.rows = row.laidOutRows();

        pass.sweeps();
        pass.tileLoop();
        pass.overlays();
        pass.label();
        pass.blankTiles();

        result.tileColours = pass.tileColours;
        result.colourBarHeight = pass.colourBarHeight;
        result.logoRect = pass.logoRect;
        result.compactTwoPart = pass.compactTwoPart;
    }
    result.picture = picture;
    result.outcome = RenderResult::Outcome::Rendered;
    out.banded = banded;
    out.bandHeight = in.bandHeight;
    out.clearFirst = !transparent;
}

} // namespace

RenderResult renderGrid(const RenderInputs &in)
{
    PassOutput out;
    runPass(in, out);
    if (out.banded) {
        // Each band clears its own rows before painting them, unless the
        // memory is new and so clear already.
        out.recording.paint(&out.result.picture, out.bandHeight, out.clearFirst);
        keepOps(out.recording.ops);
    }
    return std::move(out.result);
}

QList<RenderResult> renderGrids(const QList<RenderInputs> &inputs)
{
    // The passes at once (this thread running some), then the bands of
    // every recorded picture as one list of work, so that no thread idles
    // while another grid still has bands to paint.
    std::vector<PassOutput> outs(size_t(inputs.size()));
    forEachOnThreads(outs.size(), [&](size_t i) { runPass(inputs[qsizetype(i)], outs[i]); });
    std::vector<PaintRecording::Bands> bands;
    std::vector<std::pair<size_t, int>> jobs; // (bands entry, band)
    for (PassOutput &out : outs) {
        if (!out.banded)
            continue;
        bands.push_back(out.recording.bands(&out.result.picture, out.bandHeight, out.clearFirst));
        for (int b = 0; b < bands.back().count(); ++b)
            jobs.emplace_back(bands.size() - 1, b);
    }
    forEachOnThreads(jobs.size(), [&](size_t j) { bands[jobs[j].first].paint(jobs[j].second); });
    bands.clear();
    QList<RenderResult> results;
    results.reserve(inputs.size());
    for (PassOutput &out : outs)
        results.append(std::move(out.result));
    return results;
}

size_t qHash(const RenderInputs &in, size_t seed)
{
    const auto colour = [](const QColor &c) { return quint64(c.rgba64()); };
    const GridRow &row = in.row;
    for (const QString &t : row.text)
        seed = qHashMulti(seed, t);
    seed = qHashMulti(seed, row.background, row.type, in.rowIndex);
    for (bool on : row.checks)
        seed = qHashMulti(seed, on);
    for (const Tile &t : in.blank) {
        if (t.grid == in.rowIndex)
            seed = qHashMulti(seed, t.col, t.row, t.enable);
    }
    const CanvasSettings &c = in.canvas;
    seed = qHashMulti(seed, colour(c.textColour), c.gridColour, c.tileIdStyle, c.largeText, c.dropShadow,
                      c.gridNumbers);
    seed = qHashMulti(seed, quintptr(in.palette));
    for (const ledType &t : in.types)
        seed = qHashMulti(seed, t.mfr, t.pn, t.xSize, t.ySize, t.NITS, t.pwr, t.hSize, t.vSize, t.weight);
    seed = qHashMulti(seed, in.customColour, in.halfTilePos, in.halfTileCol, in.brCursor, in.omitWeight,
                      in.defRasterSize);
    seed = qHashMulti(seed, in.logo.cacheKey(), in.logoOpacity, in.logoCenter);
    seed = qHashMulti(seed, in.canvasView, in.selectedRow, in.win2Open, in.bgOveride, colour(in.gradStartCol),
                      in.colorbars.cacheKey());
    return seed;
}

} // namespace tessaly
