#pragma once
// The editor canvas: shows the checkerboard and the shown picture (the
// canvas or one grid) at the window's zoom and scroll, and hands mouse, wheel
// and key input to the main window. Qt's events are mapped here, once, to the
// numbers the window's handlers work with: positions in logical pixels,
// wheel deltas in lines (3 per notch, positive when turned toward the user
// or to the right) and the Alt key held at the time of the wheel event.

#include <QWidget>

namespace tessaly {

class Window1;

class EditorCanvas : public QWidget
{
    Q_OBJECT
public:
    EditorCanvas(Window1 *window, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(960, 385); }

    // The wheel's lines for an angle delta (eighths of a degree), keeping
    // the remainder of small trackpad steps for the next event.
    static int wheelLines(int angleDelta, int &remainder);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Window1 *m_window;
    bool m_pressed = false;
    int m_wheelRemainderX = 0;
    int m_wheelRemainderY = 0;
};

} // namespace tessaly
