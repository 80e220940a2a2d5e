/*
 * Turns Qt's paint, mouse, wheel and key events into calls on the Window1 passed in, which does
 * the drawing and acts on the input. A left press stores the window's answer in m_pressed, and
 * moves and the release are passed on only while it is true. Wheel turns build up separately for
 * each axis until they make whole lines.
 */
#include "canvas/editorcanvas.h"

#include "core/services.h"
#include "document/window1.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace tessaly {

EditorCanvas::EditorCanvas(Window1 *window, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
{
    setFocusPolicy(Qt::ClickFocus); // the arrow keys scroll it
    // Qt no longer clears the background, so Canvas1_Paint must cover the whole exposed rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int EditorCanvas::wheelLines(int angleDelta, int &remainder)
{
    // One notch is 120 eighths of a degree and three lines; Qt counts away
    // from the user as positive, the handlers count toward the user.
    remainder += -angleDelta * 3;
    // Truncation toward zero keeps the remainder's sign: a delta of -50 makes 150, so one line
    // goes out and 30 stays.
    const int lines = remainder / 120;
    remainder -= lines * 120;
    return lines;
}

void EditorCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    m_window->Canvas1_Paint(p, event->rect());
}

static QPoint eventPoint(const QSinglePointEvent *event)
{
    const QPointF p = event->position();
    // Floor, unlike a cast, maps -0.5 to -1, so a drag just past the left or top edge stays
    // outside.
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

void EditorCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint p = eventPoint(event);
    m_pressed = m_window->Canvas1_MouseDown(p.x(), p.y());
    event->accept();
}

void EditorCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = eventPoint(event);
    m_window->Canvas1_MouseDrag(p.x(), p.y());
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // Cleared first, so a move arriving while the handler runs is not a drag.
    m_pressed = false;
    const QPoint p = eventPoint(event);
    m_window->Canvas1_MouseUp(p.x(), p.y(), event->modifiers());
}

void EditorCanvas::wheelEvent(QWheelEvent *event)
{
    QPoint angle = event->angleDelta();
    const bool alt = Services::altKeyDown();
    // X11 reports a vertical wheel turned with Alt held as a sideways one.
    if (alt && angle.y() == 0 && QGuiApplication::platformName() == QLatin1String("xcb"))
        angle = QPoint(0, angle.x());
    const int dx = wheelLines(angle.x(), m_wheelRemainderX);
    const int dy = wheelLines(angle.y(), m_wheelRemainderY);
    const QPoint p = eventPoint(event);
    if (dx != 0 || dy != 0)
        m_window->Canvas1_MouseWheel(p.x(), p.y(), dx, dy, alt);
    event->accept();
}

void EditorCanvas::keyPressEvent(QKeyEvent *event)
{
    if (m_window->Canvas1_KeyDown(event->key()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

} // namespace tessaly
