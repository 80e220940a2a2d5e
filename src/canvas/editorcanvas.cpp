#include "canvas/editorcanvas.h"

#include "document/window1.h"

#include <QPaintEvent>
#include <QPainter>

namespace tessaly {

EditorCanvas::EditorCanvas(Window1 *window, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
{
}

void EditorCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    m_window->Canvas1_Paint(p, event->rect());
}

} // namespace tessaly
