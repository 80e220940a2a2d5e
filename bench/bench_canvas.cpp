// Refresh-path benchmark: a 3840 x 2160 canvas holding 8 grids of 960 x 1080
// with every overlay on, in canvas view.
//   (a) one cell edit: the edited grid rendered, the refresh path (canvas
//       composed), the editor painted at 54%;
//   (b) a full refresh: a window-wide setting changed, every grid rendered,
//       the canvas composed, the editor painted;
//   (c) grid 4's Name edited in the grid list: the editor committed and
//       closed (the cell action renders the grid and refreshes), the
//       selection-change completion, the editor painted at 54%;
// each as a median, and as a ratio to one allocation and fill of the canvas
// picture measured in the same run. Then the peak memory of a 16000 x 16000
// canvas. Last, a 16000 x 16000 canvas filled by one grid of 1 pixel tiles
// with every overlay on: (d) its composition from scratch, as at the start of
// the program, against a warm fill of a picture of its size, and (e) the
// start with such a file: the grid list loaded, its grid rendered, the canvas
// composed and the editor painted once.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_canvas
#include "canvas/canvasview.h"
#include "canvas/composer.h"
#include "canvas/editorcanvas.h"
#include "core/prefs.h"
#include "core/tessalyapp.h"
#include "document/window1.h"

#include <QAbstractItemDelegate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTableView>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace tessaly;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

long peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Grids are rendered by Window1::BuildGrid. Where it leaves no picture (a
// build without the renderer), a stand-in pattern of tiles and numbers is
// drawn so that composition has pictures of the right size to work on.
bool g_standIn = false;

void render(Window1 *w, int i)
{
    const qint64 before = w->document()->rowAt(i).picture.cacheKey();
    w->BuildGrid(i);
    const QImage &after = w->document()->rowAt(i).picture;
    if (!after.isNull() && after.cacheKey() != before)
        return;
    g_standIn = true;
    const GridRow &g = w->document()->rowAt(i);
    QImage pic(truncToInt(g.tileW() * g.cols()), truncToInt(g.tileH() * g.rows()), QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    for (int r = 0; r * g.tileH() < pic.height(); ++r)
        for (int c = 0; c * g.tileW() < pic.width(); ++c) {
            const QRect tile(c * g.tileW(), r * g.tileH(), g.tileW(), g.tileH());
            p.fillRect(tile, QColor::fromHsv((r * 7 + c * 13 + i * 29) % 360, 200, 160));
            p.setPen(Qt::white);
            p.drawRect(tile.adjusted(0, 0, -1, -1));
            p.drawText(tile, Qt::AlignCenter, QStringLiteral("%1,%2").arg(r + 1).arg(c + 1) + g.name());
        }
    p.end();
    w->document()->setPicture(i, pic);
}

void setUpDocument(Window1 *w, const QString &width, const QString &height, int gridW, int gridH, int count)
{
    GridDocument *doc = w->document();
    doc->removeAllRows();
    doc->clearBlank();
    CanvasSettings c;
    c.outH = width;
    c.outV = height;
    c.canvasName = QStringLiteral("Bench wall");
    c.TP = 0;
    c.raster = true;
    c.originCursor = true;
    doc->setCanvas(c);
    const int perRow = std::max(1, ValInt(width) / gridW);
    for (int i = 0; i < count; ++i) {
        GridRow g;
        g.text = {QStringLiteral("120"), QStringLiteral("120"), Str(gridW / 120.0), Str(gridH / 120.0),
                  Str((i % perRow) * gridW), Str((i / perRow) * gridH), QStringLiteral("Grid %1").arg(i + 1)};
        g.background = QStringLiteral("25% Colour");
        g.checks.fill(true);
        doc->appendRow(g);
    }
    for (int i = 0; i < count; ++i)
        render(w, i);
}

} // namespace

int main(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    PreferencesModule::Initialize(QStringLiteral("bench"));
    Prefs *prefs = PreferencesModule::Preferences();
    prefs->Set(QStringLiteral("fullcursor"), true);
    prefs->Set(QStringLiteral("brCursor"), true);
    prefs->Set(QStringLiteral("defRasterSize"), 1);
    prefs->Set(QStringLiteral("maskOffset"), 0);

    Window1 *w = Window1::instance();
    w->Canvas1->setFixedSize(960, 385);
    w->GorC = true;
    w->mScale = 54;
    setUpDocument(w, QStringLiteral("3840"), QStringLiteral("2160"), 960, 1080, 8);

    QImage editor(960, 385, QImage::Format_ARGB32_Premultiplied);
    auto paintEditor = [&] {
        QPainter p(&editor);
        w->Canvas1_Paint(p, editor.rect());
    };
    // Grid 4 stays selected: the completion after an edit is for the
    // selected row.
    w->GridsList->selectRow(3);
    w->UpdateScreen(true);
    paintEditor();

    // (c) through the list's own editor and delegate.
    auto listEdit = [&](const QString &name) {
        w->EditCellAt(3, ColName);
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : w->GridsList->viewport()->findChildren<QLineEdit *>()) {
            if (!e->isHidden())
                editor = e;
        }
        if (!editor) {
            std::fprintf(stderr, "no cell editor opened\n");
            std::exit(1);
        }
        editor->setText(name);
        QAbstractItemDelegate *d = w->GridsList->itemDelegate();
        emit d->commitData(editor);
        emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
        w->row = 3;
        w->GridsList_SelectionChanged(); // the completion of the edit
        paintEditor();
    };

    const int runs = 21;
    std::vector<double> fill, warmFill, edit, full, sequential, editRender, editRefresh, editPaint, listEdits;
    // The allocator may hand a 33 MB picture fresh pages (each one faulted in)
    // or memory it already holds, and the cost of "allocate + fill" swings by
    // two orders of magnitude between the two; the fill of a picture that
    // already exists is the steady lower bound, so both are shown.
    QImage warm(3840, 2160, QImage::Format_ARGB32_Premultiplied);
    warm.fill(Qt::black);
    for (int k = 0; k < runs; ++k) {
        warmFill.push_back(timeMs([&] { warm.fill(k % 2 ? Qt::black : Qt::white); }));
        fill.push_back(timeMs([] {
            QImage canvas(3840, 2160, QImage::Format_ARGB32_Premultiplied);
            canvas.fill(Qt::black);
        }));
        // (a) One cell edit of grid 4: render it, refresh, paint.
        edit.push_back(timeMs([&] {
            w->document()->setCellText(3, ColName, QStringLiteral("Edit %1").arg(k));
            render(w, 3);
            w->UpdateScreen(true);
            paintEditor();
        }));
        // (c) the same edit through the grid list.
        listEdits.push_back(timeMs([&] { listEdit(QStringLiteral("List %1").arg(k)); }));
        if (w->document()->rowAt(3).name() != QStringLiteral("List %1").arg(k)) {
            std::fprintf(stderr, "the list edit did not reach the document\n");
            return 1;
        }
        // (a) in its parts.
        w->document()->setCellText(3, ColName, QStringLiteral("Part %1").arg(k));
        editRender.push_back(timeMs([&] { render(w, 3); }));
        editRefresh.push_back(timeMs([&] { w->UpdateScreen(true); }));
        editPaint.push_back(timeMs([&] { paintEditor(); }));
        // (b) A window-wide setting: every grid is rendered again.
        full.push_back(timeMs([&] {
            CanvasSettings c = w->document()->canvas();
            c.dropShadow = !c.dropShadow;
            w->document()->setCanvas(c);
            w->UpdateScreen(true);
            paintEditor();
        }));
        // The grids rendered one after another, for comparison.
        sequential.push_back(timeMs([&] {
            for (int i = 0; i < w->document()->count(); ++i)
                render(w, i);
        }));
        // Bring canvas and editor up to date with those pictures (untimed),
        // so that the next cell edit starts where a real one would: from a
        // canvas composed of the current pictures.
        w->UpdateScreen(true);
        paintEditor();
    }
    const double f = median(fill), a = median(edit), b = median(full), s = median(sequential);
    std::printf("canvas 3840x2160, 8 grids of 960x1080, every overlay on, %d runs, medians%s\n", runs,
                g_standIn ? " (stand-in grid pictures: no renderer in this build)" : "");
    const double wf = median(warmFill);
    std::printf("  allocate + fill canvas picture : %8.2f ms\n", f);
    std::printf("  fill of an existing picture    : %8.2f ms (warm memory)\n", wf);
    std::printf("  (a) cell edit refresh          : %8.2f ms  = %.2f x fill, %.2f x warm fill\n", a, a / f, a / wf);
    std::printf("      render one grid            : %8.2f ms\n", median(editRender));
    std::printf("      refresh path (compose)     : %8.2f ms\n", median(editRefresh));
    std::printf("      paint editor at 54%%        : %8.2f ms\n", median(editPaint));
    const double c = median(listEdits);
    std::printf("  (c) grid list Name edit        : %8.2f ms  = %.2f x (a), %.2f x fill, %.2f x warm fill\n", c, c / a,
                c / f, c / wf);
    std::printf("  (b) full refresh               : %8.2f ms  = %.2f x fill, %.2f x warm fill\n", b, b / f, b / wf);
    std::printf("      grids rendered one by one  : %8.2f ms  = %.2f x fill\n", s, s / f);
    std::printf("      (b) / one by one           : %8.2f\n", b / s);

    // Peak memory of a 16000 x 16000 canvas: the kept pictures (the canvas
    // and the grid pictures) plus at most one canvas-sized buffer.
    const long before = peakRssMb();
    setUpDocument(w, QStringLiteral("16000"), QStringLiteral("16000"), 4000, 4000, 4);
    const long gridsMb = long(4) * 4000 * 4000 * 4 / (1024 * 1024);
    const long canvasMb = long(16000) * 16000 * 4 / (1024 * 1024);
    w->UpdateScreen(false);
    w->document()->setCellText(1, ColName, QStringLiteral("Edited"));
    render(w, 1);
    w->UpdateScreen(true);
    paintEditor();
    const long after = peakRssMb();
    std::printf("16000x16000 canvas: peak RSS grew %ld MB (canvas %ld MB, grid pictures %ld MB; budget %ld MB)\n",
                after - before, canvasMb, gridsMb, gridsMb + 2 * canvasMb);

    // (d) and (e): a canvas filled by one grid of 256 million tiles.
    const QByteArray tinyTiles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gridList><canvas outH=\"16000\" outV=\"16000\" "
        "raster=\"True\" originCursor=\"True\" largeText=\"True\"><grid partName=\"P\" gridName=\"Tiny\" "
        "tileX=\"1\" tileY=\"1\" cols=\"16000\" rows=\"16000\" offX=\"0\" offY=\"0\" "
        "background=\"25% Colour\" grid=\"True\" raster=\"True\" tileID=\"True\" circle=\"True\" "
        "cross=\"True\" corner=\"True\" logo=\"True\" colorBars=\"True\" gradTile=\"False\" "
        "gridStats=\"True\"/></canvas></gridList>\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.ty3"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(tinyTiles) != tinyTiles.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.close();
    w->OutCanvas = QImage();
    w->canvasView()->composer.reset();
    const int bigRuns = 5;
    std::vector<double> starts, composes, bigFills;
    for (int k = 0; k < bigRuns; ++k) {
        // The start: a window with nothing in it yet loads the file.
        w->document()->removeAllRows();
        w->OutCanvas = QImage();
        w->canvasView()->composer.reset();
        w->canvasView()->zoomCache.clear();
        w->openApp = true;
        starts.push_back(timeMs([&] {
            w->LoadFileXml(path);
            paintEditor();
        }));
        if (!w->lastLoadOk || w->document()->count() != 1 || w->document()->rowAt(0).picture.isNull()) {
            std::fprintf(stderr, "the 16000 x 16000 grid list was not loaded\n");
            return 1;
        }
    }
    const CompositionInputs tinyInputs = currentCompositionInputs(w);
    w->OutCanvas = QImage();
    w->canvasView()->composer.reset();
    QImage bigWarm(16000, 16000, QImage::Format_ARGB32_Premultiplied);
    bigWarm.fill(Qt::black);
    for (int k = 0; k < bigRuns; ++k) {
        bigFills.push_back(timeMs([&] { bigWarm.fill(k % 2 ? Qt::black : Qt::white); }));
        composes.push_back(timeMs([&] {
            CanvasComposer composer;
            QImage canvas;
            if (!composer.compose(tinyInputs, canvas).ok)
                std::exit(1);
        }));
    }
    bigWarm = QImage();
    const double bf = median(bigFills), d = median(composes), e = median(starts);
    std::printf("canvas 16000x16000, one grid of 16000x16000 1 px tiles, every overlay on, %d runs, medians\n",
                bigRuns);
    std::printf("  fill of an existing picture    : %8.2f ms (warm memory)\n", bf);
    std::printf("  (d) composition from scratch   : %8.2f ms  = %.2f x warm fill\n", d, d / bf);
    std::printf("  (e) start: load, paint editor  : %8.2f ms  = %.2f x warm fill\n", e, e / bf);
    return 0;
}
