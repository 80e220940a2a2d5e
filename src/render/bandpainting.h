#pragma once
// Painting a recording in bands: what a PaintContext recorded is painted
// later in horizontal bands, each band on its own thread. The measuring,
// which needs the fonts of one thread, was done once while recording, and
// every band paints the same operations clipped to its rows, so the picture
// comes out the same as when painted at once. The thread helper the bands
// run on serves the program's other work in bands too.

#include "render/paintcontext.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

namespace tessaly {

// Runs work(0) .. work(count - 1), each once, on the calling thread and
// helpers of the shared pool (QThreadPool::globalInstance()). A helper the
// pool has not started when the calling thread has run out of work is taken
// back, so a caller that is itself a pool thread never waits for a thread of
// its own pool.
void forEachOnThreads(size_t count, const std::function<void(size_t)> &work);

// Rows per band for drawing an area of `pixels` device pixels over `rows`
// rows in bands at once: all the rows for a small area, otherwise a few
// bands for each thread, so that uneven bands even out.
int bandRowsFor(qint64 pixels, int rows);

// Runs work(band) for the bands of span's rows, bandHeight rows each (the
// last one may have fewer), with forEachOnThreads.
void forEachBand(const QRect &span, int bandHeight, const std::function<void(const QRect &band)> &work);

// Operations recorded by a PaintContext, painted into the picture later.
class PaintRecording
{
public:
    // Paints every operation into picture (the recorded one or a picture of
    // the same size and format), the rows in bands of bandHeight painted in
    // parallel. Bands of 128 rows give each thread several bands of a 4K
    // picture (whose work is uneven) while few tile labels fall in two bands
    // and are laid out twice; measured against 32 to 300 rows.
    // clearFirst: each band clears its rows to full transparency first (for
    // a picture allocated without clearing).
    static constexpr int DefaultBandHeight = 128;
    void paint(QImage *picture, int bandHeight = DefaultBandHeight, bool clearFirst = false) const;

    // The same painting as bands to be painted one by one, on any threads
    // and in any order, each once (paint() paints them all), so that the
    // bands of several pictures can share the threads. Valid while the
    // recording and the picture are; the picture is not to be touched
    // otherwise meanwhile.
    class Bands
    {
    public:
        Bands();
        Bands(Bands &&) noexcept;
        Bands &operator=(Bands &&) noexcept;
        ~Bands();
        int count() const;
        void paint(int band) const;

    private:
        friend class PaintRecording;
        struct Plan;
        std::unique_ptr<Plan> m_plan;
    };
    Bands bands(QImage *picture, int bandHeight = DefaultBandHeight, bool clearFirst = false) const;

    std::vector<PaintOp> ops;
};

} // namespace tessaly
