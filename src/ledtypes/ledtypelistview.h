#pragma once
// The list of both LED type windows: dark rows painted by one delegate
// (orange bars on the default type in the editor), the cell editor moved by
// Tab, Shift+Tab, Return and Shift+Return, and, in the editor, rows
// reordered by dragging them within the list.

#include <QSize>
#include <QStyledItemDelegate>
#include <QTableView>
#include <optional>

class QMainWindow;

namespace tessaly {

class EdgeLocks;
class MainMenuBar;

// Both LED type windows are the same frame: a title, the shared menu bar and
// a form of 732 x 277 that may grow to 1080 high, its controls kept in place
// by locks. Sets that up and answers the form.
QWidget *setUpLedTypeWindow(QMainWindow *window, const QString &title, EdgeLocks *locks, MainMenuBar **menuBar);

class LedTypeRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // defaultBars: the orange bars along row 0 (the editor's default type).
    LedTypeRowDelegate(bool defaultBars, QAbstractItemView *view);

    struct Cell
    {
        int row;
        int column;
    };
    // Where the cell editor goes for a key typed in cell (row, column):
    // Tab right, Backtab (Shift+Tab) left, Return down, Shift+Return up;
    // nothing past the list's first or last row or column.
    static std::optional<Cell> nextCell(int key, bool shift, int row, int column, int rowCount,
                                        int columnCount);

    // Fills one cell's background: dark rows in light mode (even 0x222222,
    // odd 0x262626), in dark mode even rows 0x191919 and odd rows unfilled.
    static void paintRowBackground(QPainter *p, const QRect &rect, int row, bool dark);
    // The two orange bars along the top and the bottom of a default-type cell.
    static void paintDefaultBars(QPainter *p, const QRect &rect);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool m_bars;
    QAbstractItemView *m_view;
};

class LedTypeListView : public QTableView
{
    Q_OBJECT
public:
    // reorder: rows may be dragged within the list (the editor).
    LedTypeListView(bool reorder, QWidget *parent = nullptr);

    bool isEditing() const { return state() == EditingState; }

    // The selected rows, top to bottom.
    QList<int> selectedRowIndexes() const;
    // Moves the selected rows, in their order, to stand before row dest (the
    // row count: to the end); what a drop within the list does.
    void moveSelectedRowsTo(int dest);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool fromThisList(const QDropEvent *event) const;

    bool m_reorder;
    bool m_bars;
};

} // namespace tessaly
