/*
 * Turns a document snapshot into three kinds of export text: an XML screen setup, an SVG outline
 * and a script that builds compositions. Each builder writes a head, one block per grid in list
 * order and a tail through a LineWriter, and returns the text without writing a file. The script
 * builder also returns the names of the pictures its script imports, collected as the import lines
 * are written. Random colours are drawn from a source passed in by the caller; exportRandom
 * supplies the installed source or, failing that, the system one.
 */
#include "exports/mediaexports.h"

#include "canvas/composer.h"
#include "core/picturenames.h"
#include "core/platform.h"
#include "exports/exportescapers.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <memory>

#ifndef TESSALY_MAKER_URL
// Used when the build does not define the address; makerAddress puts it into the head of the
// script.
#define TESSALY_MAKER_URL "https://www.nembrook.example"
#endif

namespace tessaly {

// ---- Random colours ----------------------------------------------------------

UnitRandom seededUnitRandom(quint32 seed)
{
    // The generator sits behind a shared pointer, so copies of the returned function continue one
    // common sequence instead of each starting again from the seed.
    auto generator = std::make_shared<QRandomGenerator>(seed);
    return [generator] { return generator->generateDouble(); };
}

UnitRandom systemUnitRandom()
{
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

namespace {
UnitRandom &installedRandom()
{
    // Starts out empty, which exportRandom takes to mean that no source has been installed.
    static UnitRandom rnd;
    return rnd;
}
} // namespace

UnitRandom exportRandom()
{
    // The source is returned by value, so a later setExportRandom does not replace one that an
    // export has already fetched.
    return installedRandom() ? installedRandom() : systemUnitRandom();
}

void setExportRandom(UnitRandom rnd)
{
    // Passing an empty function brings the system source back.
    installedRandom() = std::move(rnd);
}

int randomComponent(const UnitRandom &rnd)
{
    // Scales by 255 and cuts off the fraction: 0.5 gives 127 and 0.999 gives 254. A source below 1
    // never yields 255, and the clamp keeps an exact 1.0 at 254 as well. An empty source counts as
    // 0.
    const double r = rnd ? rnd() : 0.0;
    return std::clamp(int(std::trunc(r * 255.0)), 0, 254);
}

// ---- Grid areas --------------------------------------------------------------

ExportArea exportArea(const GridRow &grid)
{
    // The size is passed on unchanged, without the minimum of 1 that the script applies to its
    // compositions.
    const QSize size = grid.pictureSize();
    return ExportArea{grid.offsetX(), grid.offsetY(), size.width(), size.height()};
}

bool gridHasPicture(const GridRow &grid)
{
    // Both sides must lie between 1 and MaxPictureSide, limits included. The script imports a
    // picture only for grids that pass this test.
    const QSize size = grid.pictureSize();
    return size.width() >= 1 && size.height() >= 1 && size.width() <= MaxPictureSide
        && size.height() <= MaxPictureSide;
}

namespace {

QString num(qint64 value)
{
    return Str(value);
}

// Writes texts, each followed by the line end.
class LineWriter
{
public:
    explicit LineWriter(const QString &eol)
        : m_eol(eol)
    {
    }
    void line(const QString &text)
    {
        // Only the end of each text gets the chosen line end; breaks inside a text stay as they
        // are. The line end must itself contain a line break, because some script statements end
        // without a semicolon and the SVG start tag is split between two calls.
        m_out += text;
        m_out += m_eol;
    }
    QString text() const { return m_out; }

private:
    QString m_eol;
    QString m_out;
};

} // namespace

// ---- Screen setup --------------------------------------------------------------

QString resolumeScreenSetup(const ExportSnapshot &doc, const QString &eol)
{
    LineWriter out(eol);
    // outH is the width and outV the height. Both are texts here and go into attributes as they
    // stand, so they are escaped like names.
    const QString w = xmlAttributeText(doc.outH);
    const QString h = xmlAttributeText(doc.outV);
    out.line(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<XmlState name=\"Test\">\n<versionInfo "
                            "name=\"Resolume Arena\" majorVersion=\"6\" minorVersion=\"1\" microVersion=\"0\" "
                            "revision=\"61231\"/>\n<ScreenSetup name=\"ScreenSetup\">\n<Params "
                            "name=\"ScreenSetupParams\"/>\n<screens>\n<Screen name=\"Screen 1\" "
                            "uniqueId=\"1540993259468\">\n\n\n<layers>\n"));
    for (const GridRow &g : doc.grids) {
        const ExportArea a = exportArea(g);
        // Whole-number thirds of the area, used for the inner points of the warp lattice below.
        const qint64 dx = a.width / 3;
        const qint64 dy = a.height / 3;
        auto vertex = [](qint64 x, qint64 y) {
            return QStringLiteral("<v x=\"") + num(x) + QStringLiteral("\" y=\"") + num(y) + QStringLiteral("\"/>\n");
        };
        // The corners run from top left to top right, bottom right and bottom left. The same text
        // serves as input and output rectangle, so the slice is neither moved nor scaled.
        const QString rect = vertex(a.x, a.y) + vertex(a.right(), a.y) + vertex(a.right(), a.bottom())
            + vertex(a.x, a.bottom());
        out.line(QStringLiteral("<Slice >\n\t\t\t\t\t\t<Params name=\"Common\">\n\t\t\t\t\t\t\t<Param name=\"Name\" "
                                "default=\"Layer\" value=\"")
                 + xmlAttributeText(g.name())
                 + QStringLiteral("\"/>\n\n\t\t\t\t\t\t</Params>\n\t\t\t\t\t\t\n\t\t\t\t\t\t\n\t\t\t\t\t\t<InputRect "
                                  "orientation=\"0\">\n"));
        out.line(rect);
        out.line(QStringLiteral("</InputRect>"));
        out.line(QStringLiteral("<OutputRect orientation=\"0\">"));
        out.line(rect);
        out.line(QStringLiteral("</OutputRect>\n\t\t\t\t\t\t<Warper>\n\t\t\t\t\t\t\t<Params "
                                "name=\"Warper\">\n\t\t\t\t\t\t\t\t<ParamChoice name=\"Point Mode\" "
                                "default=\"PM_LINEAR\" value=\"PM_LINEAR\" "
                                "storeChoices=\"0\"/>\n\t\t\t\t\t\t\t\t<Param name=\"Flip\" default=\"0\" "
                                "value=\"0\"/>\n\t\t\t\t\t\t\t</Params>\n\t\t\t\t\t\t\t<BezierWarper "
                                "controlWidth=\"4\" controlHeight=\"4\">\n\t\t\t\t\t\t\t\t<vertices>"));
        QString lattice;
        // The last row and column use the true edge instead of three steps, so the remainder of
        // the division ends up in the last cell. With x 0, width 100 and the right edge at 100, dx
        // is 33 and the columns are 0, 33, 66 and 100.
        const qint64 ys[4] = {a.y, a.y + dy, a.y + 2 * dy, a.bottom()};
        const qint64 xs[4] = {a.x, a.x + dx, a.x + 2 * dx, a.right()};
        // Rows outside, columns inside: 16 points, left to right and then down, matching the 4 by
        // 4 control size declared above. Swapping the loops would transpose the lattice.
        for (qint64 y : ys) {
            for (qint64 x : xs)
                lattice += vertex(x, y);
        }
        out.line(lattice
                 + QStringLiteral("</vertices>\n\t\t\t\t\t\t\t</BezierWarper>\n\t\t\t\t\t\t\t\n\t\t\t\t\t\t</"
                                  "Warper>\n\t\t\t\t\t</Slice>"));
    }
    out.line(QStringLiteral("</layers>\n\t\t\t\t<OutputDevice>"));
    out.line(QStringLiteral("<OutputDeviceVirtual name=\"Screen 1\" deviceId=\"VirtualScreen 1\" "
                            "idHash=\"10094742552620344504\" width=\"")
             + w + QStringLiteral("\" height =\"") + h + QStringLiteral("\">"));
    out.line(QStringLiteral("<Params name=\"Params\">"));
    // The output size appears both as default and as current value, and must agree with the width
    // and height of the device element above.
    out.line(QStringLiteral("<ParamRange name=\"Width\" default=\"") + w + QStringLiteral("\" value =\"") + w
             + QStringLiteral("\"/>"));
    out.line(QStringLiteral("<ValueRange name=\"defaultRange\" min=\"1\" max=\"16384\"/>"));
    out.line(QStringLiteral("<ParamRange name=\"Height\" default=\"") + h + QStringLiteral("\" value=\"") + h
             + QStringLiteral("\"/>"));
    out.line(QStringLiteral("</Params>\n\t\t\t\t\t</OutputDeviceVirtual>\n\t\t\t\t</OutputDevice>\n\t\t\t</"
                            "Screen>\n\t\t</screens>\n\t\n\t</ScreenSetup>\n</XmlState>\n"));
    return out.text();
}

// ---- Outline -------------------------------------------------------------------

QString svgOutline(const ExportSnapshot &doc, const UnitRandom &rnd, const QString &eol)
{
    LineWriter out(eol);
    const QString w = xmlAttributeText(doc.outH);
    const QString h = xmlAttributeText(doc.outV);
    // The start tag stays open here and is closed by the next line; the line end between them
    // separates two attributes.
    out.line(QStringLiteral("<svg version=\"1.1\" id=\"layer\" xmlns=\"http://www.w3.org/2000/svg\" "
                            "xmlns:xlink=\"http://www.w3.org/1999/xlink\""));
    // The viewBox repeats width and height, so one unit in the polygon points is one canvas pixel.
    out.line(QStringLiteral("xml:space=\"preserve\" x=\"0\" y=\"0\" width=\"") + w + QStringLiteral("\" height=\"")
             + h + QStringLiteral("\" viewBox=\"0 0 ") + w + QLatin1Char(' ') + h + QStringLiteral("\">"));
    // SVG paints in document order, so where grids overlap the later one in the list covers the
    // earlier.
    for (const GridRow &g : doc.grids) {
        // Three separate statements fix the order of the draws as red, green, blue, so a seeded
        // source gives the same colours on each run.
        const int r = randomComponent(rnd);
        const int gr = randomComponent(rnd);
        const int b = randomComponent(rnd);
        // Each component is padded to two hex digits, without which the colour would lose its
        // length: 127, 5, 254 gives 7F05FE.
        const QString fill = QStringLiteral("%1%2%3")
                                 .arg(r, 2, 16, QLatin1Char('0'))
                                 .arg(gr, 2, 16, QLatin1Char('0'))
                                 .arg(b, 2, 16, QLatin1Char('0'))
                                 .toUpper();
        const ExportArea a = exportArea(g);
        // x and y alternate, starting at the top left corner and going round by way of the top
        // right.
        const QString points = QStringList{num(a.x), num(a.y), num(a.right()), num(a.y), num(a.right()),
                                           num(a.bottom()), num(a.x), num(a.bottom())}
                                   .join(QLatin1Char(' '));
        out.line(QStringLiteral("<polygon id=\"") + xmlAttributeText(g.name()) + QStringLiteral("\" fill=\"#") + fill
                 + QStringLiteral("\" points=\"") + points + QStringLiteral("\"></polygon>"));
    }
    out.line(QStringLiteral("</svg>"));
    return out.text();
}

// ---- Compositing script ----------------------------------------------------------

QString makerAddress()
{
    // The address is written after a // in the script, so a line break in it would end the comment
    // and leave the rest to be run as code.
    QString url = QString::fromUtf8(TESSALY_MAKER_URL);
    // One comment line whatever the build setting holds.
    url.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029; });
    return url;
}

ScriptExport afterEffectsScript(const ExportSnapshot &doc, const ScriptSettings &settings, const UnitRandom &rnd,
                                const QString &eol)
{
    // The script reuses its variables from block to block (compW, compH, backgroundLayer,
    // mylayer), so each block depends on what the ones before it assigned, and their order
    // matters.
    ScriptExport result;
    LineWriter out(eol);
    // The quote given to the escaper must be the one the script template puts around the text:
    // single quotes for composition names, double quotes for file names.
    auto str1 = [](const QString &text) { return scriptStringContent(text, QLatin1Char('\''), LineBreakMark::Escape); };
    auto fileStr = [](const QString &text) {
        return scriptStringContent(text, QLatin1Char('"'), LineBreakMark::Escape);
    };
    // The script needs bare numbers, so the size texts are parsed here, unlike in the two XML
    // formats.
    const int canvasW = ValInt(doc.outH);
    const int canvasH = ValInt(doc.outV);

    // The canvas composition comes first because the grid blocks add their layers to it. Its
    // length and frame rate variables are set once and serve the grid compositions too.
    out.line(QStringLiteral("{\n"
                            "  // Script generated from Tessaly\n"
                            "  // ")
             + makerAddress()
             + QStringLiteral("\n"
                              "  // Create script undo group\n"
                              "\n"
                              "  app.beginUndoGroup(\"Create Grids\");\n"
                              "\n"
                              "  // create project if necessary\n"
                              "\n"
                              "  var proj = app.project;\n"
                              "  if(!proj) proj = app.newProject();\n"
                              "\n"
                              "  //Canvas\n"
                              "\n"
                              "  var compW = ")
             + num(canvasW) + QStringLiteral(";\n  var compH = ") + num(canvasH)
             + QStringLiteral("; // comp height\n  var compL = ") + num(settings.duration)
             + QStringLiteral(";  // comp length (seconds)\n  var compRate = ") + num(settings.frameRate)
             + QStringLiteral("; // comp frame rate\n"
                              "  var compBG = [48/255,63/255,84/255] // comp background color\n"
                              "  \n"
                              "  var myItemCollection = app.project.items;\n"
                              "  var canvas = myItemCollection.addComp('")
             + str1(doc.canvasName)
             + QStringLiteral("',compW,compH,1,compL,compRate);\n"
                              "  canvas.bgColor = compBG;\n"
                              "\n"
                              "  var backgroundLayer = canvas.layers.addSolid([0/255,0/255,0/255], \"Background\", "
                              "compW, compH, 1)"));

    for (const GridRow &g : doc.grids) {
        // Mid grey for every grid unless random colours are on; in that case alone is the source
        // drawn from.
        int r = 127, gr = 127, b = 127;
        if (settings.randomColours) {
            r = randomComponent(rnd);
            gr = randomComponent(rnd);
            b = randomComponent(rnd);
        }
        const QSize size = g.pictureSize();
        // A grid without a picture size still gets a composition of at least 1 by 1.
        const int w = std::max(1, size.width());
        const int h = std::max(1, size.height());
        // backgroundLayer is locked before it is reassigned: in the first block it is still the
        // canvas background, later the one of the preceding grid. Grid names are escaped with
        // Keep, so the mark reads as a line break, while the canvas name above keeps it as two
        // characters.
        out.line(QStringLiteral("  var compW = ") + num(w) + QStringLiteral(";\n  var compH = ") + num(h)
                 + QStringLiteral("; // comp height\n"
                                  "  backgroundLayer.locked = true;\n"
                                  "\n"
                                  "  \n"
                                  "  \n"
                                  "  var myItemCollection = app.project.items;\n"
                                  "  var grid = myItemCollection.addComp('")
                 + scriptStringContent(g.name(), QLatin1Char('\''), LineBreakMark::Keep)
                 + QStringLiteral("',compW,compH,1,compL,compRate);\n"
                                  "  \n"
                                  "  var backgroundLayer = grid.layers.addSolid([")
                 + num(r) + QStringLiteral("/255,") + num(gr) + QStringLiteral("/255,") + num(b)
                 + QStringLiteral("/255], \"Background\", compW, compH, 1)"));
        // Held in a flag because the script variable gridlayer is assigned only on import, and the
        // lock further down must be written for the same grids.
        const bool imported = settings.withGrids && gridHasPicture(g);
        if (imported) {
            // Built from the real picture size, not the raised w and h. The same name goes into
            // the list and the script, so a picture must be saved under exactly this name to be
            // found.
            const QString name = gridPictureName(g.name(), size.width(), size.height());
            result.pictureNames << name;
            out.line(QStringLiteral("  var gridimport = app.project.importFile(new ImportOptions(new File(\"")
                     + fileStr(name) + QStringLiteral("\")));\n  var gridlayer = grid.layers.add(gridimport)"));
        }
        // Moving the anchor from the centre to the top left corner makes the position equal to the
        // grid's offset. With a centred anchor, a 200 by 100 grid at offset 100,50 would have its
        // corner at 0,0.
        out.line(QStringLiteral("  var mylayer = canvas.layers.add(grid);\n"
                                "  var myPosition = mylayer.property(\"position\");\n"
                                "  var myAnchor = mylayer.property(\"anchorPoint\");\n"
                                "  myAnchor.setValue([0,0]);\n"
                                "  myPosition.setValue([")
                 + num(g.offsetX()) + QLatin1Char(',') + num(g.offsetY()) + QStringLiteral("]);\n"));
        // The lock on gridlayer is left out without an import, since the variable would be
        // undefined or still refer to an earlier grid's picture.
        out.line(QStringLiteral("  mylayer.locked = true;\n")
                 + (imported ? QStringLiteral("  gridlayer.locked = true;\n") : QString())
                 + QStringLiteral("  backgroundLayer.locked = true;"));
    }

    // These two pictures carry the canvas size in their names and are placed at 0,0. They are
    // added after all grids, mask first and cursor second, and new layers go on top of the stack.
    if (settings.includeGrids) {
        const QStringList names{maskPictureName(doc.canvasName, canvasW, canvasH),
                                cursorPictureName(doc.canvasName, canvasW, canvasH)};
        for (const QString &name : names) {
            result.pictureNames << name;
            out.line(QStringLiteral("  var gridimport = app.project.importFile(new ImportOptions(new File(\"")
                     + fileStr(name)
                     + QStringLiteral("\")));\n"
                                      "  var mylayer = canvas.layers.add(gridimport);\n"
                                      "  var myPosition = mylayer.property(\"position\");\n"
                                      "  var myAnchor = mylayer.property(\"anchorPoint\");\n"
                                      "  myAnchor.setValue([0,0]);\n"
                                      "  myPosition.setValue([0,0]);\n"
                                      "mylayer.locked = true;"));
        }
    }

    // Ends the undo group begun in the head, so the whole build can be undone in one step, and
    // closes the brace that opens the script.
    out.line(QStringLiteral("  canvas.openInViewer();\n  app.endUndoGroup();\n}"));
    result.text = out.text();
    return result;
}

// ---- Suggested file names ----------------------------------------------------------

QString scriptFileName(const QString &canvasName)
{
    // The canvas name goes in unescaped, since this is a file name and not file content;
    // fittedFileName gets it apart from the prefix and extension, as in the two functions below.
    return fittedFileName(QStringLiteral("AE script - "), canvasName, QStringLiteral(".jsx"));
}

QString resolumeFileName(const QString &canvasName)
{
    return fittedFileName(QStringLiteral("Resolume Export - "), canvasName, QStringLiteral(".xml"));
}

QString svgFileName(const QString &canvasName)
{
    return fittedFileName(QStringLiteral("SVG Export - "), canvasName, QStringLiteral(".svg"));
}

} // namespace tessaly
