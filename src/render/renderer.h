#pragma once
// The render pass of one grid: draws a grid row's test pattern (tile fills,
// sweeps, gradient tiles, edges, tile IDs, overlays, name label with
// statistics, blanked tiles) into a new picture of the grid's size.
//
// The pass is a function of its inputs: it reads no window, no preference
// store and no application object. Window1::BuildGrid gathers the inputs and
// stores the result in the grid's row.

#include "core/ledtype.h"
#include "document/gridrow.h"
#include "document/palette.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace tessaly {

class PaintContext;

struct RenderInputs
{
    GridRow row;       // the grid's settings (its picture is not read)
    int rowIndex = 0;  // its index in the grid list, from 0
    CanvasSettings canvas; // text colour, edge mode, ID style, large text, drop shadow, grid numbers
    const PaletteTable *palette = nullptr; // nullptr: the standard table
    QList<Tile> blank; // blanked tiles of every grid
    LedTypeList types; // LED types, in list order

    // Preferences, as the pass uses them.
    QString customColour = QStringLiteral("#1B8F8B00,#6BD83500,#2F3E9200"); // "Custom Colour" list
    bool halfTilePos = true;  // half row at the bottom (else top)
    bool halfTileCol = false; // half column at the right (else left)
    bool brCursor = false;    // lift the logo above the bottom-right cursor label
    bool omitWeight = true;   // leave the weight out of the statistics
    int defRasterSize = 1;    // raster thickness less one; label and logo margins

    QImage logo;              // the logo picture (may be null)
    int logoOpacity = 0;      // transparency in percent, 0 opaque
    bool logoCenter = false;  // logo in the centre instead of the bottom-right corner

    bool canvasView = false;  // the editor shows the canvas (grid number prefixes)
    int selectedRow = -1;     // the grid list's selected row, -1 none
    bool win2Open = false;    // the live output is open
    QString bgOveride = QStringLiteral("Normal"); // live colour override
    QColor gradStartCol = QColor(0, 0, 0, 0);     // colour gradient tiles blend with
    QImage colorbars;         // the shipped colour-bar picture (may be null)
    double scaleFactor = 1.0; // the window's display scale, for the debug log only

    // How the picture is painted. Auto: large pictures are painted in bands
    // of rows on several threads, small ones as the pass goes; Single: as
    // the pass goes, on the calling thread; Bands: in bands whatever the
    // size. Every way gives the same pixels. Painting in bands records the
    // pass first, so a pass of more than MaxRecordedOps operations (a grid
    // of very many tiles) is painted as it goes in every way.
    enum class Painting { Auto, Single, Bands };
    Painting painting = Painting::Auto;
    int bandHeight = 0;       // rows per band, 0 the default
};

// A hash of everything the pass reads, so that a picture can be known to be
// made from the inputs a grid has now: the row's settings (not its picture),
// its blanked tiles, the canvas settings, preferences, types, logo and view
// values it draws with, pictures by cache key. How it is painted and the
// display scale (read by the log only) are left out: they change no pixel.
size_t qHash(const RenderInputs &in, size_t seed = 0);

struct RenderResult
{
    enum class Outcome {
        Rendered, // picture holds the grid's test pattern
        NoGrid,   // a tile side reads as 0: nothing drawn
        BadSize,  // the picture size lies outside 1..32767
        OutOfMemory, // the picture could not be allocated: the grid is too large for memory
    };
    Outcome outcome = Outcome::NoGrid;
    QImage picture;

    // Working values of the pass, for checks.
    QList<QColor> tileColours;
    int colourBarHeight = 0;
    QRect logoRect;          // fitted logo place (empty without a usable logo)
    bool compactTwoPart = false; // the compact label took the two-part layout
};

RenderResult renderGrid(const RenderInputs &in);

// Renders several grids, each as renderGrid would (the same results, in
// order): the passes run at once on the shared pool and this thread, then
// the bands of all the pictures are painted as one list of work there.
QList<RenderResult> renderGrids(const QList<RenderInputs> &inputs);

// ---- Pieces of the pass, exposed for their callers and for checks ----

// "Sequential" and the other tile ID styles.
enum TileIdStyle { IdRowCol = 0, IdColRow = 1, IdColumnLetters = 2, IdRowLetters = 3, IdSequential = 4 };

// Letter code of n (from 1): A..Z, AA..DZ, then A again.
QString idLetters(qint64 n);
// The tile ID label, without the grid number prefix.
QString tileLabel(int style, qint64 r, qint64 c, double cols);

// The fill colours of a background pattern, framed: &c3F3F3F, the pattern's
// colours, &c000000. "Random" draws 14 new colours each call.
QList<QColor> tileColoursFor(const QString &background, const PaletteTable &palette,
                             const QString &customColour);

// The grid's statistics after base (Stats box, LED type by product name).
// fromLargeText adds the "Whole = " debug line as the large-text label does.
QString statisticsText(const GridRow &row, const QString &base, const LedTypeList &types,
                       bool omitWeight, bool fromLargeText = false);

// Painting in bands records every drawing operation of the pass first, some
// 200 bytes each: a pass estimated to draw more than this many (some 40 MB of
// recording) is painted as it goes instead.
constexpr qint64 MaxRecordedOps = 200000;

// An upper bound of the drawing operations of a pass over a grid of cols x
// rows tiles (a half tile counted whole) and a picture of picWidth x
// picHeight: per tile a fill, an outline of four and an ID; the sweeps'
// lines; overlays, labels and blanked tiles.
qint64 estimatedPaintOps(const RenderInputs &in, double cols, double rows, int picWidth, int picHeight);

// Whether a pass is recorded and painted in bands.
bool paintsInBands(RenderInputs::Painting painting, double picWidth, double picHeight, qint64 estimatedOps);

// Whether a pass over in is likely to take over half a second (a picture of
// LongWorkPixels or more, or a grid of very many tiles): the window shows
// the wait cursor meanwhile.
bool renderTakesLong(const RenderInputs &in);

// Text sizes of the stages.
double baseTextSize(int tileX, int tileY);                 // set when the pass starts
double tileIdTextSize(double cols, int picWidth, int w, int h);
double compactTextSize(int picWidth);
double sizeLineTextSize(int picWidth);

// The size of the large-text label's name: the largest of 250, 245, ... 0 at
// which, bold, its widest line is no wider than widthLimit and its height,
// wrapped at wrapWidth, no more than maxHeight. Leaves g at that size, bold.
double largeTextSize(PaintContext &g, const QString &name, double widthLimit, double wrapWidth, double maxHeight);

// A picture's size at the editor's zoom (factor formed first, truncated).
int scaledSide(int side, double mScale);

} // namespace tessaly
