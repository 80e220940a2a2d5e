// Composition, refresh path and the editor view of the main window.
#include "document/window1.h"

#include "canvas/canvasview.h"
#include "canvas/checkerboard.h"
#include "canvas/composer.h"
#include "canvas/editorcanvas.h"
#include "canvas/viewmath.h"
#include "core/debuglog.h"
#include "core/gridprefs.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/formcontrols.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "render/busycursor.h"
#include "render/renderer.h"

namespace tessaly {

CanvasView::CanvasView(Window1 *window)
    : QObject(window)
{
}

CanvasView *Window1::canvasView()
{
    if (!m_canvasView)
        m_canvasView = new CanvasView(this);
    return m_canvasView;
}

namespace {

// ---- Inputs -------------------------------------------------------------

CompositionPrefs compositionPrefs()
{
    const GridPrefs read = readGridPrefs();
    CompositionPrefs prefs;
    prefs.fullcursor = read.fullcursor;
    prefs.brCursor = read.brCursor;
    prefs.defRasterSize = read.defRasterSize;
    prefs.maskOffset = read.maskOffset;
    return prefs;
}


CompositionInputs currentInputs(Window1 *w)
{
    return compositionInputs(*w->document(), w->selectedRow(), compositionPrefs(),
                             QPoint(w->TextXPos, w->TextYPos));
}

QImage rowPicture(const Window1 *w, int index)
{
    const GridDocument *doc = w->document();
    return doc->isValidRow(index) ? doc->rowAt(index).picture : QImage();
}

QImage shownPicture(const Window1 *w)
{
    return w->GorC ? w->OutCanvas : rowPicture(w, w->PicIndex);
}

// ---- What a grid picture is rendered from --------------------------------

// The key of the pixels a render of `in` gives: the renderer's own inputs,
// less the view values where they draw nothing. The canvas view draws grid
// number prefixes only with grid numbers on; the colour key held fills only
// the selected grid, and only while the live output is open. So a grid list
// loaded in the canvas view and shown in the grid view, or a new selection,
// renders nothing again.
quint64 renderedPixelsKey(RenderInputs in)
{
    if (!in.canvas.gridNumbers)
        in.canvasView = false;
    const bool keyFill = !sameText(in.bgOveride, QStringLiteral("Normal")) && in.win2Open
        && in.selectedRow == in.rowIndex;
    if (!keyFill) {
        in.bgOveride = QStringLiteral("Normal");
        in.selectedRow = -1;
        in.win2Open = false;
    }
    return qHash(in);
}

// The key of what row index is rendered from now.
quint64 renderKey(const Window1 *w, int index)
{
    return renderedPixelsKey(w->renderInputs(index));
}

// True when row index's picture was rendered from the inputs it has now. A
// picture that someone else rendered since (the grid list editor renders the
// row it changed before it refreshes) counts as made from the current inputs.
bool gridIsCurrent(Window1 *w, int index)
{
    const QImage &picture = w->document()->rowAt(index).picture;
    if (picture.isNull())
        return false;
    CanvasView *cv = w->canvasView();
    const quint64 key = renderKey(w, index);
    const auto it = cv->renderMarks.constFind(picture.cacheKey());
    if (it != cv->renderMarks.constEnd())
        return *it == key;
    cv->renderMarks.insert(picture.cacheKey(), key);
    return true;
}

void markRendered(Window1 *w, int index, quint64 key)
{
    CanvasView *cv = w->canvasView();
    const QImage &picture = w->document()->rowAt(index).picture;
    if (!picture.isNull())
        cv->renderMarks.insert(picture.cacheKey(), key);
    // Forget pictures that no row holds any more.
    if (cv->renderMarks.size() > 2 * w->document()->count() + 16) {
        QSet<qint64> live;
        for (const GridRow &g : w->document()->rows())
            live.insert(g.picture.cacheKey());
        for (auto m = cv->renderMarks.begin(); m != cv->renderMarks.end();)
            m = live.contains(m.key()) ? std::next(m) : cv->renderMarks.erase(m);
    }
}


} // namespace

// Renders the given grids. They are independent of one another, so several
// are rendered at once on the thread pool and this thread (one at a time in
// debug mode, whose log is kept on the main thread and in order).
void renderGrids(Window1 *w, const QList<int> &rows)
{
    CanvasView *cv = w->canvasView();
    if (rows.size() > 1 && !DebugLog::enabled()) {
        QList<RenderInputs> inputs;
        bool takesLong = false;
        for (int i : rows) {
            inputs << w->renderInputs(i);
            takesLong = takesLong || renderTakesLong(inputs.back());
        }
        const BusyCursor busy(takesLong);
        const QList<RenderResult> results = tessaly::renderGrids(inputs);
        for (qsizetype k = 0; k < rows.size(); ++k) {
            cv->note(QStringLiteral("render %1").arg(rows[k]));
            storeRender(w, rows[k], inputs[k], results[k]);
        }
        return;
    }
    for (int i : rows) {
        cv->note(QStringLiteral("render %1").arg(i));
        w->BuildGrid(i);
    }
}

namespace {

// Renders row index unless its picture is current; either way the shown
// grid is then up to date and no re-render is pending.
void renderIfStale(Window1 *w, int index)
{
    if (!w->document()->isValidRow(index))
        return;
    if (gridIsCurrent(w, index))
        w->rebuild = false;
    else
        renderGrids(w, {index});
}

// ---- Repaints and scrollbars ---------------------------------------------

void requestEditorRepaint(Window1 *w)
{
    w->canvasView()->note(QStringLiteral("repaint editor"));
    if (w->Canvas1)
        w->Canvas1->update();
}

void requestOutputRepaint(Window1 *w)
{
    w->canvasView()->note(QStringLiteral("repaint output"));
    emit w->canvasView()->liveOutputRepaintRequested();
}

void mirrorScrollBar(Window1 *w, Qt::Orientation o)
{
    CanvasView *cv = w->canvasView();
    QScrollBar *bar = o == Qt::Horizontal ? w->HorizontalScrollBar : w->VerticalScrollBar;
    if (!bar)
        return;
    const ScrollAxis &axis = o == Qt::Horizontal ? cv->hBar : cv->vBar;
    cv->mirroring = true;
    bar->setRange(0, std::max(axis.maximum, 0));
    bar->setValue(axis.value);
    if (bar->isVisibleTo(bar->parentWidget()) != axis.visible || bar->isHidden() == axis.visible)
        bar->setVisible(axis.visible);
    cv->mirroring = false;
}

// A new value of a scrollbar: the picture moves by the change, opposite to it.
void setScrollValue(Window1 *w, Qt::Orientation o, int value)
{
    CanvasView *cv = w->canvasView();
    ScrollAxis &axis = o == Qt::Horizontal ? cv->hBar : cv->vBar;
    value = axis.clamped(value);
    if (value != axis.value) {
        const int d = axis.value - value;
        axis.value = value;
        if (o == Qt::Horizontal) {
            w->mXScroll += d;
            w->mHorizontalScrollBarLast = value;
        } else {
            w->mYScroll += d;
            w->mVerticalScrollBarLast = value;
        }
        if (w->Canvas1)
            w->Canvas1->update();
    }
    mirrorScrollBar(w, o);
}

void setZoomLabel(Window1 *w, const QString &text)
{
    if (w->zoom)
        w->zoom->setText(text);
}

QSize viewSize(const Window1 *w)
{
    return w->Canvas1 ? w->Canvas1->size() : QSize(0, 0);
}

} // namespace

void storeRender(Window1 *w, int index, const RenderInputs &in, const RenderResult &result)
{
    const bool rendered = result.outcome == RenderResult::Outcome::Rendered;
    w->document()->setPicture(index, rendered ? result.picture : QImage());
    if (rendered) {
        w->scaledWidth = scaledSide(result.picture.width(), w->mScale);
        w->scaledHeight = scaledSide(result.picture.height(), w->mScale);
        markRendered(w, index, renderedPixelsKey(in));
    }
    if (result.outcome == RenderResult::Outcome::OutOfMemory) {
        // Told once for the inputs that failed, not at every refresh after.
        const quint64 key = qHash(in);
        CanvasView *cv = w->canvasView();
        if (!cv->memoryRefusals.contains(key)) {
            cv->memoryRefusals.insert(key);
            const QSize size = in.row.pictureSize();
            MessageRequest r;
            r.icon = MessageRequest::Icon::Caution;
            r.title = QStringLiteral("Grid too large");
            r.message = QStringLiteral("The grid \"%1\" is too large for memory.").arg(in.row.name());
            r.explanation = QStringLiteral("Its picture of %1 x %2 pixels could not be made. "
                                           "Use fewer or smaller tiles.")
                                .arg(size.width())
                                .arg(size.height());
            Services::showMessage(r, w);
        }
    }
    w->rebuild = false;
}

CompositionInputs currentCompositionInputs(Window1 *w)
{
    return currentInputs(w);
}

bool renderGridIfStale(Window1 *w, int index)
{
    if (!w->document()->isValidRow(index) || rowPictureIsCurrent(w, index))
        return false;
    renderGrids(w, {index});
    return true;
}

bool rowPictureIsCurrent(Window1 *w, int index)
{
    return w->document()->isValidRow(index) && gridIsCurrent(w, index);
}

// ---- Refresh path ----------------------------------------------------------

void Window1::UpdateScreen(bool full)
{
    QElapsedTimer timer;
    timer.start();
    if (document()->count() > 0) {
        rebuild = full;
        // One composition serves the editor and the live output alike.
        if (GorC)
            OutCanvasUpdate(full);
        requestEditorRepaint(this);
        if (OutputIsOpen) {
            if (!GorC)
                OutCanvasUpdate(full);
            requestOutputRepaint(this);
        }
    }
    debugTiming(full ? QStringLiteral("Full UpDateScreen in (") : QStringLiteral("UpDateScreen in ("), timer);
}

void Window1::OutCanvasUpdate(bool renderAll)
{
    QElapsedTimer timer;
    timer.start();
    CanvasView *cv = canvasView();
    const CanvasSettings &c = document()->canvas();
    if (DebugLog::enabled())
        debugLog(QStringLiteral("OutCanvasUpdate ") + c.outH + QLatin1Char(' ') + c.outV);

    CompositionInputs in = currentInputs(this);
    QString error;
    if (!canvasSizeAcceptable(in, &error)) {
        debugLog(error);
        qWarning("%s", qPrintable(error));
        return;
    }
    // Rendering every grid is asked for in all-grids mode when the grids are
    // drawn as pictures; grids whose inputs did not change keep their picture.
    if (renderAll && !in.maskMode && in.soloRow() < 0) {
        QList<int> stale;
        // A "Random" grid draws new colours at every pass: it is never current.
        for (int i = 0; i < document()->count(); ++i) {
            if (sameText(document()->rowAt(i).background, QStringLiteral("Random")) || !gridIsCurrent(this, i))
                stale << i;
        }
        if (!stale.isEmpty()) {
            renderGrids(this, stale);
            in.grids = document()->rows();
        }
    }
    cv->note(QStringLiteral("compose"));
    const BusyCursor busy(double(in.width()) * double(in.height()) >= LongWorkPixels);
    const ComposeResult result = cv->composer.compose(in, OutCanvas);
    if (!result.ok) {
        debugLog(result.error);
        qWarning("%s", qPrintable(result.error));
        return;
    }
    // The editor's scaled picture need only redo what the composition redid.
    if (cv->composer.lastWork() == CanvasComposer::Work::Partial)
        cv->zoomCache.pictureChanged(cv->composer.lastBaseKey(), OutCanvas.cacheKey(), cv->composer.lastDirtyArea());
    TextXPos = result.textPos.x();
    TextYPos = result.textPos.y();
    debugTiming(QStringLiteral("OutCanvas in ("), timer);
}

void Window1::OutCursor()
{
    QPoint textPos(TextXPos, TextYPos);
    QString error;
    const QImage picture = composeCursor(currentInputs(this), &textPos, &error);
    if (picture.isNull()) {
        debugLog(error);
        return;
    }
    OutCanvas = picture;
    TextXPos = textPos.x();
    TextYPos = textPos.y();
    renderIfStale(this, PicIndex);
}

void Window1::OutMask()
{
    debugLog(QStringLiteral("OutMask"));
    QString error;
    const QImage picture = composeMask(currentInputs(this), &error);
    if (picture.isNull()) {
        debugLog(error);
        return;
    }
    OutCanvas = picture;
    renderIfStale(this, PicIndex);
}

// ---- View switch, backdrop, zoom -------------------------------------------

void Window1::canvasGridSelect(int view)
{
    if (!((view == 0 && GorC) || (view == 1 && !GorC)))
        return;
    const bool toCanvas = view == 1;
    const QImage p = rowPicture(this, PicIndex);
    GorC = toCanvas;
    if (GridCanvas_select)
        GridCanvas_select->setSelectedIndex(view);
    const QList<QWidget *> canvasOnly{gridNumbers, gNlabel, Grid_Solo, MaskMode, stats, statsText, originCursor,
                                      originText, T_Canvas, T_CanvasText, TextPos, LabelClass01, LabelClass02};
    for (QWidget *control : canvasOnly) {
        if (control)
            control->setVisible(toCanvas);
    }
    if (QAction *a = ViewCanvas())
        a->setEnabled(!toCanvas);
    if (QAction *a = ViewGrid())
        a->setEnabled(toCanvas);
    if (!toCanvas && !p.isNull()) {
        const QSize s = scaledSize(p.size(), mScale);
        scaledWidth = s.width();
        scaledHeight = s.height();
    }
    if (QAction *a = saveGridCanvasMenu())
        a->setText(toCanvas ? QStringLiteral("Save Canvas as...") : QStringLiteral("Save Grid as..."));
    UpdateScreen(false);
}

void Window1::createBuffer()
{
    const QSize size = viewSize(this);
    const qreal dpr = Canvas1 ? Canvas1->devicePixelRatioF() : 1.0;
    myBG = QImage();
    if (size.isEmpty())
        return;
    myBG = QImage(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))), QImage::Format_RGB32);
    myBG.setDevicePixelRatio(dpr);
}

void Window1::bgGrid(int width, int height)
{
    QElapsedTimer timer;
    timer.start();
    if (myBG.isNull() && width > 0 && height > 0) {
        const qreal dpr = Canvas1 ? Canvas1->devicePixelRatioF() : 1.0;
        myBG = makeCheckerboard(QSize(width, height), dpr, Services::isDarkMode());
    } else {
        drawCheckerboard(myBG, Services::isDarkMode());
    }
    if (Canvas1)
        Canvas1->update();
    debugTiming(QStringLiteral("cheq board in ("), timer);
}

namespace {

enum class FitKind { Width, Height, OneToOne };

void fitCommand(Window1 *w, FitKind kind)
{
    const QImage p = rowPicture(w, w->PicIndex);
    const QImage shown = w->GorC ? w->OutCanvas : p;
    const QSize view = viewSize(w);
    if (!shown.isNull()) {
        std::optional<double> zoom;
        switch (kind) {
        case FitKind::Width:
            if (view.width() != w->scaledWidth)
                zoom = fitZoom(view.width(), shown.width());
            break;
        case FitKind::Height:
            if (view.height() != w->scaledHeight)
                zoom = fitZoom(view.height(), shown.height());
            break;
        case FitKind::OneToOne:
            zoom = 100.0;
            break;
        }
        if (zoom) {
            w->mScale = *zoom;
            const QSize s = scaledSize(shown.size(), w->mScale);
            w->scaledWidth = s.width();
            w->scaledHeight = s.height();
            requestEditorRepaint(w);
        }
    }
    setZoomLabel(w, zoomRoundedLabel(w->mScale));
}

void zoomCommand(Window1 *w, const ZoomStep &step)
{
    w->mScale = step.zoom;
    if (step.changed) {
        const QImage p = rowPicture(w, w->PicIndex);
        if (!p.isNull()) {
            const QSize s = scaledSize(p.size(), w->mScale);
            w->scaledWidth = s.width();
            w->scaledHeight = s.height();
        }
        requestEditorRepaint(w);
    }
    setZoomLabel(w, zoomStepLabel(w->mScale));
}

} // namespace

void Window1::FitH() { fitCommand(this, FitKind::Width); }
void Window1::FitV() { fitCommand(this, FitKind::Height); }
void Window1::OnetoOne() { fitCommand(this, FitKind::OneToOne); }
void Window1::zoomIn() { zoomCommand(this, zoomInStep(mScale)); }
void Window1::zoomOut() { zoomCommand(this, zoomOutStep(mScale)); }

// ---- Editor canvas events ----------------------------------------------------

void Window1::Canvas1_Paint(QPainter &g, const QRect &area)
{
    QElapsedTimer timer;
    timer.start();
    CanvasView *cv = canvasView();
    if (rebuild)
        renderIfStale(this, PicIndex);
    if (openApp) {
        renderIfStale(this, PicIndex);
        openApp = false;
    }
    const QImage shown = shownPicture(this);
    if (!shown.isNull()) {
        const QSize s = scaledSize(shown.size(), mScale);
        scaledWidth = s.width();
        scaledHeight = s.height();
    }
    const QSize view = viewSize(this);
    cv->vBar = axisAfterPaint(cv->vBar, scaledHeight, view.height());
    cv->hBar = axisAfterPaint(cv->hBar, scaledWidth, view.width());
    mYScroll = -cv->vBar.value;
    mXScroll = -cv->hBar.value;
    mVerticalScrollBarLast = cv->vBar.value;
    mHorizontalScrollBarLast = cv->hBar.value;
    mirrorScrollBar(this, Qt::Vertical);
    mirrorScrollBar(this, Qt::Horizontal);

    // The backdrop: the checkerboard over the whole canvas.
    const qreal dpr = g.device() ? g.device()->devicePixelRatioF() : 1.0;
    const QSize backdropPixels(int(std::ceil(view.width() * dpr)), int(std::ceil(view.height() * dpr)));
    if (!view.isEmpty() && (myBG.isNull() || myBG.size() != backdropPixels))
        myBG = makeCheckerboard(view, dpr, Services::isDarkMode());
    if (!myBG.isNull())
        g.drawImage(QPointF(0, 0), myBG);

    // The scaled picture is kept only while a picture is shown below 100%.
    if (shown.isNull() || mScale >= 100)
        cv->zoomCache.clear();
    if (shown.isNull()) {
        debugLog(QStringLiteral("Paint no Grid"));
        return;
    }
    // Only the visible part of the picture is scaled and drawn.
    const QRectF target(mXScroll, mYScroll, scaledWidth, scaledHeight);
    const QRectF visible = target.intersected(QRectF(area.isEmpty() ? QRect(QPoint(0, 0), view) : area));
    if (visible.isEmpty() || scaledWidth <= 0 || scaledHeight <= 0) {
        debugTiming(QStringLiteral("Paint Finished ("), timer);
        return;
    }
    // Below 100% the scaled picture is kept: parts already scaled are copied.
    if (mScale < 100 && cv->zoomCache.draw(g, shown, QSize(scaledWidth, scaledHeight), QPoint(mXScroll, mYScroll),
                                           visible.toAlignedRect(), dpr)) {
        debugTiming(QStringLiteral("Paint Finished ("), timer);
        return;
    }
    const double sx = double(shown.width()) / scaledWidth;
    const double sy = double(shown.height()) / scaledHeight;
    const QRectF source((visible.x() - target.x()) * sx, (visible.y() - target.y()) * sy, visible.width() * sx,
                        visible.height() * sy);
    g.setRenderHint(QPainter::SmoothPixmapTransform, mScale < 100);
    g.drawImage(visible, shown, source);
    debugTiming(QStringLiteral("Paint Finished ("), timer);
}

bool Window1::Canvas1_MouseDown(int x, int y)
{
    mOldX = x;
    mOldY = y;
    return true;
}

void Window1::Canvas1_MouseDrag(int x, int y)
{
    if (x == mOldX && y == mOldY)
        return;
    CanvasView *cv = canvasView();
    const int hBefore = cv->hBar.value, vBefore = cv->vBar.value;
    const auto step = panStep(cv->hBar, cv->vBar, x - mOldX, y - mOldY);
    if (step) {
        setScrollValue(this, Qt::Horizontal, step->hValue);
        setScrollValue(this, Qt::Vertical, step->vValue);
    }
    // Only the movement the limits took is used up; the refused part of each
    // axis stays for the next event, so the grabbed point stays under the
    // pointer once it is back from a limit.
    mOldX += hBefore - cv->hBar.value;
    mOldY += vBefore - cv->vBar.value;
}

void Window1::Canvas1_MouseUp(int x, int y, Qt::KeyboardModifiers modifiers)
{
    if (GorC)
        return;
    // The click acts on the grid that is shown.
    const int grid = PicIndex;
    if (!document()->isValidRow(grid))
        return;
    if (DebugLog::enabled()) {
        debugLog(QStringLiteral("mXScroll ") + Str(mXScroll));
        debugLog(QStringLiteral("mYScroll ") + Str(mYScroll));
    }
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    if (!alt && !ctrl)
        return;
    const GridRow &g = document()->rowAt(grid);
    TileLayout layout;
    layout.tileW = g.tileW();
    layout.tileH = g.tileH();
    layout.cols = g.cols();
    layout.rows = g.rows();
    // Where the renderer puts a half tile.
    const GridPrefs prefs = readGridPrefs();
    layout.halfColRight = prefs.halfTileCol;
    layout.halfRowBottom = prefs.halfTilePos;
    const auto hit = tileAtPoint(QPoint(x, y), mXScroll, mYScroll, mScale, layout);
    if (!hit)
        return;

    bool changed = false;
    if (alt) {
        const Tile tile{grid, hit->col, hit->row, true};
        if (!document()->Blank().contains(tile)) {
            debugLog(QStringLiteral("added blank"));
            document()->addBlank(tile);
            changed = true;
        }
    } else {
        changed = document()->removeBlank(grid, hit->col, hit->row) > 0;
    }
    if (!changed)
        return;
    UpdateScreen(true);
    if (TessalyApp *app = App())
        app->newChanges = true;
}

bool Window1::Canvas1_MouseWheel(int x, int y, int deltaX, int deltaY, bool altHeld)
{
    if (altHeld) {
        if (deltaY > 0)
            zoomIn();
        else if (deltaY < 0)
            zoomOut();
        return false;
    }
    CanvasView *cv = canvasView();
    setScrollValue(this, Qt::Vertical, wheelScrollValue(cv->vBar.value, deltaY));
    setScrollValue(this, Qt::Horizontal, wheelScrollValue(cv->hBar.value, deltaX));
    return false;
}

bool Window1::Canvas1_KeyDown(int key)
{
    CanvasView *cv = canvasView();
    switch (key) {
    case Qt::Key_Left: setScrollValue(this, Qt::Horizontal, cv->hBar.value - 8); break;
    case Qt::Key_Right: setScrollValue(this, Qt::Horizontal, cv->hBar.value + 8); break;
    case Qt::Key_Up: setScrollValue(this, Qt::Vertical, cv->vBar.value - 8); break;
    case Qt::Key_Down: setScrollValue(this, Qt::Vertical, cv->vBar.value + 8); break;
    default: break;
    }
    return true;
}

void Window1::HorizontalScrollBar_ValueChanged()
{
    if (!HorizontalScrollBar || canvasView()->mirroring)
        return;
    setScrollValue(this, Qt::Horizontal, HorizontalScrollBar->value());
}

void Window1::VerticalScrollBar_ValueChanged()
{
    if (!VerticalScrollBar || canvasView()->mirroring)
        return;
    setScrollValue(this, Qt::Vertical, VerticalScrollBar->value());
}

} // namespace tessaly
