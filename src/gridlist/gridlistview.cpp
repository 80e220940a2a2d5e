#include "gridlist/gridlistview.h"

#include "document/window1.h"

#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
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
    const QPoint pos = event->position().toPoint();
    const QModelIndex at = indexAt(pos);
    int dest = model()->rowCount();
    if (at.isValid()) {
        dest = at.row();
        if (pos.y() > visualRect(at).center().y())
            ++dest;
    }
    moveSelectedRowsTo(dest);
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

} // namespace tessaly
