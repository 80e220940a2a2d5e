#pragma once
// The three exports for media tools, each a function from a snapshot of the
// document to the text of its file:
// - the compositing script (.jsx) that rebuilds the canvas as compositions,
// - the screen setup (.xml) with one slice per grid,
// - the outline (.svg) with one polygon per grid.
// Every export puts a grid where the canvas composer puts its picture: at
// the grid's offsets, the size of the rendered picture (exportArea).

#include "document/gridrow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace tessaly {

// What the exports read of the document.
struct ExportSnapshot
{
    QString outH = QStringLiteral("1920"); // canvas width text
    QString outV = QStringLiteral("1080"); // canvas height text
    QString canvasName;
    QList<GridRow> grids; // cells only; pictures are not read
};

// Uniform random numbers from 0 up to, not including, 1.
using UnitRandom = std::function<double()>;
// A generator with a fixed seed (tests), and the program's own.
UnitRandom seededUnitRandom(quint32 seed);
UnitRandom systemUnitRandom();
// The generator the windows' exports draw from: the program's own unless a
// test installed another (an empty function restores it).
UnitRandom exportRandom();
void setExportRandom(UnitRandom rnd);
// A random colour component: trunc(rnd x 255), 0..254.
int randomComponent(const UnitRandom &rnd);

// A grid's area on the canvas in pixels: where the composer puts its
// picture and the mask has its hole.
struct ExportArea
{
    qint64 x = 0, y = 0, width = 0, height = 0;
    qint64 right() const { return x + width; }
    qint64 bottom() const { return y + height; }
};
ExportArea exportArea(const GridRow &grid);
// True when the grid has a picture to import: both sides 1..32767.
bool gridHasPicture(const GridRow &grid);

// The Resolume Arena screen setup. Each text is followed by eol.
QString resolumeScreenSetup(const ExportSnapshot &doc, const QString &eol = QStringLiteral("\n"));

// The SVG outline; one random fill colour per grid, red, green, blue drawn
// in that order.
QString svgOutline(const ExportSnapshot &doc, const UnitRandom &rnd, const QString &eol = QStringLiteral("\n"));

struct ScriptSettings
{
    int frameRate = 25;         // AEframerate, zero rule applied by the caller
    int duration = 60;          // AEduration, likewise
    bool randomColours = true;  // AErandom: else every solid is grey 127
    bool withGrids = false;     // import each grid's picture
    bool includeGrids = false;  // the mask and cursor layers
};

struct ScriptExport
{
    QString text;
    // The picture files the script imports, in the order it imports them:
    // each grid's picture (withGrids), then the mask and the cursor
    // (includeGrids).
    QStringList pictureNames;
};

// The compositing script. Random colours draw red, green, blue per grid.
ScriptExport afterEffectsScript(const ExportSnapshot &doc, const ScriptSettings &settings, const UnitRandom &rnd,
                                const QString &eol = QStringLiteral("\n"));

// The maker's web address for the script's header comment, on one line.
QString makerAddress();

// Suggested file names of the three exports, cut to fit the file system
// (fittedFileName).
QString scriptFileName(const QString &canvasName);
QString resolumeFileName(const QString &canvasName);
QString svgFileName(const QString &canvasName);

} // namespace tessaly
