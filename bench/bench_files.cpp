// Grid list file benchmark: 500 grids whose names need escaping, 5,000
// blanked tiles spread over them.
//   (a) SaveFileXml(true) into a temporary data folder (text made, written
//       whole);
//   (b) opening up to the replaced document: read, parse, check, replaceAll,
//       no renders;
// each as a median of 21 runs. For the record, the whole LoadFileXml with
// every grid rendered and the view refreshed.
// Then hostile files of 1 MiB (or the size given in bytes as the argument),
// each read once by the LED type list reader, the grid list reader and the
// preference reader: nesting as deep as the size allows, one element (or
// object) with as many attributes (keys) as fit, as many sibling elements
// (array entries) as fit, and one attribute value (text) of the whole size.
// A reader that keeps up takes well under half a second for each.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/bench_files [bytes]
#include "core/datafolder.h"
#include "core/ledtypefile.h"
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

// One hostile shape in the three formats, each about `bytes` long.
struct HostileShape
{
    const char *name;
    QByteArray ledTypes;
    QByteArray gridList;
    QByteArray prefs;
};

QByteArray repeated(const QByteArray &unit, qsizetype bytes)
{
    return unit.repeated(std::max<qsizetype>(1, bytes / unit.size()));
}

// n distinct attributes (or JSON keys), names in falling order so that a
// sorted container inserts each at the front.
QByteArray manyAttributes(qsizetype bytes, bool json)
{
    QByteArray out;
    out.reserve(bytes + 32);
    const int n = int(bytes / 10);
    for (int i = n; i > 0; --i) {
        if (json)
            out += (i == n ? "\"a" : ",\"a") + QByteArray::number(i) + "\":0";
        else
            out += " a" + QByteArray::number(i) + "=\"\"";
    }
    return out;
}

std::vector<HostileShape> hostileShapes(qsizetype bytes)
{
    std::vector<HostileShape> shapes;
    const qsizetype levels = bytes / 7;
    shapes.push_back({"deep nesting",
                      "<ledType><product>" + QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels)
                          + "</product></ledType>",
                      "<gridList><canvas><grid>" + QByteArray("<a>").repeated(levels)
                          + QByteArray("</a>").repeated(levels) + "</grid></canvas></gridList>",
                      "{\"a\":" + QByteArray("[").repeated(levels * 3) + QByteArray("]").repeated(levels * 3) + "}"});
    shapes.push_back({"one element, many attributes",
                      "<ledType><product><ledType" + manyAttributes(bytes, false) + "/></product></ledType>",
                      "<gridList><canvas" + manyAttributes(bytes, false) + "/></gridList>",
                      "{" + manyAttributes(bytes, true) + "}"});
    shapes.push_back({"sibling elements",
                      "<ledType><product>" + repeated("<t/>", bytes) + "</product></ledType>",
                      "<gridList><canvas><grid>" + repeated("<blanking/>", bytes) + "</grid></canvas></gridList>",
                      "{\"a\":[" + repeated("0,", bytes) + "0]}"});
    shapes.push_back({"one long attribute value",
                      "<ledType><product><ledType manufacturer=\"" + QByteArray(bytes, 'x')
                          + "\"/></product></ledType>",
                      "<gridList><canvas canvasName=\"" + QByteArray(bytes, 'x') + "\"/></gridList>",
                      "{\"canvasName\":\"" + QByteArray(bytes, 'x') + "\"}"});
    return shapes;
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

    const qsizetype hostileBytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1024 * 1024;
    std::printf("hostile files of about %lld bytes (ms; how each reader answered)\n", qint64(hostileBytes));
    const QString prefFile = dataFilePath(QStringLiteral("Tessaly.pref"));
    for (const HostileShape &shape : hostileShapes(hostileBytes)) {
        LedTypeFileContent types;
        const double typesMs = timeMs([&] { types = parseLedTypeList(shape.ledTypes); });
        GridListFileContent grids;
        const double gridsMs = timeMs([&] { grids = parseGridList(shape.gridList, CanvasSettings()); });
        QFile pf(prefFile);
        if (!pf.open(QIODevice::WriteOnly) || pf.write(shape.prefs) != shape.prefs.size())
            return 1;
        pf.close();
        Prefs prefs(QStringLiteral("Tessaly"));
        bool prefsRead = false;
        const double prefsMs = timeMs([&] { prefsRead = prefs.Load(); });
        std::printf("    %-30s LED types %8.1f (%s, %lld rows)  grid list %8.1f (%s)  preferences %8.1f (%s)\n",
                    shape.name, typesMs, types.ok() ? "read" : "refused", qint64(types.rows.size()), gridsMs,
                    grids.ok() ? "read" : "refused", prefsMs, prefsRead ? "read" : "refused");
    }
    return 0;
}
