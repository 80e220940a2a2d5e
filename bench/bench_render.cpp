// Render pass benchmark: renders grids with every overlay on and tile IDs
// shown, and compares the median time of a pass with a fill of a picture of
// the same size measured in the same run: a warm fill (an existing picture
// filled again) and a cold one (a new picture allocated and filled).
//
//   bench_render [runs]           timings (default 9 runs per size)
//   bench_render --worst [runs]   the largest grids the editor allows (default 3 runs)
//   bench_render --pass WxH       one pass of the 84 px tile grid of that size,
//                                 timed as the marginal cost of 101 passes less 1
//                                 (for bench/vs-ffmpeg.sh)
//   bench_render --png <folder>   writes sample renders as PNG files to look at
//   bench_render --largest        renders the largest pictures (over 2 GiB each,
//                                 some 4.3 GB of memory) once each, both ways
//   bench_render --tiny-tiles [runs]  16000 x 16000 grids of 1, 4 and 10 px tiles,
//                                 fills only, every overlay, and every overlay
//                                 with gradient tiles (default 1 run;
//                                 one 1 GB picture at a time)
//   bench_render --long-name [runs]   a grid named with 1 MB of text in large text
//
// Each timed grid is also rendered with the pass's shortcuts off (texts laid
// out where they are used, every tile ID drawn), the way the pass worked
// before them, in the same run.
#include "core/platform.h"
#include "render/paintcontext.h"
#include "render/renderer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tessaly;

// The same benchmark builds from a tree without the shortcuts (to compare
// with an older build); its "before" column then repeats the pass.
#if __has_include("render/labelcache.h")
static void setShortcuts(bool on) { PaintContext::setShortcuts(on); }
#else
static void setShortcuts(bool) {}
#endif

namespace {

QImage sampleBars()
{
    // Seven bars and a lower strip, 1920 x 330, like the shipped picture.
    QImage bars(1920, 330, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&bars);
    const QColor colours[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    for (int i = 0; i < 7; ++i)
        p.fillRect(QRectF(i * 1920.0 / 7, 0, 1920.0 / 7 + 1, 250), colours[i]);
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRectF(i * 240, 250, 240, 80), QColor::fromHsv(0, 0, i * 255 / 7));
    return bars;
}

QImage sampleLogo()
{
    QImage logo(400, 200, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 140, 220));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 400, 200), 40, 40);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Helvetica"));
    f.setPixelSize(90);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 400, 200), Qt::AlignCenter, QStringLiteral("LOGO"));
    return logo;
}

RenderInputs everyOption(int tileX, int tileY, double cols, double rows, const QString &name)
{
    RenderInputs in;
    in.row.text = {QString::number(tileX), QString::number(tileY), QString::number(cols, 'g', 17),
                   QString::number(rows, 'g', 17), "0", "0", name};
    in.row.background = QStringLiteral("25% Colour");
    in.row.type = QStringLiteral("P2.6");
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        in.row.setCheck(c, c != ColGrad);
    in.canvas.textColour = QColor(0xFF, 0xFF, 0xFF);
    in.canvas.dropShadow = true;
    in.canvas.largeText = true;
    ledType t;
    t.pn = QStringLiteral("P2.6");
    t.hSize = 500;
    t.vSize = 500;
    t.pwr = 190;
    t.weight = 7.5;
    in.types = {t};
    in.logo = sampleLogo();
    in.colorbars = sampleBars();
    in.blank = {{0, 2, 2, true}};
    return in;
}

double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int writePngs(const QString &folder)
{
    QDir().mkpath(folder);
    struct Sample
    {
        QString file;
        RenderInputs in;
    };
    std::vector<Sample> samples;
    samples.push_back({"every-option-large-text.png", everyOption(84, 168, 15.5, 4.5, "Main\\nWall")});
    {
        RenderInputs in = everyOption(84, 168, 15.5, 4.5, "Main Wall");
        in.canvas.largeText = false;
        in.halfTileCol = true;
        in.halfTilePos = false;
        in.canvas.tileIdStyle = IdColumnLetters;
        samples.push_back({"every-option-compact.png", in});
    }
    {
        RenderInputs in = everyOption(64, 64, 12, 6, "Gradient");
        in.row.setCheck(ColGrad, true);
        in.row.background = QStringLiteral("Rainbow");
        in.canvas.gridColour = 2;
        samples.push_back({"gradient-tiles.png", in});
    }
    {
        RenderInputs in = everyOption(100, 100, 8, 4, "Sweep");
        in.row.background = QStringLiteral("Full H Colour sweep");
        in.canvas.tileIdStyle = IdSequential;
        samples.push_back({"h-sweep.png", in});
    }
    {
        RenderInputs in = everyOption(96, 96, 8, 5, "Flag");
        in.row.background = QStringLiteral("Freedom Flag");
        in.canvas.gridColour = 1;
        samples.push_back({"flag.png", in});
    }
    {
        RenderInputs in = everyOption(168, 84, 4, 10, "Tall grid");
        in.logoCenter = true;
        samples.push_back({"tall-centred-logo.png", in});
    }
    QTextStream out(stdout);
    for (const Sample &s : samples) {
        const RenderResult r = renderGrid(s.in);
        const QString path = QDir(folder).filePath(s.file);
        r.picture.save(path);
        out << path << " " << r.picture.width() << "x" << r.picture.height() << "\n";
    }
    return 0;
}

// The largest pictures: each is painted through pictures of parts of its
// rows (the paint engine cannot address past 2 GiB). Checked at chosen
// points: something drawn in the bottom rows and at the colour bars.
int renderLargest()
{
    struct Case
    {
        const char *label;
        int tileX, tileY;
        double cols, rows;
        bool bars, gradient;
    };
    const Case cases[] = {
        {"30000x30000, colour bars", 300, 300, 100, 100, true, false},
        {"32767x32767, colour bars", 151, 151, 217, 217, true, false},
        {"32000x32000, gradient tiles", 320, 320, 100, 100, false, true},
    };
    QTextStream out(stdout);
    int failures = 0;
    for (const Case &c : cases) {
        for (const auto painting : {RenderInputs::Painting::Auto, RenderInputs::Painting::Single}) {
            RenderInputs in = everyOption(c.tileX, c.tileY, c.cols, c.rows, QStringLiteral("Largest"));
            in.row.setCheck(ColCB, c.bars);
            in.row.setCheck(ColGrad, c.gradient);
            in.painting = painting;
            QElapsedTimer t;
            t.start();
            const RenderResult r = renderGrid(in);
            const double ms = t.nsecsElapsed() / 1e6;
            const QImage &p = r.picture;
            bool ok = r.outcome == RenderResult::Outcome::Rendered;
            if (ok) {
                const int w = p.width(), h = p.height();
                ok = qAlpha(p.pixel(w - 2, h - 2)) == 255 && qAlpha(p.pixel(w / 3, h * 9 / 10)) == 255;
                if (c.bars) // the bars sit across the middle
                    ok = ok && p.pixel(w / 2, h / 2) != p.pixel(w / 2, h / 2 - h / 10 - 50);
            }
            failures += ok ? 0 : 1;
            out << QString::asprintf("%-30s %-6s %s  %9.1f ms\n", c.label,
                                     painting == RenderInputs::Painting::Single ? "single" : "auto",
                                     ok ? "rendered" : "FAILED  ", ms);
            out.flush();
        }
    }
    return failures == 0 ? 0 : 1;
}

// Median times of a pass over in, and of a warm and a cold fill of a picture
// of its size, measured alternately so that both meet the same machine state.
struct Timing
{
    QSize size;
    double pass = 0, plain = 0, warmFill = 0, coldFill = 0;
};

Timing timePass(const RenderInputs &in, int runs, bool compareWithout)
{
    Timing t;
    t.size = renderGrid(in).picture.size(); // warm-up
    std::vector<double> pass, plain, warm, cold;
    QImage existing(t.size, QImage::Format_ARGB32_Premultiplied);
    existing.fill(Qt::black);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        existing.fill(i % 2 ? Qt::black : Qt::white);
        warm.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        {
            QImage fresh(t.size, QImage::Format_ARGB32_Premultiplied);
            fresh.fill(Qt::transparent);
        }
        cold.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        renderGrid(in);
        pass.push_back(timer.nsecsElapsed() / 1e6);
        if (compareWithout) {
            setShortcuts(false);
            timer.restart();
            renderGrid(in);
            plain.push_back(timer.nsecsElapsed() / 1e6);
            setShortcuts(true);
        }
    }
    t.pass = medianMs(pass);
    t.plain = compareWithout ? medianMs(plain) : 0;
    t.warmFill = medianMs(warm);
    t.coldFill = medianMs(cold);
    return t;
}

RenderInputs benchmarkGrid(int width, int height)
{
    return everyOption(84, 84, width / 84.0, height / 84.0, QStringLiteral("Benchmark Wall"));
}

int worstCases(int runs)
{
    struct Worst
    {
        const char *label;
        int tile;
        int count;
        bool ids, boxes, stats;
    };
    // The editor's limit: pictures of up to 16000 x 16000.
    const Worst cases[] = {
        {"16000x16000, 8 px tiles, tile IDs", 8, 2000, true, false, false},
        {"16000x16000, 16 px tiles, every box but Grad, Stats", 16, 1000, true, true, false},
        {"4000x4000, 1 px tiles, every box but Grad", 1, 4000, true, true, true},
    };
    QTextStream out(stdout);
    out << "worst cases, median of " << runs << " runs (and one run with the shortcuts off)\n";
    // BENCH_ONLY=<case number from 1> restricts the run to one case (profiling).
    const int only = qEnvironmentVariableIntValue("BENCH_ONLY");
    int number = 0;
    for (const Worst &w : cases) {
        if (only > 0 && ++number != only)
            continue;
        RenderInputs in = everyOption(w.tile, w.tile, w.count, w.count, QStringLiteral("Worst case"));
        if (!w.boxes) {
            for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
                in.row.setCheck(c, false);
        }
        in.row.setCheck(ColGrad, false);
        in.row.setCheck(ColIDs, w.ids);
        in.row.setCheck(ColStats, w.stats);
        const Timing t = timePass(in, runs, false);
        // BENCH_NO_BEFORE=1 leaves the run without shortcuts out (profiling).
        double without = 0;
        if (!qEnvironmentVariableIsSet("BENCH_NO_BEFORE")) {
            setShortcuts(false);
            QElapsedTimer timer;
            timer.start();
            renderGrid(in);
            without = timer.nsecsElapsed() / 1e6;
            setShortcuts(true);
        }
        out << QString::asprintf("%-52s pass %9.1f ms  without shortcuts %9.1f ms  warm fill %7.1f ms  cold fill %7.1f ms\n",
                                 w.label, t.pass, without, t.warmFill, t.coldFill);
        out.flush();
    }
    return 0;
}

// The median of runs warm fills of a picture of size (filled once before).
// The picture is let go before the caller renders, so that the run holds one
// picture of this size at a time.
double warmFillMs(QSize size, int runs)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    std::vector<double> times;
    for (int i = 0; i < std::max(runs, 3); ++i) {
        QElapsedTimer timer;
        timer.start();
        picture.fill(i % 2 ? Qt::black : Qt::white);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return medianMs(times);
}

double passMs(const RenderInputs &in, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const RenderResult r = renderGrid(in);
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (r.outcome != RenderResult::Outcome::Rendered)
            std::printf("  (not rendered)\n");
    }
    return medianMs(times);
}

// Grids of very many small tiles: a pass should cost about what its pixels
// cost, not what its tiles would one by one.
int tinyTiles(int runs)
{
    QTextStream out(stdout);
    out << "16000x16000 grids of small tiles, median of " << runs << " runs, against a warm fill of the picture\n";
    out.flush();
    const int only = qEnvironmentVariableIntValue("BENCH_ONLY");
    int number = 0;
    for (const int tile : {1, 4, 10}) {
        for (const int kind : {0, 1, 2}) { // fills only, every overlay, and gradient tiles too
            if (only > 0 && ++number != only)
                continue;
            RenderInputs in = everyOption(tile, tile, 16000 / tile, 16000 / tile, QStringLiteral("Tiny tiles"));
            for (int c = FirstCheckColumn; c <= LastCheckColumn && kind == 0; ++c)
                in.row.setCheck(c, false);
            in.row.setCheck(ColGrad, kind == 2);
            const QSize size(16000, 16000);
            const double fill = warmFillMs(size, 5);
            const double pass = passMs(in, runs);
            out << QString::asprintf("%5d px tiles, %-14s pass %10.1f ms  warm fill %7.1f ms  x%7.1f\n", tile,
                                     kind == 0 ? "fills only" : kind == 1 ? "every overlay" : "and gradient", pass, fill, pass / fill);
            out.flush();
        }
    }
    return 0;
}

// A grid named with 1 MB of text, in large text: the fit of the name's size.
int longName(int runs)
{
    QString name;
    const QString word = QStringLiteral("Wall ");
    while (name.size() < 1 << 20)
        name += word;
    name.truncate(1 << 20);
    RenderInputs in = everyOption(84, 84, 1920.0 / 84, 1080.0 / 84, name);
    in.canvas.largeText = true;
    const double pass = passMs(in, runs);
    const double fill = warmFillMs(QSize(1920, 1080), 9);
    QTextStream out(stdout);
    out << QString::asprintf("1920x1080, 84 px tiles, 1 MB name in large text: pass %9.1f ms  warm fill %6.2f ms  x%8.1f (median of %d runs)\n",
                             pass, fill, pass / fill, runs);
    return 0;
}

// One pass's marginal time, counted as FFmpeg's frames are: 101 passes less
// 1, over 100, so that the first pass (fonts loaded, threads started) does
// not count. Prints milliseconds.
int marginalPass(const QString &size)
{
    const QStringList wh = size.split(QLatin1Char('x'));
    const int width = wh.value(0).toInt(), height = wh.value(1).toInt();
    if (width < 84 || height < 84)
        return 2;
    const RenderInputs in = benchmarkGrid(width, height);
    QElapsedTimer timer;
    timer.start();
    renderGrid(in);
    const qint64 one = timer.nsecsElapsed();
    for (int i = 1; i < 101; ++i)
        renderGrid(in);
    const qint64 hundredAndOne = timer.nsecsElapsed();
    std::printf("%.3f\n", double(hundredAndOne - one) / 100.0 / 1e6);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--png"))
        return writePngs(args.at(2));
    if (args.size() >= 2 && args.at(1) == QLatin1String("--largest"))
        return renderLargest();
    if (args.size() >= 2 && args.at(1) == QLatin1String("--tiny-tiles"))
        return tinyTiles(args.size() >= 3 ? std::max(1, args.at(2).toInt()) : 1);
    if (args.size() >= 2 && args.at(1) == QLatin1String("--long-name"))
        return longName(args.size() >= 3 ? std::max(1, args.at(2).toInt()) : 3);
    if (args.size() >= 2 && args.at(1) == QLatin1String("--worst"))
        return worstCases(args.size() >= 3 ? std::max(1, args.at(2).toInt()) : 3);
    if (args.size() >= 3 && args.at(1) == QLatin1String("--pass"))
        return marginalPass(args.at(2));
    const int runs = args.size() >= 2 ? std::max(1, args.at(1).toInt()) : 9;

    struct Case
    {
        const char *label;
        int tileX, tileY;
        double cols, rows;
    };
    const Case cases[] = {
        {"1920x1080, 84 px tiles", 84, 84, 1920.0 / 84, 1080.0 / 84},
        {"3840x2160, 84 px tiles", 84, 84, 3840.0 / 84, 2160.0 / 84},
        {"3840x2160, 120 px tiles", 120, 120, 32, 18},
        {"16000x8000, 160 px tiles", 160, 160, 100, 50},
    };
    QTextStream out(stdout);
    out << "render pass, every overlay on, tile IDs shown; medians of " << runs << " runs\n"
        << "ratios: the pass over a warm fill (an existing picture filled) and a cold fill (allocated and filled);\n"
        << "'before': the same pass with the shortcuts off\n";
    // BENCH_ONLY=<case number from 1> restricts the run to one case (profiling).
    const int only = qEnvironmentVariableIntValue("BENCH_ONLY");
    int number = 0;
    for (const Case &c : cases) {
        for (const bool grad : {false, true}) {
            if (only > 0 && ++number != only)
                continue;
            RenderInputs in = everyOption(c.tileX, c.tileY, c.cols, c.rows, QStringLiteral("Benchmark Wall"));
            in.row.setCheck(ColGrad, grad);
            // BENCH_NO_BEFORE=1 leaves the "before" column out (profiling).
            const Timing t = timePass(in, runs, !qEnvironmentVariableIsSet("BENCH_NO_BEFORE"));
            out << QString::asprintf("%-25s %-11s %5dx%-5d pass %7.2f ms  warm fill %6.2f  x%5.2f  cold fill %7.2f  x%5.2f"
                                     "  | before %7.2f ms  x%5.2f warm\n",
                                     c.label, grad ? "gradient" : "plain fills", t.size.width(), t.size.height(), t.pass,
                                     t.warmFill, t.pass / t.warmFill, t.coldFill, t.pass / t.coldFill, t.plain,
                                     t.plain / t.warmFill);
            out.flush();
        }
    }
    return 0;
}
