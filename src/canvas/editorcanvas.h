#pragma once
// The editor canvas: shows the checkerboard and the shown picture (the
// canvas or one grid) at the window's zoom and scroll, and hands mouse, wheel
// and key input to the main window.

#include <QWidget>

namespace tessaly {

class Window1;

class EditorCanvas : public QWidget
{
    Q_OBJECT
public:
    EditorCanvas(Window1 *window, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Window1 *m_window;
};

} // namespace tessaly
