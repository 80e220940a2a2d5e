#pragma once
// The live output window: shows the composed canvas on the second display
// (full screen on request) or beside the main window, with the moving bars
// for checking the wall. A LiveWorker draws the frames; the window's 40 ms
// timer hands it its inputs, takes its newest frame and asks for a repaint.

#include "liveoutput/livedraw.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

#include <QScreen>
class QTimer;
class QWindow;

namespace tessaly {

class Window1;

class Window2 : public QWidget
{
    Q_OBJECT
public:
    // The one live output window; creating it opens it.
    static Window2 *instance();
    static bool exists();
    ~Window2() override;

    // What the menu commands and the main window's button call.
    // View > Live Output: opens the window or brings it to the front.
    static void openLiveOutput();
    // View > Fullscreen Output: only while the window is open.
    static void fullScreenOutput();
    // The main window's Live Output button: closes an open window, else opens it.
    static void toggleLiveOutput();

    // Bar thickness and speed, written by the main window's sliders.
    int size = 1;
    int speed = 1;
    // The grid row whose selection last repainted the whole canvas.
    int prevGrid = -1;
    // False from the tick that found both bars off to the one that found one on.
    bool threadEnable = true;

    QWidget *Canvas1 = nullptr;
    QTimer *DrawTimer = nullptr;

    void DrawTimer_Action();
    void Canvas1_Paint(QPainter &g, const QRect &area);
    void Event_Opening();
    void Event_Closing();
    bool Event_KeyDown(int key);
    void Event_Resized();
    void Event_Activated();
    // Takes the drawing area's new size for the frame (after a resize).
    void restartThread();
    // A new canvas picture: hand it to the worker at once.
    void handOverCanvas();

    // The frame size in device pixels that the worker is given.
    QSize frameSize() const { return m_frameSize; }
    // A copy of the frame on show (null before the first).
    QImage shownFrame() const;
    // The worker's bar positions; (0, 0) without a worker.
    LivePositions positions() const;
    bool workerRunning() const;
    // The worker's frame count and lateness (for the benchmark).
    LiveWorker::Stats workerStats() const;
    void resetWorkerStats();
    // The area the last tick asked to repaint, in window units (empty: none).
    QRect lastRefresh() const { return m_lastRefresh; }
    // The screen the window was placed on.
    QScreen *placedScreen() const { return m_screen; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Window2();
    LiveInputs currentInputs() const;
    QSize deviceSize() const;
    QWindow *ensureHandle();
    void placeBesideMainWindow();
    void placeOn(QScreen *screen);
    void setCanvasSize(QSize devicePixels);
    void screenRemoved(QScreen *screen);
    void stopWorker();

    std::unique_ptr<LiveWorker> m_worker;
    LiveFrame m_shown;
    QSize m_frameSize;
    QRect m_lastRefresh;
    QTimer *m_resizeSettle = nullptr;
    QPointer<QScreen> m_screen;
    // Where Escape puts the window back when full screen was sized here (no
    // window manager to do it).
    std::optional<QRect> m_windowedGeometry;
    bool m_closed = false;
};

} // namespace tessaly
