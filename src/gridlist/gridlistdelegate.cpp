/*
 * Draws the list's cells and turns finished edits and check box toggles into calls of the window's
 * GridsList_CellAction. A committed edit goes from createEditor to setModelData, which notes the
 * cell in m_pendingRow and m_pendingColumn, and then to editorClosed, which uses up that note and
 * runs the action. While the action runs, m_inAction keeps the commits, closes and focus losses it
 * sets off from starting another. The key handling in eventFilter goes through the same commit and
 * close before it asks the window to move on.
 */
#include "gridlist/gridlistdelegate.h"

#include "core/services.h"
#include "document/window1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QTableView>

namespace tessaly {

GridListDelegate::GridListDelegate(Window1 *window, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_window(window)
{
}

// Qt calls slots in the order they were connected, so connecting before the view does would run
// the action with the editor still open.
void GridListDelegate::connectAfterView()
{
    // After the view's own slot: the editor is closed when this runs.
    connect(this, &QAbstractItemDelegate::closeEditor, this, &GridListDelegate::editorClosed, Qt::DirectConnection);
}

void GridListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    // Stripes.
    if (!Services::isDarkMode())
        painter->fillRect(r, index.row() % 2 == 0 ? QColor(0xD6, 0xD5, 0xD7) : QColor(0xF0, 0xF0, 0xF0));
    else if (index.row() % 2 == 0)
        painter->fillRect(r, QColor(0x19, 0x19, 0x19));

    const int column = index.column();
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (column == ColBackground || column == ColType) {
        // The tag text with the pop-up marker.
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QString text = opt.text;
        // Emptied so that the style draws the cell without its text, which is drawn further down
        // in a narrower rectangle.
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QColor ink = opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        const int w = r.width();
        // In a cell 80 wide whose left edge is 0, the marker spans x 70 to 80 and the text
        // rectangle below covers 3 to 68, so a long tag stops short of the marker.
        painter->drawPolygon(QPolygon({QPoint(r.left() + w - 10, r.top() + 1), QPoint(r.left() + w, r.top() + 1),
                                       QPoint(r.left() + w - 5, r.top() + 10)}));
        painter->setPen(ink);
        painter->setFont(opt.font);
        painter->drawText(r.adjusted(3, 0, -11, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }

    // The outline of the offset cells the Alt wheel edit changes.
    if (index.row() == m_window->row && (column == ColOffsetX || column == ColOffsetY)) {
        const QString &state = m_window->listState;
        QColor outline;
        // "col4" and "col5" outline one offset cell each, "altPressed" outlines both. In any other
        // state the colour stays invalid and nothing is drawn.
        if ((state == QLatin1String("col4") && column == ColOffsetX)
            || (state == QLatin1String("col5") && column == ColOffsetY))
            outline = QColor(0xA5, 0x43, 0x00);
        else if (state == QLatin1String("altPressed"))
            outline = QColor(0xC3, 0xAD, 0x00);
        if (outline.isValid()) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, false);
            painter->setPen(QPen(outline, 2));
            painter->setBrush(Qt::NoBrush);
            // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the outline
            // inside the cell, clear of its neighbours.
            painter->drawRect(r.adjusted(1, 1, -1, -1));
            painter->restore();
        }
    }
}

QWidget *GridListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (index.column() < ColTileX || index.column() > ColName)
        return nullptr;
    // Called before the editor exists, while the model still holds the text from before the edit.
    m_window->document()->rememberCellText(index.row(), index.column());
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    m_editor = editor;
    m_editorIndex = index;
    return editor;
}

void GridListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A commit set off by the running action is dropped whole: the model is not written and no
    // cell is left pending.
    if (m_inAction)
        return;
    QStyledItemDelegate::setModelData(editor, model, index);
    m_pendingRow = index.row();
    m_pendingColumn = index.column();
}

void GridListDelegate::commitAndClose(QLineEdit *editor)
{
    // The commit has to come first: the view answers it with setModelData, which sets the pending
    // cell that editorClosed reads on the close. NoHint keeps the view from opening another editor
    // by itself.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridListDelegate::endEdit()
{
    QLineEdit *editor = m_editor;
    // A closed editor lingers until it is deleted: only the one the list
    // still shows on its cell is open.
    if (!editor || m_inAction || m_window->GridsList->indexWidget(m_editorIndex) != editor)
        return;
    commitAndClose(editor);
}

void GridListDelegate::editorClosed()
{
    // A row of -1 means the editor closed without a commit, as after Escape, so there is no action
    // to run.
    if (m_inAction || m_pendingRow < 0)
        return;
    const int r = m_pendingRow;
    const int c = m_pendingColumn;
    m_pendingRow = m_pendingColumn = -1;
    // A message box of the action takes the focus; nothing it sets off may
    // run the action again.
    m_inAction = true;
    m_window->GridsList_CellAction(r, c);
    m_inAction = false;
}

bool GridListDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (!isCheckColumn(index.column()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The base class also returns true for a mouse press on the box that changes nothing, so only
    // a differing state counts as a toggle.
    const QVariant before = index.data(Qt::CheckStateRole);
    const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
    if (handled && index.isValid() && index.data(Qt::CheckStateRole) != before && !m_inAction) {
        m_inAction = true;
        m_window->GridsList_CellAction(index.row(), index.column());
        m_inAction = false;
    }
    return handled;
}

bool GridListDelegate::eventFilter(QObject *object, QEvent *event)
{
    // The action's message box takes the focus from an editor that is
    // closed already: that is no second end of its edit.
    if (m_inAction && event->type() == QEvent::FocusOut)
        return true;
    auto *editor = qobject_cast<QLineEdit *>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The editor is a child of the view's viewport, so the view is its grandparent.
            auto *view = qobject_cast<QAbstractItemView *>(editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr);
            const QModelIndex at = view ? view->currentIndex() : QModelIndex();
            int r = m_pendingRow, c = m_pendingColumn;
            if (view) {
                // The edited cell: the one whose editor this is.
                const QModelIndex edited = view->indexAt(editor->geometry().center());
                r = edited.isValid() ? edited.row() : at.row();
                c = edited.isValid() ? edited.column() : at.column();
            }
            // Shift+Tab arrives as Key_Backtab and is passed on below as Key_Tab with shift true.
            const bool shift = k == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
            // Commit and close without moving on, then let the window move.
            commitAndClose(editor);
            const bool tab = k == Qt::Key_Tab || k == Qt::Key_Backtab;
            // The commit and close ran synchronously, so the cell action is over by now. The cell
            // was worked out before them, while the editor still had its place in the list.
            m_window->GridsList_CellKeyDown(r, c, tab ? Qt::Key_Tab : Qt::Key_Return,
                                            tab ? shift : Services::shiftKeyDown());
            // Keeps the key from the base class, which would handle it as an end of the edit once
            // more.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace tessaly
