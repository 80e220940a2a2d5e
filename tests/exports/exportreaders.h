/*
 * Runs outside programs on exported files and parses exported text back into plain structs that a
 * test can compare with the model. A failed parse leaves what was read so far next to an error
 * text, so a caller looks at the error before trusting the lists. For scripts the two sides are
 * lists of calls: runScripts returns the calls recorded under node, and expectedScriptCalls builds
 * its list from the snapshot. Objects there are named by running counters, so the order in which
 * ids are drawn matters as much as the order of the calls.
 */
#pragma once
// Readers of the exported files for the tests: the real consumers (xmllint,
// rsvg-convert, acorn, node with a stand-in of the compositing program's
// objects) and small QXmlStreamReader readers of slices and polygons.

#include "canvas/composer.h"
#include "core/picturenames.h"
#include "core/platform.h"
#include "exports/mediaexports.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace tessaly::testing {

// ok is true only for a normal exit with code 0. err holds the tool's own error output or, when it
// did not start or finish in time, a "did not run" message.
struct ToolRun
{
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

inline ToolRun runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    // The wait blocks for up to 10 seconds to start and 60 to finish. On a timeout the early
    // return destroys the QProcess, which kills a tool that is still running.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        r.err = "did not run: " + p.errorString().toUtf8();
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// An existing file is truncated, and a missing directory is not created but makes the open fail.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array.
inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A text as an XML reader gets it back from an attribute: characters XML
// 1.0 cannot hold as U+FFFD.
inline QString xmlReadable(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied whole. The ++i below steps over the low half, which the
        // next round would otherwise take for a lone surrogate and replace.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate() || (u < 0x20 && u != 0x9 && u != 0xA && u != 0xD) || u == 0xFFFE || u == 0xFFFF) {
            // One unit replaces one unit, so the result is as long as the input: "a", U+0001, "b"
            // becomes "a", U+FFFD, "b".
            out += QChar(0xFFFD);
        } else {
            out += c;
        }
    }
    return out;
}

// ---- Screen setup ----

struct Slice
{
    QString name;
    QList<QPoint> input, output, lattice;
};

struct ScreenSetup
{
    QList<Slice> slices;
    // Kept as text, so a test sees the exact written form; a missing attribute reads as an empty
    // string.
    QString deviceWidth, deviceHeight;
    QString error;
};

// The reader must stand on the start tag of the enclosing element and is left on its end tag, so
// the caller's loop carries on behind it. A missing or non-numeric coordinate reads as 0.
inline QList<QPoint> readVertices(QXmlStreamReader &xml)
{
    QList<QPoint> points;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("v"))
            points << QPoint(xml.attributes().value("x").toInt(), xml.attributes().value("y").toInt());
        // Moves to the end tag of this child. Without it the next readNextStartElement would meet
        // that end tag, return false and end the list after one vertex.
        xml.skipCurrentElement();
    }
    return points;
}

// Nesting is not tracked: whatever follows a Slice start tag belongs to the last slice until the
// next one starts, and slice data before the first Slice is ignored.
inline ScreenSetup readScreenSetup(const QString &text)
{
    ScreenSetup s;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (!xml.readNext() || !xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("Slice")) {
            s.slices << Slice();
        } else if (xml.name() == QLatin1String("Param") && xml.attributes().value("name") == QLatin1String("Name")
                   && !s.slices.isEmpty()) {
            s.slices.last().name = xml.attributes().value("value").toString();
        } else if (xml.name() == QLatin1String("InputRect") && !s.slices.isEmpty()) {
            s.slices.last().input = readVertices(xml);
        } else if (xml.name() == QLatin1String("OutputRect") && !s.slices.isEmpty()) {
            s.slices.last().output = readVertices(xml);
        } else if (xml.name() == QLatin1String("vertices") && !s.slices.isEmpty()) {
            s.slices.last().lattice = readVertices(xml);
        } else if (xml.name() == QLatin1String("OutputDeviceVirtual")) {
            s.deviceWidth = xml.attributes().value("width").toString();
            s.deviceHeight = xml.attributes().value("height").toString();
        }
    }
    // A syntax error also ends the loop above, so the slices read before it stay in the result.
    if (xml.hasError())
        s.error = xml.errorString() + QStringLiteral(" at line %1").arg(xml.lineNumber());
    return s;
}

// ---- Outline ----

struct Polygon
{
    QString id;
    QString fill;
    // Flat x, y, x, y order, the same layout cornerPoints returns, so the two lists compare
    // directly.
    QList<qint64> points;
};

struct Outline
{
    QList<Polygon> polygons;
    QString width, height, viewBox;
    QString error;
};

inline Outline readOutline(const QString &text)
{
    Outline o;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (!xml.readNext() || !xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("svg")) {
            o.width = xml.attributes().value("width").toString();
            o.height = xml.attributes().value("height").toString();
            o.viewBox = xml.attributes().value("viewBox").toString();
        } else if (xml.name() == QLatin1String("polygon")) {
            Polygon p;
            p.id = xml.attributes().value("id").toString();
            p.fill = xml.attributes().value("fill").toString();
            const QStringList numbers = xml.attributes().value("points").toString().split(QLatin1Char(' '));
            // The split is on single spaces and a token that is no number counts as 0, so "0 0
            // 10" with a double space gives 0, 0, 0, 10, and a missing attribute gives a single 0.
            for (const QString &n : numbers)
                p.points << n.toLongLong();
            o.polygons << p;
        }
    }
    if (xml.hasError())
        o.error = xml.errorString() + QStringLiteral(" at line %1").arg(xml.lineNumber());
    return o;
}

// Goes from the top left corner to the top right, bottom right and bottom left. With x 10, y 20,
// right() 40 and bottom() 60 the list is 10 20 40 20 40 60 10 60.
inline QList<qint64> cornerPoints(const ExportArea &a)
{
    return {a.x, a.y, a.right(), a.y, a.right(), a.bottom(), a.x, a.bottom()};
}

// ---- Mask holes ----

// True when `a` is exactly a hole of the mask: transparent at its inner
// corners, opaque one pixel outside each edge (within the picture).
inline bool isMaskHole(const QImage &mask, const ExportArea &a, QString *why)
{
    // An empty area has no pixel to probe, so it passes and why is left alone.
    if (a.width <= 0 || a.height <= 0)
        return true;
    auto alphaAt = [&](qint64 x, qint64 y) -> int {
        // Points off the picture give -1, which both loops below let pass, so an area that sticks
        // out is judged by its visible probe points only. The test also comes before the narrowing
        // to int.
        if (x < 0 || y < 0 || x >= mask.width() || y >= mask.height())
            return -1;
        return qAlpha(mask.pixel(int(x), int(y)));
    };
    const QList<QPair<qint64, qint64>> inside{{a.x, a.y}, {a.right() - 1, a.y}, {a.x, a.bottom() - 1},
                                              {a.right() - 1, a.bottom() - 1}};
    // right() and bottom() are the first column and row past the area. A neighbouring hole that
    // covers one of these five points makes the check fail, so test layouts need opaque mask
    // there.
    const QList<QPair<qint64, qint64>> outside{{a.x - 1, a.y}, {a.right(), a.y}, {a.x, a.y - 1},
                                               {a.x, a.bottom()}, {a.right(), a.bottom() - 1}};
    for (const auto &p : inside) {
        const int alpha = alphaAt(p.first, p.second);
        if (alpha > 0) {
            *why = QStringLiteral("mask not clear inside at %1,%2").arg(p.first).arg(p.second);
            return false;
        }
    }
    for (const auto &p : outside) {
        const int alpha = alphaAt(p.first, p.second);
        // Only full opacity counts as outside and only alpha 0 as inside; a half transparent edge
        // fails either way.
        if (alpha >= 0 && alpha != 255) {
            *why = QStringLiteral("mask clear outside at %1,%2").arg(p.first).arg(p.second);
            return false;
        }
    }
    return true;
}

// Fields not set here keep their defaults; the mask offset is fixed at 0 so that the result does
// not depend on its default.
inline CompositionInputs maskInputs(const ExportSnapshot &doc)
{
    CompositionInputs in;
    in.outH = doc.outH;
    in.outV = doc.outV;
    in.grids = doc.grids;
    in.prefs.maskOffset = 0;
    return in;
}

// ---- Script ----

// The scripts run by node against the stand-in; for each script the array
// of its calls as JSON objects.
inline QJsonArray runScripts(const QStringList &paths, QString *error)
{
    const ToolRun r = runTool(QStringLiteral(TESSALY_NODE), QStringList{QStringLiteral(TESSALY_AE_HOST)} + paths);
    if (!r.ok) {
        *error = QString::fromUtf8(r.err);
        return {};
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &pe);
    // error is written only on failure, so the caller passes in an empty string. After a parse
    // error the document is null and the returned array empty.
    if (pe.error != QJsonParseError::NoError)
        *error = pe.errorString();
    return doc.array();
}

// A grid name as the script reads it: each line-break mark, found in one
// left-to-right scan, is a line feed.
inline QString nameWithBreaks(const QString &name)
{
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Matches the two characters backslash and n. With two backslashes before the n, the first
        // is copied and the second forms the mark with the n.
        if (name.at(i) == QLatin1Char('\\') && i + 1 < name.size() && name.at(i + 1) == QLatin1Char('n')) {
            out += QLatin1Char('\n');
            ++i;
        } else {
            out += name.at(i);
        }
    }
    return out;
}

// Scales 0..255 to 0..1, so 127 gives about 0.498. The cast matters: integer division would give 0
// for everything below 255.
inline QJsonArray colour(int r, int g, int b)
{
    return QJsonArray{double(r) / 255, double(g) / 255, double(b) / 255};
}

// The calls the script must make on the stand-in for doc.
inline QJsonArray expectedScriptCalls(const ExportSnapshot &doc, const ScriptSettings &s, const UnitRandom &rnd)
{
    QJsonArray calls;
    int comps = 0, layers = 0, items = 0;
    auto comp = [&] { return QStringLiteral("C%1").arg(comps++); };
    auto layer = [&] { return QStringLiteral("L%1").arg(layers++); };
    auto item = [&] { return QStringLiteral("I%1").arg(items++); };
    auto addComp = [&](const QString &id, const QString &name, int w, int h) {
        calls.append(QJsonObject{{"op", "addComp"}, {"comp", id}, {"name", name}, {"width", w}, {"height", h},
                                 {"pixelRatio", 1}, {"duration", s.duration}, {"frameRate", s.frameRate}});
    };
    auto addSolid = [&](const QString &c, const QString &l, const QJsonArray &col, int w, int h) {
        calls.append(QJsonObject{{"op", "addSolid"}, {"comp", c}, {"layer", l}, {"color", col},
                                 {"name", "Background"}, {"width", w}, {"height", h}, {"pixelRatio", 1}});
    };
    auto add = [&](const QString &c, const QString &source, const QString &l) {
        calls.append(QJsonObject{{"op", "add"}, {"comp", c}, {"source", source}, {"layer", l}});
    };
    auto set = [&](const QString &l, const QString &prop, int x, int y) {
        calls.append(QJsonObject{{"op", "setValue"}, {"layer", l}, {"prop", prop}, {"value", QJsonArray{x, y}}});
    };
    auto lock = [&](const QString &l) { calls.append(QJsonObject{{"op", "locked"}, {"layer", l}, {"value", true}}); };
    auto import = [&](const QString &i, const QString &file) {
        calls.append(QJsonObject{{"op", "importFile"}, {"item", i}, {"file", file}});
    };

    const int cw = ValInt(doc.outH), ch = ValInt(doc.outV);
    calls.append(QJsonObject{{"op", "beginUndoGroup"}, {"name", "Create Grids"}});
    const QString canvas = comp();
    addComp(canvas, doc.canvasName, cw, ch);
    calls.append(QJsonObject{{"op", "bgColor"}, {"comp", canvas}, {"value", colour(48, 63, 84)}});
    QString background = layer();
    addSolid(canvas, background, colour(0, 0, 0), cw, ch);
    for (const GridRow &g : doc.grids) {
        int r = 127, gr = 127, b = 127;
        if (s.randomColours) {
            // Separate statements fix the draw order as red, green, blue; as arguments of one call
            // their order would be unspecified. Nothing is drawn when random colours are off.
            r = randomComponent(rnd);
            gr = randomComponent(rnd);
            b = randomComponent(rnd);
        }
        const QSize size = g.pictureSize();
        // A grid of size 0 still gets a composition and solid of 1 by 1, while the picture name
        // below uses the unclamped size.
        const int w = std::max(1, size.width()), h = std::max(1, size.height());
        // background still names the previous solid here: L0 for the first grid, later the solid
        // of the grid before, which was already locked at the end of its round and so is locked
        // twice. Without grids L0 is never locked.
        lock(background);
        const QString grid = comp();
        addComp(grid, nameWithBreaks(g.name()), w, h);
        background = layer();
        addSolid(grid, background, colour(r, gr, b), w, h);
        QString gridLayer;
        // The picture layer takes its id before the placed layer. In the first grid the solid is
        // L1, the picture L2 and the placed layer L3; without a picture the placed layer is L2.
        if (s.withGrids && gridHasPicture(g)) {
            const QString i = item();
            import(i, gridPictureName(g.name(), size.width(), size.height()));
            gridLayer = layer();
            add(grid, i, gridLayer);
        }
        const QString placed = layer();
        add(canvas, grid, placed);
        set(placed, "anchorPoint", 0, 0);
        set(placed, "position", g.offsetX(), g.offsetY());
        lock(placed);
        // Locks come in the order placed layer, picture, solid, the reverse of their creation.
        if (!gridLayer.isEmpty())
            lock(gridLayer);
        lock(background);
    }
    if (s.includeGrids) {
        // The mask comes before the cursor picture, and both follow all grids, so their item and
        // layer ids continue from the last grid.
        for (const QString &file : {maskPictureName(doc.canvasName, cw, ch), cursorPictureName(doc.canvasName, cw, ch)}) {
            const QString i = item();
            import(i, file);
            const QString l = layer();
            add(canvas, i, l);
            set(l, "anchorPoint", 0, 0);
            set(l, "position", 0, 0);
            lock(l);
        }
    }
    calls.append(QJsonObject{{"op", "openInViewer"}, {"comp", canvas}});
    calls.append(QJsonObject{{"op", "endUndoGroup"}});
    return calls;
}

} // namespace tessaly::testing
