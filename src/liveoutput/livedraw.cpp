#include "liveoutput/livedraw.h"

#include "core/platform.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace tessaly {

namespace {

// Every worker whose thread may be running. The process stops and joins them
// all on its way out, however it ends: Qt itself calls exit() when the
// display connection breaks, with windows (and their workers) still open,
// and a thread that draws on while static objects are destroyed faults.
struct RunningWorkers
{
    std::mutex mutex;
    // Each worker with the thread that made it.
    std::vector<std::pair<LiveWorker *, std::thread::id>> workers;
};

RunningWorkers &runningWorkers()
{
    // Never destroyed: the stop at exit may come after static destructors.
    static RunningWorkers *running = new RunningWorkers;
    return *running;
}

// Stops the workers made by thread maker, or every worker when maker is
// no thread.
void stopWorkersOf(std::thread::id maker)
{
    RunningWorkers &running = runningWorkers();
    // Held while stopping, so that no worker is destroyed meanwhile.
    std::lock_guard<std::mutex> lock(running.mutex);
    for (const auto &[worker, made] : running.workers) {
        if (maker == std::thread::id() || made == maker)
            worker->stop();
    }
}

void stopRunningWorkers()
{
    stopWorkersOf(std::thread::id());
}

// exit() destroys the calling thread's thread_local objects before any
// object of static storage and before the atexit functions: a guard of the
// thread that makes the workers (the main thread) stops them first. The
// atexit function covers an exit() called from another thread. A thread
// that ends otherwise stops only the workers it made.
struct StopWorkersAtExit
{
    StopWorkersAtExit()
    {
        static const bool registered = std::atexit(stopRunningWorkers) == 0;
        Q_UNUSED(registered);
    }
    ~StopWorkersAtExit() { stopWorkersOf(std::this_thread::get_id()); }
};

void registerWorker(LiveWorker *worker)
{
    thread_local StopWorkersAtExit guard;
    RunningWorkers &running = runningWorkers();
    std::lock_guard<std::mutex> lock(running.mutex);
    running.workers.emplace_back(worker, std::this_thread::get_id());
}

void unregisterWorker(LiveWorker *worker)
{
    RunningWorkers &running = runningWorkers();
    std::lock_guard<std::mutex> lock(running.mutex);
    std::erase_if(running.workers, [worker](const auto &entry) { return entry.first == worker; });
}

} // namespace

TickRuleResult applyTickRules(const TickRuleInputs &in, std::int64_t xPos, std::int64_t yPos)
{
    TickRuleResult r;
    r.prevGrid = in.prevGrid;
    if (!in.selected) {
        r.area = QRect(0, 0, in.frame.width(), in.frame.height());
        r.resetX = in.window.width() <= xPos;
        r.resetY = in.window.height() <= yPos;
        r.wholeRefresh = true;
        return r;
    }
    const LiveGridCells &c = *in.selected;
    // The limit is the product before truncation: a half tile counts half.
    const double limitX = c.cols * c.tileX;
    const double limitY = c.rows * c.tileY;
    r.area = QRect(truncToInt(c.offsetX), truncToInt(c.offsetY), truncToInt(limitX), truncToInt(limitY));
    const std::int64_t twice = 2 * std::int64_t(in.size);
    r.resetX = double(xPos + twice) >= limitX || xPos >= in.frame.width();
    r.resetY = double(yPos + twice) >= limitY || yPos >= in.frame.height();
    if (in.selectedRow == in.prevGrid) {
        r.wholeRefresh = false;
    } else {
        r.prevGrid = in.selectedRow;
        r.wholeRefresh = true;
    }
    return r;
}

bool liveSizeDrawable(const QSize &size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= MaxLiveSide && size.height() <= MaxLiveSide;
}

const QImage &ScaledCanvas::at(const QImage &canvas, const QSize &size)
{
    if (canvas.isNull()) {
        m_scaled = QImage();
        m_sourceKey = 0;
        return m_scaled;
    }
    if (canvas.cacheKey() == m_sourceKey && size == m_size && !m_scaled.isNull())
        return m_scaled;
    // A canvas of the frame's size is used as it is (shared, only read).
    QImage s = canvas.size() == size ? canvas : canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (s.format() != QImage::Format_ARGB32_Premultiplied)
        s = s.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_scaled = s;
    m_sourceKey = canvas.cacheKey();
    m_size = size;
    return m_scaled;
}

namespace {

// x, y, w, h in 64 bits cut to the frame.
QRect cutToFrame(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, const QSize &frame)
{
    if (w <= 0 || h <= 0)
        return QRect();
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(x + w, frame.width());
    const std::int64_t bottom = std::min<std::int64_t>(y + h, frame.height());
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// Puts the scaled canvas's pixels (transparent where there is none) back
// into rect of the frame.
void restore(QImage &frame, const QImage &scaled, const QRect &rect)
{
    const QRect r = rect & frame.rect();
    if (r.isEmpty())
        return;
    const qsizetype bytes = qsizetype(r.width()) * 4;
    uchar *dst = frame.bits();
    const qsizetype dstStride = frame.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uchar *d = dst + y * dstStride + qsizetype(r.left()) * 4;
        if (scaled.isNull())
            std::memset(d, 0, size_t(bytes));
        else
            std::memcpy(d, scaled.constScanLine(y) + qsizetype(r.left()) * 4, size_t(bytes));
    }
}

} // namespace

void liveBarRects(const LiveInputs &in, const LivePositions &pos, QRect out[2])
{
    TickRuleInputs limits = in.limits;
    limits.frame = in.frameSize;
    const QRect area = applyTickRules(limits, 0, 0).area;
    const std::int64_t s = in.size;
    out[0] = in.hscroll ? cutToFrame(std::int64_t(area.x()) + pos.xPos + s, area.y(), s, area.height(), in.frameSize)
                        : QRect();
    out[1] = in.vscroll ? cutToFrame(area.x(), std::int64_t(area.y()) + pos.yPos + s, area.width(), s, in.frameSize)
                        : QRect();
}

bool drawLiveFrame(LiveFrame &frame, const LiveInputs &in, LivePositions &pos, ScaledCanvas &scaled, bool advance)
{
    if (advance) {
        pos.xPos += in.speed;
        pos.yPos += in.speed;
    }
    if (!liveSizeDrawable(in.frameSize))
        return false;
    const QImage &canvas = scaled.at(in.canvas, in.frameSize);
    const qint64 key = canvas.isNull() ? 0 : canvas.cacheKey();
    QRect bars[2];
    liveBarRects(in, pos, bars);

    const bool fresh = frame.image.size() != in.frameSize;
    if (fresh)
        frame.image = QImage(in.frameSize, QImage::Format_ARGB32_Premultiplied);
    frame.image.setDevicePixelRatio(1.0);
    if (fresh || frame.canvasKey != key || frame.size != in.frameSize) {
        restore(frame.image, canvas, frame.image.rect());
    } else {
        // Same canvas under the bars: only the old bars' strips change back.
        for (const QRect &old : frame.bars)
            restore(frame.image, canvas, old);
    }
    if (!bars[0].isEmpty() || !bars[1].isEmpty()) {
        QPainter p(&frame.image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        if (!bars[0].isEmpty())
            p.fillRect(bars[0], in.hcolour);
        if (!bars[1].isEmpty())
            p.fillRect(bars[1], in.vcolour); // on top where they cross
    }
    frame.bars[0] = bars[0];
    frame.bars[1] = bars[1];
    frame.canvasKey = key;
    frame.size = in.frameSize;
    frame.image.setDevicePixelRatio(in.ratio > 0 ? in.ratio : 1.0);
    return true;
}

// ---- The worker ------------------------------------------------------------

LiveWorker::LiveWorker(LiveInputs initial)
    : m_inputs(std::move(initial))
{
    registerWorker(this);
    m_thread = std::thread([this] { run(); });
}

LiveWorker::~LiveWorker()
{
    unregisterWorker(this);
    stop();
}

void LiveWorker::setInputs(LiveInputs inputs)
{
    {
        std::lock_guard<std::mutex> lock(m_inputsMutex);
        std::swap(m_inputs, inputs);
    }
    // The old inputs (and their canvas reference) go here, outside the lock.
}

bool LiveWorker::takeFrame(LiveFrame &shown)
{
    LiveFrame old;
    {
        std::lock_guard<std::mutex> lock(m_mailboxMutex);
        if (!m_hasNew)
            return false;
        old = std::move(shown);
        shown = std::move(m_mailbox);
        m_mailbox = LiveFrame();
        m_hasNew = false;
        if (old.valid() && m_spare.size() < 2) {
            m_spare.push_back(std::move(old));
            old = LiveFrame();
        }
    }
    return true;
}

void LiveWorker::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_inputsMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

LivePositions LiveWorker::positions() const
{
    return LivePositions{m_x.load(), m_y.load()};
}

LiveWorker::Stats LiveWorker::stats() const
{
    Stats s;
    s.frames = m_frames.load();
    s.late = m_late.load();
    s.worstDelay = std::chrono::nanoseconds(m_worstNs.load());
    return s;
}

void LiveWorker::resetStats()
{
    m_frames = 0;
    m_late = 0;
    m_worstNs = 0;
}

void LiveWorker::run()
{
    ScaledCanvas scaled;
    LivePositions pos;
    std::uint64_t count = 0;
    // What the last posted frame was drawn from, for paused frames.
    qint64 drawnCanvas = -1;
    QSize drawnSize;
    qreal drawnRatio = 0;
    bool drawnWithBars = true;

    Clock::time_point next = Clock::now();
    for (;;) {
        LiveInputs in;
        {
            std::unique_lock<std::mutex> lock(m_inputsMutex);
            if (count > 0) {
                next += Period;
                m_wake.wait_until(lock, next, [this] { return m_stop; });
            }
            if (m_stop)
                break;
            in = m_inputs;
        }
        const Clock::time_point started = Clock::now();
        const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(started - next);
        if (delay > Period) {
            ++m_late;
            next = started; // no burst of frames to catch up
        }
        if (delay.count() > m_worstNs.load())
            m_worstNs = delay.count();
        ++count;

        // Every second frame (one tick of the window's timer) the bars that
        // reached the end of their area start again.
        if (count % 2 == 0) {
            TickRuleInputs limits = in.limits;
            limits.size = in.size;
            limits.frame = in.frameSize;
            const TickRuleResult r = applyTickRules(limits, pos.xPos, pos.yPos);
            if (r.resetX)
                pos.xPos = 0;
            if (r.resetY)
                pos.yPos = 0;
        }

        if (in.paused) {
            // Bars off: a frame only when what is under them changed.
            in.hscroll = in.vscroll = false;
            if (in.canvas.cacheKey() == drawnCanvas && in.frameSize == drawnSize && in.ratio == drawnRatio
                && !drawnWithBars)
                continue;
        }

        if (!liveSizeDrawable(in.frameSize)) {
            // Minimised or too large: nothing drawn, the last frame stays.
            if (!in.paused) {
                pos.xPos += in.speed;
                pos.yPos += in.speed;
            }
            m_x = pos.xPos;
            m_y = pos.yPos;
            continue;
        }
        LiveFrame work;
        {
            std::lock_guard<std::mutex> lock(m_mailboxMutex);
            if (m_hasNew) {
                work = std::move(m_mailbox); // never shown: draw over it
                m_mailbox = LiveFrame();
                m_hasNew = false;
            } else if (!m_spare.empty()) {
                work = std::move(m_spare.back());
                m_spare.pop_back();
            }
        }
        const bool drawn = drawLiveFrame(work, in, pos, scaled, !in.paused);
        m_x = pos.xPos;
        m_y = pos.yPos;
        if (drawn) { // always, the size being drawable
            drawnCanvas = in.canvas.cacheKey();
            drawnSize = in.frameSize;
            drawnRatio = in.ratio;
            drawnWithBars = in.hscroll || in.vscroll;
            ++m_frames;
            std::lock_guard<std::mutex> lock(m_mailboxMutex);
            m_mailbox = std::move(work);
            m_hasNew = true;
        }
    }
}

} // namespace tessaly
