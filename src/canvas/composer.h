#pragma once
// The canvas picture: every grid's stored picture at its offsets on a canvas
// of the document's size, with the origin cursors and their labels, the
// raster box and the canvas label, or the mask picture instead; and the two
// pictures of the compositing export (overlays only, and the plain mask).
//
// Composition is a function of the document's settings and the stored row
// pictures. CanvasComposer keeps its last picture and what it was made from,
// so that a composition after a change of some grids redraws only the area
// those grids cover (before and after the change); the result is the same
// picture a composition from scratch gives.

#include "document/gridrow.h"
#include "render/paintcontext.h" // MaxPictureSide

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

namespace tessaly {

class GridDocument;

// The preferences the composition reads.
struct CompositionPrefs
{
    bool fullcursor = true;    // full origin lines from the canvas edges
    bool brCursor = false;     // the bottom-right label
    double defRasterSize = 1;  // extra offset of the labels
    int maskOffset = 0;        // inset of the mask holes (all-grids mode)

    bool operator==(const CompositionPrefs &) const = default;
};

struct CompositionInputs
{
    QString outH = QStringLiteral("1920"); // canvas width text
    QString outV = QStringLiteral("1080"); // canvas height text
    QString canvasName;                    // empty: no canvas label
    int TP = 0;                            // canvas label position, 0..5, 6 none
    bool transparentCanvas = false;
    bool maskMode = false;
    bool gridSolo = false;
    bool raster = true;                    // the raster box
    bool originCursor = true;
    int selectedRow = -1;                  // lowest selected grid list row, -1 none
    QList<GridRow> grids;                  // rows with their stored pictures
    CompositionPrefs prefs;
    QPoint textPos;                        // canvas label corner before this composition
    QFont font;                            // overlay text font (the default font)

    int width() const { return ValInt(outH); }
    int height() const { return ValInt(outV); }
    // The row drawn alone in solo mode, or -1 for all-grids mode.
    int soloRow() const;
};

// Takes the inputs from the document. The selection, preferences and the
// kept label position come from the window.
CompositionInputs compositionInputs(const GridDocument &document, int selectedRow,
                                    const CompositionPrefs &prefs, QPoint textPos);

// True when the canvas sides lie within 1..32767; otherwise error says why.
bool canvasSizeAcceptable(const CompositionInputs &in, QString *error = nullptr);

struct ComposeResult
{
    bool ok = false;
    QString error;      // why the picture was refused
    QPoint textPos;     // canvas label corner after the composition
};

class CanvasComposer
{
public:
    // Composes the canvas picture into `canvas` (the holder the rest of the
    // program reads). On refusal (a side outside 1..32767, or no memory for
    // the picture) `canvas` keeps the picture it held and ok is false.
    // A picture handed out before is never drawn into while someone else
    // still holds it.
    ComposeResult compose(const CompositionInputs &in, QImage &canvas);

    // Forgets the kept picture: the next composition starts from scratch.
    void reset();

    // Rows per band: an area to draw (the whole canvas, or the changed
    // area) is drawn in bands of rows at once on the shared pool and the
    // calling thread, or as a whole on the calling thread when it spans
    // no more rows than a band. 0 (the default) chooses by the area's size.
    // The pixels are the same either way.
    void setBandHeight(int rows) { m_bandHeight = rows; }

    // What the last successful call did: for a partial composition, the
    // area drawn again and the cache key of the picture it started from
    // (everything outside the area is that picture's). A view that keeps
    // something made from that picture need only redo the area.
    enum class Work { None, Reused, Partial, Full };
    Work lastWork() const { return m_lastWork; }
    QRegion lastDirtyArea() const { return m_lastDirty; }
    QRect lastDirtyBounds() const { return m_lastDirty.boundingRect(); }
    qint64 lastBaseKey() const { return m_lastBase; }

private:
    struct RowKey
    {
        std::array<QString, 6> text;
        bool ids = false;
        qint64 picture = 0;
        bool operator==(const RowKey &) const = default;
    };
    struct GlobalKey
    {
        int width = 0, height = 0;
        QString outH, outV, canvasName;
        int TP = 0;
        bool transparentCanvas = false, maskMode = false, raster = false, originCursor = false;
        int soloRow = -1;
        int rowCount = 0;
        CompositionPrefs prefs;
        QPoint textPos;
        QString font;
        bool operator==(const GlobalKey &) const = default;
    };

    QImage m_last;
    bool m_valid = false;
    GlobalKey m_key;
    QList<RowKey> m_rowKeys;
    QList<QRegion> m_footprints;
    QPoint m_lastTextPos;
    Work m_lastWork = Work::None;
    QRegion m_lastDirty;
    qint64 m_lastBase = 0;
    int m_bandHeight = 0;
};

// The overlays alone on transparency: every grid's origin cursor with its
// labels, the frame round the canvas and the canvas label (unless TP is 6,
// drawn even with an empty canvas name). Exactly the canvas size in pixels.
// Null picture when the size is refused.
QImage composeCursor(const CompositionInputs &in, QPoint *textPos, QString *error = nullptr);

// Opaque black with every grid's exact rectangle transparent. Exactly the
// canvas size in pixels. Null picture when the size is refused.
QImage composeMask(const CompositionInputs &in, QString *error = nullptr);

} // namespace tessaly
