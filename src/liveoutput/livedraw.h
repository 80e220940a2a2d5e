#pragma once
// The live output's drawing: one frame is the canvas picture scaled to the
// output's drawing area with up to two moving bars on top, a vertical bar
// that travels right and a horizontal bar that travels down, inside the
// whole area or the selected grid's rectangle.
//
// The pure steps (the tick's rules for the bars' area and restarts, and the
// drawing of one frame) are free functions; LiveWorker runs them on its own
// std::thread. The window and the worker share only two things, each behind
// one std::mutex: an immutable LiveInputs value (window to worker) and a
// one-frame mailbox (worker to window). Everything is in device pixels of
// the output (the frame's own pixels).

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tessaly {

// The numbers of the selected grid row, each read with Val.
struct LiveGridCells
{
    double tileX = 0;
    double tileY = 0;
    double cols = 0;
    double rows = 0;
    double offsetX = 0;
    double offsetY = 0;
};

// What the tick's rules read.
struct TickRuleInputs
{
    std::optional<LiveGridCells> selected; // none: no row selected
    int selectedRow = -1;                  // its index, for prevGrid
    QSize window;                          // the window's size, frame pixels
    QSize frame;                           // the drawing area, frame pixels
    int size = 1;                          // bar thickness
    int prevGrid = -1;
};

struct TickRuleResult
{
    QRect area;          // OffX, OffY, widthA, heightA
    bool resetX = false; // xPos goes back to 0
    bool resetY = false; // yPos goes back to 0
    bool wholeRefresh = true;
    int prevGrid = -1;
};

// The tick's rules for the bars: the area they move in, whether each bar
// starts again, and what to repaint. xPos and yPos are the bars' offsets.
TickRuleResult applyTickRules(const TickRuleInputs &in, std::int64_t xPos, std::int64_t yPos);

// Everything a frame is drawn from, handed over whole by the window.
struct LiveInputs
{
    QImage canvas;                 // the composed canvas (a value; never drawn into)
    QSize frameSize;               // drawing area in device pixels
    qreal ratio = 1.0;             // device pixels per window unit
    int size = 1;                  // bar thickness
    int speed = 1;                 // pixels the bars advance per frame
    bool hscroll = false;          // the vertical bar that moves right
    bool vscroll = false;          // the horizontal bar that moves down
    QColor hcolour = QColor(0xFF, 0, 0);
    QColor vcolour = QColor(0, 0xFF, 0);
    TickRuleInputs limits;         // for the worker's own run of the tick's rules
    bool paused = false;           // both bars off: bars stand still
};

// The two bar positions.
struct LivePositions
{
    std::int64_t xPos = 0;
    std::int64_t yPos = 0;
};

// A frame and what it holds, so that the next frame drawn into the same
// picture need only redo the bars.
struct LiveFrame
{
    QImage image;
    qint64 canvasKey = 0; // cacheKey of the scaled canvas under the bars
    QSize size;
    QRect bars[2];        // rectangles drawn over the canvas (may be empty)
    bool valid() const { return !image.isNull(); }
};

// The sides a frame may have.
constexpr int MaxLiveSide = 32767;
bool liveSizeDrawable(const QSize &size);

// The canvas scaled to a frame size, kept while canvas and size stay.
class ScaledCanvas
{
public:
    // The canvas at `size`, premultiplied ARGB; null for a null canvas.
    const QImage &at(const QImage &canvas, const QSize &size);

private:
    qint64 m_sourceKey = 0;
    QSize m_size;
    QImage m_scaled;
};

// The bar rectangles for these inputs and positions, cut to the frame; [0]
// is the vertical bar (moves right), [1] the horizontal bar (moves down).
void liveBarRects(const LiveInputs &in, const LivePositions &pos, QRect out[2]);

// One step of the drawing loop: advance both positions by speed, then make
// `frame` the scaled canvas with the bars on top (the horizontal bar over
// the vertical one). `frame` is made anew when its size differs; when it
// already holds this canvas only the old and new bar strips are redrawn.
// Draws nothing and answers false when the frame size is not drawable.
bool drawLiveFrame(LiveFrame &frame, const LiveInputs &in, LivePositions &pos, ScaledCanvas &scaled,
                   bool advance = true);

// The drawing worker: one std::thread, started by the constructor, stopped
// and joined by stop() and the destructor, and by the process's exit() for
// a worker still running then (Qt ends the program with exit() when its
// display goes away, windows open).
class LiveWorker
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Period{20};

    explicit LiveWorker(LiveInputs initial);
    ~LiveWorker();
    LiveWorker(const LiveWorker &) = delete;
    LiveWorker &operator=(const LiveWorker &) = delete;

    // Hands over new inputs; the next frame uses them.
    void setInputs(LiveInputs inputs);
    // Takes the newest frame when one arrived since the last call and gives
    // `shown`'s old picture back for reuse. Answers whether one arrived.
    bool takeFrame(LiveFrame &shown);
    // Ends the loop after the current frame and joins the thread.
    void stop();
    bool running() const { return m_thread.joinable(); }

    LivePositions positions() const;
    // Frames drawn, frames that started more than one period late, and the
    // worst start delay.
    struct Stats
    {
        std::uint64_t frames = 0;
        std::uint64_t late = 0;
        std::chrono::nanoseconds worstDelay{0};
    };
    Stats stats() const;
    void resetStats();

private:
    void run();

    mutable std::mutex m_inputsMutex;
    LiveInputs m_inputs;
    bool m_stop = false;
    std::condition_variable m_wake;

    mutable std::mutex m_mailboxMutex;
    LiveFrame m_mailbox;           // newest frame, not yet taken
    bool m_hasNew = false;
    std::vector<LiveFrame> m_spare; // pictures given back by the window

    std::atomic<std::int64_t> m_x{0};
    std::atomic<std::int64_t> m_y{0};
    std::atomic<std::uint64_t> m_frames{0};
    std::atomic<std::uint64_t> m_late{0};
    std::atomic<std::int64_t> m_worstNs{0};

    std::thread m_thread;
};

} // namespace tessaly
