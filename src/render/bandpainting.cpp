// Painting a recording in bands: each band's own list of operations, its
// clearing and painting, and the thread helper the bands run on.
#include "render/bandpainting.h"

#include <QPainter>
#include <QRunnable>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace tessaly {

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

} // namespace tessaly
