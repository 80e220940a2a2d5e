#include "gridlist/gridlistview.h"

#include "canvas/editorcanvas.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "document/window1.h"

#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace tessaly {

GridListView::GridListView(Window1 *window, QWidget *parent)
    : QTableView(parent)
    , m_window(window)
{
}

void GridListView::moveSelectedRowsTo(int dest)
{
    QAbstractItemModel *m = model();
    if (!m || !selectionModel())
        return;
    dest = std::clamp(dest, 0, m->rowCount());
    QList<int> rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return;
    // Rows above the drop point land, in order, just above it; rows below it
    // follow them in order.
    int movedFromAbove = 0;
    int placedBelow = 0;
    QList<int> finalRows;
    for (int r : std::as_const(rows)) {
        if (r < dest) {
            const int src = r - movedFromAbove;
            if (src != dest - 1)
                m->moveRows(QModelIndex(), src, 1, QModelIndex(), dest);
            ++movedFromAbove;
        }
    }
    const int blockStart = dest - movedFromAbove;
    for (int r : std::as_const(rows)) {
        if (r >= dest) {
            const int target = dest + placedBelow;
            if (r != target)
                m->moveRows(QModelIndex(), r, 1, QModelIndex(), target);
            ++placedBelow;
        }
    }
    // Keep the moved rows selected.
    clearSelection();
    for (int i = 0; i < rows.size(); ++i)
        selectionModel()->select(m->index(blockStart + i, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void GridListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QTableView::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void GridListView::dropEvent(QDropEvent *event)
{
    if (event->source() != this || !model()) {
        event->ignore();
        return;
    }
    moveSelectedRowsTo(dropRowAt(this, event->position().toPoint()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void GridListView::startDrag(Qt::DropActions)
{
    // The drag of QAbstractItemView removes the dragged rows at their source
    // after a move; here the drop has moved them already (with their blanked
    // tiles), so this drag removes nothing, whatever action it ends with.
    QAbstractItemModel *m = model();
    if (!m || !selectionModel())
        return;
    QModelIndexList indexes;
    QRect area;
    for (const QModelIndex &i : selectionModel()->selectedIndexes()) {
        if (m->flags(i) & Qt::ItemIsDragEnabled) {
            indexes << i;
            area |= visualRect(i);
        }
    }
    if (indexes.isEmpty())
        return;
    QMimeData *data = m->mimeData(indexes);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    area &= viewport()->rect();
    if (!area.isEmpty()) {
        drag->setPixmap(viewport()->grab(area));
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - area.topLeft());
    }
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void GridListView::keyPressEvent(QKeyEvent *event)
{
    if (state() != EditingState) {
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
            if (m_window->GridsList_KeyDown(event->key())) {
                event->accept();
                return;
            }
        }
        // Plain typed characters are not a search in this list: they go on to
        // the window, which takes the live-output colour keys.
        const QString text = event->text();
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && !text.isEmpty() && text.at(0).isPrint()) {
            event->ignore();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// ---- The grid list editor's mouse handling ----

void GridListView::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton && m_window->GridsList_MouseDown(p.x(), p.y())) {
        // Not a selection: the release opens the column's pop-up.
        m_pressClaimed = true;
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressClaimed && event->button() == Qt::LeftButton) {
        m_pressClaimed = false;
        const QPoint p = event->position().toPoint();
        m_window->GridsList_MouseUp(p.x(), p.y());
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void GridListView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    m_window->GridsList_MouseMove(p.x(), p.y());
    if (m_pressClaimed)
        return;
    QTableView::mouseMoveEvent(event);
}

void GridListView::wheelEvent(QWheelEvent *event)
{
    QPoint angle = event->angleDelta();
    // X11 reports a vertical wheel turned with Alt held as a sideways one.
    if (Services::altKeyDown() && angle.y() == 0 && QGuiApplication::platformName() == QLatin1String("xcb"))
        angle = QPoint(0, angle.x());
    const int dx = EditorCanvas::wheelLines(angle.x(), m_wheelRemainderX);
    const int dy = EditorCanvas::wheelLines(angle.y(), m_wheelRemainderY);
    const QPoint p = event->position().toPoint();
    if (dx != 0 || dy != 0)
        m_window->GridsList_MouseWheel(p.x(), p.y(), dx, dy);
    event->accept();
}

void GridListView::contextMenuEvent(QContextMenuEvent *event)
{
    // Viewport coordinates, like the mouse events.
    const QPoint p = event->pos();
    m_window->GridsList_ContextMenu(p.x(), p.y());
    event->accept();
}

} // namespace tessaly
