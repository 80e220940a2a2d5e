/*
 * Keeps locked widgets at fixed distances from their parent's edges by storing margins and turning
 * them back into a rectangle on each resize. A lock is measured against the parent's design size
 * when it is added, and against the present size when it is moved later. Resize events reach the
 * layout through an event filter on the parent, so a design size that differs from the present
 * size must be set before controls are added.
 */
#include "document/edgelocks.h"

#include <QEvent>
#include <QWidget>

namespace tessaly {

EdgeLocks::EdgeLocks(QObject *parent)
    : QObject(parent)
{
}

void EdgeLocks::setDesignSize(QWidget *parent, QSize size)
{
    // The filter goes in once per parent; a later call only replaces the size, and locks already
    // recorded keep their margins.
    if (!m_designSize.contains(parent))
        parent->installEventFilter(this);
    m_designSize.insert(parent, size);
}

void EdgeLocks::record(Lock &lock, const QRect &g, QSize ps)
{
    lock.size = g.size();
    // Uses left plus width because QRect::right() is one less. A control at x 150, 40 wide, in a
    // parent 200 wide gets a right margin of 10.
    lock.margins = QMargins(g.left(), g.top(), ps.width() - (g.left() + g.width()),
                            ps.height() - (g.top() + g.height()));
}

void EdgeLocks::add(QWidget *widget, const QRect &geometry, Qt::Edges edges)
{
    QWidget *parent = widget->parentWidget();
    Q_ASSERT(parent);
    if (!m_designSize.contains(parent))
        setDesignSize(parent, parent->size());
    Lock lock;
    lock.widget = widget;
    lock.edges = edges;
    record(lock, geometry, m_designSize.value(parent));
    m_locks.append(lock);
    widget->setGeometry(geometry);
}

void EdgeLocks::setGeometry(QWidget *widget, const QRect &geometry)
{
    for (Lock &lock : m_locks) {
        if (lock.widget == widget) {
            record(lock, geometry, widget->parentWidget()->size());
            widget->setGeometry(geometry);
            return;
        }
    }
    widget->setGeometry(geometry);
}

Qt::Edges EdgeLocks::edges(const QWidget *widget) const
{
    for (const Lock &lock : m_locks) {
        if (lock.widget == widget)
            return lock.edges;
    }
    return {};
}

QRect EdgeLocks::geometryFor(const Lock &lock, QSize ps) const
{
    const QMargins &m = lock.margins;
    int x = m.left();
    int w = lock.size.width();
    const bool left = lock.edges.testFlag(Qt::LeftEdge);
    const bool right = lock.edges.testFlag(Qt::RightEdge);
    // With those margins and a parent grown to 300, both edges give width 140, while the right
    // edge alone gives x 250.
    if (left && right)
        w = std::max(0, ps.width() - m.left() - m.right());
    else if (right)
        x = ps.width() - m.right() - w;

    int y = m.top();
    int h = lock.size.height();
    const bool top = lock.edges.testFlag(Qt::TopEdge);
    const bool bottom = lock.edges.testFlag(Qt::BottomEdge);
    if (top && bottom)
        h = std::max(0, ps.height() - m.top() - m.bottom());
    else if (bottom)
        y = ps.height() - m.bottom() - h;
    return QRect(x, y, w, h);
}

void EdgeLocks::apply(QWidget *parent)
{
    const QSize ps = parent->size();
    for (const Lock &lock : std::as_const(m_locks)) {
        // The QPointer turns null once its widget is destroyed, so such an entry is skipped.
        if (lock.widget && lock.widget->parentWidget() == parent)
            lock.widget->setGeometry(geometryFor(lock, ps));
    }
    emit applied(parent);
}

bool EdgeLocks::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        if (auto *w = qobject_cast<QWidget *>(watched))
            apply(w);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tessaly
