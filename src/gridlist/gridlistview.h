#pragma once
// The grid list's table view: rows are reordered by dragging them within the
// list (the document moves them, blanked tiles and all), and the keys the
// list does not use go on to the window (the live-output colour keys).

#include <QTableView>

namespace tessaly {

class Window1;

class GridListView : public QTableView
{
    Q_OBJECT
public:
    GridListView(Window1 *window, QWidget *parent = nullptr);

    // Moves the selected rows, in their order, to stand before row dest
    // (the row count: to the end). What a drop within the list does.
    void moveSelectedRowsTo(int dest);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Window1 *m_window;
};

} // namespace tessaly
