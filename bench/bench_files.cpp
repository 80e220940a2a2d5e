// Grid list file benchmark: 500 grids whose names need escaping, 5,000
// blanked tiles spread over them.
//   (a) SaveFileXml(true) into a temporary data folder (text made, written
//       whole);
//   (b) opening up to the replaced document: read, parse, check, replaceAll,
//       no renders;
// each as a median of 21 runs. For the record, the whole LoadFileXml with
// every grid rendered and the view refreshed.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_files
#include "core/datafolder.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "files/gridlistfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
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

template <typename F>
double timeMs(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    QTemporaryDir dir;
    setDataFolderOverride(dir.path());
    PreferencesModule::Initialize(QStringLiteral("Tessaly"));
    PreferencesModule::Preferences()->Load();
    Services::setMessageHandler([](const MessageRequest &r, QWidget *) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.message));
        return MessageAnswer::Action;
    });

    Window1 *w = Window1::instance();
    QList<GridRow> rows;
    for (int i = 0; i < 500; ++i) {
        GridRow g;
        g.text = {QStringLiteral("8"),  QStringLiteral("8"),           QStringLiteral("4"),
                  QStringLiteral("3"),  QString::number((i % 25) * 40), QString::number((i / 25) * 30),
                  QStringLiteral("Grid <%1> & \"Stage\" \\n Bühne\t%1").arg(i)};
        g.background = QStringLiteral("R&D <mix>");
        g.type = QStringLiteral("PX \"84\"");
        for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
            g.setCheck(c, (c + i) % 2 == 0);
        rows << g;
    }
    QList<Tile> blank;
    for (int i = 0; i < 5000; ++i)
        blank << Tile{(i * 37) % 500, i % 4 + 1, i % 3 + 1, true};
    CanvasSettings canvas;
    canvas.canvasName = QStringLiteral("Bench & <Co>");
    w->document()->replaceAll(rows, blank, canvas);

    const QString file = dataFilePath(QStringLiteral("default.ty3"));
    std::vector<double> save, open;
    for (int run = 0; run < 21; ++run) {
        save.push_back(timeMs([&] { w->SaveFileXml(true); }));
        if (!w->lastSaveOk) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
    }
    std::printf("file: %lld bytes, %d grids, %d blanked tiles\n", QFile(file).size(), int(rows.size()),
                int(blank.size()));
    for (int run = 0; run < 21; ++run) {
        open.push_back(timeMs([&] {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                return;
            const QByteArray bytes = f.read(MaxGridListFileBytes + 1);
            const GridListFileContent content = parseGridList(bytes, w->document()->canvas());
            if (!content.ok())
                return;
            w->document()->replaceAll(content.data.rows, content.data.blank, content.data.canvas);
        }));
        if (w->document()->count() != 500 || w->document()->Blank().size() != 5000) {
            std::fprintf(stderr, "open failed\n");
            return 1;
        }
    }
    std::printf("(a) SaveFileXml(true)            median %.2f ms\n", median(save));
    std::printf("(b) read, parse, replaceAll     median %.2f ms\n", median(open));

    std::vector<double> whole;
    for (int run = 0; run < 5; ++run)
        whole.push_back(timeMs([&] { w->LoadFileXml(file); }));
    std::printf("    LoadFileXml with renders     median %.2f ms (5 runs)\n", median(whole));
    return 0;
}
