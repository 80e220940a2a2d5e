#include "liveoutput/window2.h"

#include "commands/menucommands.h"

#include "canvas/canvasview.h"
#include "canvas/editorcanvas.h"
#include "commands/mainmenubar.h"
#include "core/platform.h"
#include "core/sharedcontrols.h"
#include "core/windowmanager.h"
#include "document/window1.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QWindow>

namespace tessaly {

namespace {

Window2 *&theWindow()
{
    static Window2 *w = nullptr;
    return w;
}

constexpr QSize OneDisplaySize(600, 400);
// A resize remakes the frame once the size has settled this long.
constexpr int ResizeSettleMs = 60;

// The drawing area: paints the newest frame at (0, 0) over black.
class LiveCanvas : public QWidget
{
public:
    LiveCanvas(Window2 *window)
        : QWidget(window)
        , m_window(window)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter g(this);
        m_window->Canvas1_Paint(g, event->rect());
    }

private:
    Window2 *m_window;
};

// The controls of the main window that only the open live output shows.
QList<QWidget *> liveControls(Window1 *w)
{
    return QList<QWidget *>{w->Vscroll,      w->Hscroll,      w->SpeedSlide,   w->SizeSlide,
                            w->Label13,      w->Label15,      w->CursorColour, w->LabelClass03,
                            w->LabelClass04, w->LabelClass05};
}

Window1 *mainWindow()
{
    return Window1::exists() ? Window1::instance() : nullptr;
}

} // namespace

Window2 *Window2::instance()
{
    if (!theWindow()) {
        theWindow() = new Window2();
        theWindow()->Event_Opening();
    }
    return theWindow();
}

bool Window2::exists()
{
    return theWindow() != nullptr;
}

void Window2::openLiveOutput()
{
    const bool wasOpen = exists();
    Window2 *w = instance();
    if (wasOpen) {
        w->raise();
        w->activateWindow();
    }
}

void Window2::fullScreenOutput()
{
    Window1 *main = mainWindow();
    if (!main || !main->OutputIsOpen || !exists())
        return;
    Window2 *w = instance();
    QScreen *screen = w->windowHandle() ? w->windowHandle()->screen() : w->screen();
    if (!screen)
        return;
    // A window manager sizes the window itself and gives it back its place on
    // leaving full screen, so the window keeps its own geometry until then:
    // sized to the screen first, the screen would be the place it goes back
    // to. Without one the window covers the display only when sized here
    // (before the switch: a new geometry clears the full-screen state), and
    // Escape puts it back.
    if (!windowSystemDoesFullScreen(w->ensureHandle())) {
        if (!w->isFullScreen())
            w->m_windowedGeometry = w->geometry();
        w->setGeometry(screen->geometry());
    }
    w->showFullScreen();
    // A window manager sizes the window later: the canvas takes the screen's
    // size.
    MenuCommands::matchCanvasToOutput(w);
    if (main->Canvas1)
        main->Canvas1->update();
}

void Window2::toggleLiveOutput()
{
    Window1 *main = mainWindow();
    if (main && main->OutputIsOpen && exists())
        instance()->close();
    else
        instance();
}

Window2::Window2()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("Window2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Live Output"));
    resize(OneDisplaySize);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);

    Canvas1 = new LiveCanvas(this);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setGeometry(rect());

    DrawTimer = new QTimer(this);
    DrawTimer->setObjectName(QStringLiteral("DrawTimer"));
    DrawTimer->setInterval(40);
    connect(DrawTimer, &QTimer::timeout, this, &Window2::DrawTimer_Action);

    m_resizeSettle = new QTimer(this);
    m_resizeSettle->setSingleShot(true);
    m_resizeSettle->setInterval(ResizeSettleMs);
    connect(m_resizeSettle, &QTimer::timeout, this, &Window2::restartThread);

    // The shared items' shortcuts work in this window too.
    addAction(MainMenuBar::FileClose());
    addAction(MainMenuBar::FileFullscreenOutput());

    if (Window1 *main = mainWindow())
        connect(main->canvasView(), &CanvasView::liveOutputRepaintRequested, this, &Window2::handOverCanvas);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &Window2::screenRemoved);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Window2::stopWorker);
}

Window2::~Window2()
{
    if (!m_closed)
        Event_Closing();
    stopWorker();
    if (theWindow() == this)
        theWindow() = nullptr;
}

// ---- Placement -------------------------------------------------------------

QSize Window2::deviceSize() const
{
    // The drawing area fills the window.
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width() * ratio), qRound(height() * ratio));
}

QWindow *Window2::ensureHandle()
{
    if (!windowHandle()) {
        create();
        // A screen of another pixel ratio remakes the frame like a resize.
        connect(windowHandle(), &QWindow::screenChanged, m_resizeSettle, qOverload<>(&QTimer::start));
    }
    return windowHandle();
}

void Window2::placeBesideMainWindow()
{
    Window1 *main = mainWindow();
    if (QGuiApplication::primaryScreen())
        ensureHandle()->setScreen(QGuiApplication::primaryScreen());
    const QRect m = main ? main->geometry() : QRect();
    setGeometry(QRect(QPoint(m.left() + m.width(), m.top()), OneDisplaySize));
    m_screen = QGuiApplication::primaryScreen();
}

void Window2::placeOn(QScreen *screen)
{
    ensureHandle()->setScreen(screen);
    setGeometry(screen->geometry());
    m_screen = screen;
}

void Window2::setCanvasSize(QSize devicePixels)
{
    Window1 *main = mainWindow();
    if (!main)
        return;
    // Written as the canvas fields' own text: no checks, not an edit.
    CanvasSettings c = main->document()->canvas();
    c.outH = Str(devicePixels.width());
    c.outV = Str(devicePixels.height());
    main->document()->setCanvas(c);
}

void Window2::screenRemoved(QScreen *screen)
{
    if (!screen || screen != m_screen || m_closed)
        return;
    const bool wasVisible = isVisible();
    // Back to one display: a window beside the main window; the canvas
    // fields keep what they hold.
    if (isFullScreen())
        showNormal();
    setWindowState(Qt::WindowNoState);
    m_windowedGeometry.reset();
    placeBesideMainWindow();
    // Moving to a display that is no sibling of the lost one remakes the
    // native window, and Qt leaves it hidden without marking the widget
    // hidden (so show() alone does nothing) and keeps the old native size,
    // which would come back later as a resize. Show it again through a full
    // hide/show: the native window then takes the geometry set above.
    if (wasVisible && !isVisible()) {
        hide();
        show();
    }
    restartThread();
}

// ---- Opening and closing -----------------------------------------------------

void Window2::Event_Opening()
{
    Window1 *main = mainWindow();
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() > 1) {
        QScreen *second = screens.at(1);
        placeOn(second);
        setCanvasSize(second->geometry().size() * second->devicePixelRatio());
    } else {
        placeBesideMainWindow();
    }
    show();
    MainMenuBar::FileFullscreenOutput()->setVisible(true);
    if (main) {
        main->OutputIsOpen = true;
        for (QWidget *c : liveControls(main)) {
            if (c)
                c->setVisible(true);
        }
        main->win2Open = true;
        // The bars start as the sliders show them.
        if (main->SizeSlide)
            size = main->SizeSlide->value();
        if (main->SpeedSlide)
            speed = main->SpeedSlide->value();
        main->OutCanvasUpdate(false);
        if (main->Canvas1)
            main->Canvas1->update();
    }
    MainMenuBar::FileClose()->setVisible(true);

    m_frameSize = deviceSize();
    m_worker = std::make_unique<LiveWorker>(currentInputs());
    DrawTimer->start();
}

void Window2::Event_Closing()
{
    m_closed = true;
    // From here on the accessor makes a fresh window.
    if (theWindow() == this)
        theWindow() = nullptr;
    DrawTimer->stop();
    m_resizeSettle->stop();
    if (Window1 *main = mainWindow()) {
        main->OutputIsOpen = false;
        for (QWidget *c : {static_cast<QWidget *>(main->Vscroll), static_cast<QWidget *>(main->Hscroll),
                           static_cast<QWidget *>(main->SpeedSlide), static_cast<QWidget *>(main->SizeSlide)}) {
            if (c)
                c->setVisible(false);
        }
    }
    if (QAction *item = MainMenuBar::FileFullscreenOutput())
        item->setVisible(false);
    if (Window1 *main = mainWindow()) {
        const QList<QWidget *> rest = liveControls(main).mid(4);
        for (QWidget *c : rest) {
            if (c)
                c->setVisible(false);
        }
        main->win2Open = false;
    }
    stopWorker();
}

void Window2::stopWorker()
{
    if (m_worker)
        m_worker->stop();
    m_worker.reset();
}

void Window2::closeEvent(QCloseEvent *event)
{
    if (!m_closed)
        Event_Closing();
    event->accept();
}

// ---- The tick ----------------------------------------------------------------

LiveInputs Window2::currentInputs() const
{
    LiveInputs in;
    in.frameSize = m_frameSize;
    in.ratio = devicePixelRatioF();
    in.size = size;
    in.speed = speed;
    in.limits.prevGrid = prevGrid;
    in.limits.size = size;
    in.limits.frame = m_frameSize;
    in.limits.window = m_frameSize;
    Window1 *main = mainWindow();
    if (!main)
        return in;
    in.canvas = main->OutCanvas;
    in.hscroll = main->Hscroll && main->Hscroll->isChecked();
    in.vscroll = main->Vscroll && main->Vscroll->isChecked();
    const bool red = main->CursorColour && main->CursorColour->isChecked();
    in.hcolour = red ? QColor(0xFF, 0, 0) : QColor(0xFF, 0xFF, 0xFF);
    in.vcolour = red ? QColor(0, 0xFF, 0) : QColor(0xFF, 0xFF, 0xFF);
    in.paused = !in.hscroll && !in.vscroll;
    const int r = main->selectedRow();
    if (r >= 0 && main->document()->isValidRow(r)) {
        const GridRow &row = main->document()->rowAt(r);
        LiveGridCells cells;
        cells.tileX = Val(row.text[ColTileX]);
        cells.tileY = Val(row.text[ColTileY]);
        cells.cols = Val(row.text[ColCols]);
        cells.rows = Val(row.text[ColRows]);
        cells.offsetX = Val(row.text[ColOffsetX]);
        cells.offsetY = Val(row.text[ColOffsetY]);
        in.limits.selected = cells;
        in.limits.selectedRow = r;
    }
    return in;
}

void Window2::DrawTimer_Action()
{
    if (!m_worker)
        return;
    LiveInputs in = currentInputs();
    threadEnable = !in.paused;
    const TickRuleResult rules = applyTickRules(in.limits, 0, 0);
    prevGrid = rules.prevGrid;
    m_worker->setInputs(std::move(in));

    const qint64 shownKey = m_shown.canvasKey;
    const QSize shownSize = m_shown.size;
    const QRect oldBars[2] = {m_shown.bars[0], m_shown.bars[1]};
    m_lastRefresh = QRect();
    if (!m_worker->takeFrame(m_shown))
        return;
    // A frame over another canvas or size changes everywhere.
    const bool whole = rules.wholeRefresh || shownKey != m_shown.canvasKey || shownSize != m_shown.size;
    if (whole) {
        m_lastRefresh = Canvas1->rect();
        Canvas1->update();
        return;
    }
    // The grid's rectangle, and wherever the bars were or are now (a frame
    // drawn before the selection changed has them outside it), from frame
    // pixels back to window units.
    const qreal ratio = devicePixelRatioF();
    const auto toWindow = [ratio](const QRect &r) {
        return QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio).toAlignedRect();
    };
    QRegion region(toWindow(rules.area) & Canvas1->rect());
    for (const QRect &bars : {oldBars[0], oldBars[1], m_shown.bars[0], m_shown.bars[1]}) {
        if (!bars.isEmpty() && !rules.area.contains(bars))
            region += toWindow(bars) & Canvas1->rect();
    }
    m_lastRefresh = region.boundingRect();
    if (!region.isEmpty())
        Canvas1->update(region);
}

void Window2::handOverCanvas()
{
    if (m_worker)
        m_worker->setInputs(currentInputs());
}

void Window2::Canvas1_Paint(QPainter &g, const QRect &area)
{
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setRenderHint(QPainter::SmoothPixmapTransform, false);
    g.fillRect(area, Qt::black);
    if (m_shown.valid())
        g.drawImage(QPointF(0, 0), m_shown.image);
}

QImage Window2::shownFrame() const
{
    return m_shown.image.copy();
}

LivePositions Window2::positions() const
{
    return m_worker ? m_worker->positions() : LivePositions{};
}

bool Window2::workerRunning() const
{
    return m_worker && m_worker->running();
}

LiveWorker::Stats Window2::workerStats() const
{
    return m_worker ? m_worker->stats() : LiveWorker::Stats{};
}

void Window2::resetWorkerStats()
{
    if (m_worker)
        m_worker->resetStats();
}

// ---- Window events -----------------------------------------------------------

bool Window2::Event_KeyDown(int key)
{
    if (key == Qt::Key_Escape && isFullScreen()) {
        showNormal();
        if (m_windowedGeometry)
            setGeometry(*m_windowedGeometry);
        m_windowedGeometry.reset();
    }
    return false; // every key goes on as not handled
}

void Window2::keyPressEvent(QKeyEvent *event)
{
    if (!Event_KeyDown(event->key()))
        QWidget::keyPressEvent(event);
}

void Window2::Event_Resized()
{
    Canvas1->setGeometry(rect());
    m_resizeSettle->start();
}

void Window2::restartThread()
{
    // One worker for the window's life: a new size only remakes its frame.
    Canvas1->setGeometry(rect());
    m_frameSize = deviceSize();
    if (m_worker)
        m_worker->setInputs(currentInputs());
}

void Window2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Event_Resized();
}

void Window2::Event_Activated()
{
    if (QAction *close = MainMenuBar::FileClose())
        close->setVisible(true);
}

void Window2::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activated();
}

} // namespace tessaly
