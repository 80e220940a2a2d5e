#pragma once
// The grid list's cells: striped rows, the offset outline of the Alt wheel
// edit, the pop-up marker and tag text of the Background and Type columns,
// and the in-place editor of columns 0 to 6. The window's cell action runs
// once per edit, after the editor has closed, and once per check box the
// user toggles.

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QLineEdit;

namespace tessaly {

class Window1;

class GridListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    GridListDelegate(Window1 *window, QObject *parent = nullptr);
    // To be called once the view has taken the delegate.
    void connectAfterView();
    // Ends the edit of the open editor as Return does, without moving on:
    // its text is committed and the cell action runs. Nothing when no
    // editor is open.
    void endEdit();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Runs the cell action of a committed edit once its editor has closed.
    void editorClosed();
    // Commits the editor's text and closes it.
    void commitAndClose(QLineEdit *editor);

    Window1 *m_window;
    // The cell whose edit was committed and awaits its cell action.
    mutable int m_pendingRow = -1;
    mutable int m_pendingColumn = -1;
    bool m_inAction = false;
    // The editor last opened, and its cell.
    mutable QPointer<QLineEdit> m_editor;
    mutable QPersistentModelIndex m_editorIndex;
};

} // namespace tessaly
