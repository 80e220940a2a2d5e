#pragma once
// The main window's view state beyond its named properties: the composer with
// its kept picture, the scrollbars' own numbers, what each grid picture was
// rendered from, and a record of the refresh path's calls.

#include "canvas/composer.h"
#include "canvas/viewmath.h"
#include "canvas/zoomcache.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace tessaly {

class Window1;
struct RenderInputs;
struct RenderResult;

// Stores a render of row index made from `in`: the row's picture (none when
// the render failed: the old one would show settings the row no longer has),
// what it was made from, the editor's scaled size after a success, and no
// re-render pending whatever the outcome.
void storeRender(Window1 *w, int index, const RenderInputs &in, const RenderResult &result);

// The composition's inputs as the window holds them now (selection,
// preferences, the kept canvas label corner).
CompositionInputs currentCompositionInputs(Window1 *w);

// Renders row index unless its picture was made from the inputs it has now,
// as the refresh path does. True when it rendered.
bool renderGridIfStale(Window1 *w, int index);
// True when row index's picture was rendered from the inputs the row has now.
bool rowPictureIsCurrent(Window1 *w, int index);
// Renders the given rows, several at once on the thread pool, and stores
// each result as BuildGrid does.
void renderGrids(Window1 *w, const QList<int> &rows);

class CanvasView : public QObject
{
    Q_OBJECT
public:
    explicit CanvasView(Window1 *window);

    CanvasComposer composer;

    // The scrollbars in the view's numbers; the QScrollBars mirror them.
    ScrollAxis hBar;
    ScrollAxis vBar;
    bool mirroring = false; // set while the view writes to a QScrollBar

    // What each grid picture was rendered from: picture (cache key) to the
    // key of its inputs. A row whose picture was made from the inputs it has
    // now is not rendered again.
    QHash<qint64, quint64> renderMarks;
    // Inputs whose picture could not be allocated, already told to the user.
    QSet<quint64> memoryRefusals;

    // The refresh path's calls, in order ("compose", "render 3",
    // "repaint editor", "repaint output"), kept while recording is on.
    bool recording = false;
    QStringList calls;
    void note(const QString &call)
    {
        if (recording)
            calls << call;
    }

    // The shown picture at a zoom below 100%, for the editor's paint.
    ZoomCache zoomCache;

signals:
    // The live output's canvas should repaint (the canvas picture changed).
    void liveOutputRepaintRequested();
};

} // namespace tessaly
