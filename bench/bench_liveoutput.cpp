// Live output benchmark at 3840 x 2160, both bars on, 1 pixel thick, speed 1:
//   (a) one worker frame (drawLiveFrame into the kept frame), over an opaque
//       canvas and over one with transparent parts, and a frame made anew;
//   (b) one tick of the window on the main thread: hand-over, mailbox and the
//       paint of the window, with and without a selected grid;
//   tick cost = (b) + 2 x (a), medians;
//   (c) while the main thread repeats BuildGrid of a 3840 x 2160 grid with
//       every overlay for 2 s: worker frames that started over 20 ms late,
//       and the worst start delay.
// Run by hand: ./build/bench/bench_liveoutput (it sets up its own offscreen
// screen of 3840 x 2160).
#include "core/datafolder.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "liveoutput/livedraw.h"
#include "liveoutput/window2.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tessaly;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const QSize K4(3840, 2160);

QImage testCanvas(bool holes)
{
    QImage img(K4, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(20, 40, 120));
    if (holes) {
        for (int y = 0; y < K4.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            for (int x = 0; x < K4.width(); ++x) {
                if ((x / 240 + y / 240) % 2 == 0)
                    line[x] = 0;
            }
        }
    }
    return img;
}

double workerFrameMs(bool holes, bool fresh)
{
    LiveInputs in;
    in.canvas = testCanvas(holes);
    in.frameSize = K4;
    in.limits.frame = in.limits.window = K4;
    in.hscroll = in.vscroll = true;
    LivePositions pos;
    LiveFrame frame;
    ScaledCanvas scaled;
    drawLiveFrame(frame, in, pos, scaled);
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        LiveFrame other;
        QElapsedTimer t;
        t.start();
        drawLiveFrame(fresh ? other : frame, in, pos, scaled);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write("{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"wall\", \"x\": 0, \"y\": 0, "
                "\"width\": 3840, \"height\": 2160, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}");
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    TessalyApp app(argc, argv);
    setDataFolderOverride(dir.path());
    Services::setDarkModeOverride(false);
    Services::setAltKeyOverride(false);

    const double aOpaque = workerFrameMs(false, false);
    const double aHoles = workerFrameMs(true, false);
    const double aFresh = workerFrameMs(false, true);
    std::printf("(a) worker frame, opaque canvas:          %7.2f ms\n", aOpaque);
    std::printf("(a) worker frame, canvas with holes:      %7.2f ms\n", aHoles);
    std::printf("    (a frame made anew, for comparison:   %7.2f ms)\n", aFresh);

    Window1 *w = Window1::instance();
    w->show();
    GridDocument *d = w->document();
    // One grid covering the wall: 32 x 18 tiles of 120, every overlay on.
    d->setCellText(0, ColTileX, QStringLiteral("120"));
    d->setCellText(0, ColTileY, QStringLiteral("120"));
    d->setCellText(0, ColCols, QStringLiteral("32"));
    d->setCellText(0, ColRows, QStringLiteral("18"));
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        d->setCheck(0, c, true);
    w->BuildGrid(0);
    w->Hscroll->setChecked(true);
    w->Vscroll->setChecked(true);
    Window2 *o = Window2::instance();
    Window2::fullScreenOutput();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents();
    o->DrawTimer->stop();
    std::printf("    window %dx%d, frame %dx%d, canvas %dx%d\n", o->width(), o->height(), o->frameSize().width(),
                o->frameSize().height(), w->OutCanvas.width(), w->OutCanvas.height());

    const auto tickMs = [&](bool selected) {
        if (selected)
            w->GridsList->selectRow(0);
        else
            w->GridsList->clearSelection();
        std::vector<double> times;
        for (int i = 0; i < 60; ++i) {
            QThread::msleep(40);
            QElapsedTimer t;
            t.start();
            o->DrawTimer_Action();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            times.push_back(t.nsecsElapsed() / 1e6);
        }
        return median(times);
    };
    const double bWhole = tickMs(false);
    const double bGrid = tickMs(true);
    std::printf("(b) main-thread tick, no selection:       %7.2f ms\n", bWhole);
    std::printf("(b) main-thread tick, grid selected:      %7.2f ms\n", bGrid);
    std::printf("tick cost (b) + 2 x (a), worst of the above: %.2f ms (goal <= 10 ms)\n",
                std::max(bWhole, bGrid) + 2 * std::max(aOpaque, aHoles));

    // (c) the worker's clock while the main thread renders.
    o->DrawTimer->start();
    QElapsedTimer busy;
    int renders = 0;
    o->resetWorkerStats();
    busy.start();
    while (busy.elapsed() < 2000) {
        w->BuildGrid(0);
        ++renders;
        QCoreApplication::processEvents();
    }
    const LiveWorker::Stats s = o->workerStats();
    std::printf("(c) %d renders in 2 s: %llu worker frames, %llu started over 20 ms late, worst delay %.2f ms\n",
                renders, static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(s.late),
                s.worstDelay.count() / 1e6);
    o->close();
    return 0;
}
