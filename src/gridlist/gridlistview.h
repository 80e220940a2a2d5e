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

    // The grid list editor's mouse handling: presses on the Background and
    // Type columns open their pop-ups on release, the wheel edits offsets,
    // the pointer picks the offset cell to outline, the context menu.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Window1 *m_window;
    bool m_pressClaimed = false;
    int m_wheelRemainderX = 0;
    int m_wheelRemainderY = 0;
};

} // namespace tessaly
