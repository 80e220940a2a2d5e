/*
 * Paints the list as dark stripes that fill the whole viewport, with the cells over them and the
 * default row's bars on top. While a cell editor is open, the delegate takes its Tab and Return
 * keys, commits the text and opens the editor on the neighbouring cell. A drag carries the model's
 * data so that the list can recognise its own rows; the drop does not decode that data but moves
 * the rows selected at that moment through the model. The reorder flag given to the constructor
 * decides editing, dragging and bars together.
 */
#include "ledtypes/ledtypelistview.h"

#include "commands/mainmenubar.h"
#include "document/edgelocks.h"
#include <QMainWindow>

#include "core/services.h"
#include "core/sharedcontrols.h"
#include "ledtypes/ledtypemodel.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

namespace tessaly {

// The form's minimum and maximum widths are equal, so the window can be resized in height alone.
// The window becomes the parent of the menu bar and the form and deletes both. menuBar is written
// without a check and must point to a valid variable.
QWidget *setUpLedTypeWindow(QMainWindow *window, const QString &title, EdgeLocks *locks, MainMenuBar **menuBar)
{
    constexpr QSize FormSize(732, 277);
    constexpr QSize FormMaximum(732, 1080);
    window->setWindowTitle(title);
    // There is no maximise button, in keeping with the fixed width. Changing the flags hides a
    // window that is already shown, so this belongs before the first show.
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    *menuBar = new MainMenuBar(window);
    window->setMenuBar(*menuBar);
    QWidget *form = new QWidget(window);
    form->setObjectName(QStringLiteral("form"));
    form->setMinimumSize(FormSize);
    form->setMaximumSize(FormMaximum);
    window->setCentralWidget(form);
    locks->setDesignSize(form, FormSize);
    // The menu bar takes its height out of the window, so the limits are raised by it to leave the
    // form its full range. With a bar 22 pixels high the window opens at 299 and stops at 1102.
    const int menuHeight = (*menuBar)->sizeHint().height();
    window->setMinimumSize(FormSize.width(), FormSize.height() + menuHeight);
    window->setMaximumSize(FormMaximum.width(), FormMaximum.height() + menuHeight);
    window->resize(FormSize.width(), FormSize.height() + menuHeight);
    return form;
}

namespace {
// createEditor leaves the cell's position on the editor under these names. eventFilter is handed
// the widget and no index, and reads the position back from them.
const char *RowProperty = "ledTypeRow";
const char *ColumnProperty = "ledTypeColumn";
} // namespace

LedTypeRowDelegate::LedTypeRowDelegate(bool defaultBars, QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_bars(defaultBars)
    , m_view(view)
{
}

// Moves do not wrap. With 5 rows and 9 columns, Tab goes from column 7 to column 8, and in column
// 8 it gives no cell instead of the start of the next row; Return in row 4 gives none either.
std::optional<LedTypeRowDelegate::Cell> LedTypeRowDelegate::nextCell(int key, bool shift, int row, int column,
                                                                   int rowCount, int columnCount)
{
    const int lastColumn = columnCount - 1;
    const int lastRow = rowCount - 1;
    if (key == Qt::Key_Tab && !shift)
        return column < lastColumn ? std::optional<Cell>(Cell{row, column + 1}) : std::nullopt;
    // Qt normally reports Shift+Tab as Key_Backtab; a Tab that still carries the Shift modifier is
    // treated the same way.
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift))
        return column > 0 ? std::optional<Cell>(Cell{row, column - 1}) : std::nullopt;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (shift)
            return row > 0 ? std::optional<Cell>(Cell{row - 1, column}) : std::nullopt;
        return row < lastRow ? std::optional<Cell>(Cell{row + 1, column}) : std::nullopt;
    }
    return std::nullopt;
}

// The row number counts for its parity alone and need not exist in the model: the view passes
// numbers past the last row to continue the stripes.
void LedTypeRowDelegate::paintRowBackground(QPainter *p, const QRect &rect, int row, bool dark)
{
    const bool even = row % 2 == 0;
    if (dark) {
        if (even)
            p->fillRect(rect, QColor(0x19, 0x19, 0x19));
        return;
    }
    p->fillRect(rect, even ? QColor(0x22, 0x22, 0x22) : QColor(0x26, 0x26, 0x26));
}

void LedTypeRowDelegate::paintDefaultBars(QPainter *p, const QRect &rect)
{
    const QColor orange(0xA5, 0x43, 0x00);
    p->fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), orange);
    p->fillRect(QRect(rect.left(), rect.top() + rect.height() - 2, rect.width(), 2), orange);
}

void LedTypeRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool dark = Services::isDarkMode();
    painter->save();
    paintRowBackground(painter, option.rect, index.row(), dark);

    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // A background brush would make the style fill over the stripe just painted. The selection is
    // drawn from the state flags and is not affected.
    opt.backgroundBrush = Qt::NoBrush;
    if (!dark) {
        // Rows are dark in light mode too, so the palette's usual dark text would be hard to read
        // on them.
        opt.palette.setColor(QPalette::Text, Qt::white);
        opt.palette.setColor(QPalette::WindowText, Qt::white);
    }
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    if (!dark && opt.features.testFlag(QStyleOptionViewItem::HasCheckIndicator)) {
        // The white is for the text: the style draws the tick in the text
        // colour too, so the tick box goes on again in the list's own colours.
        QStyleOptionViewItem check(opt);
        check.palette = option.palette;
        // Measured from the same option the item was drawn with, so the second box covers the
        // first one exactly.
        check.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        check.state &= ~QStyle::State_HasFocus;
        // initStyleOption puts the tick in checkState, while the box primitive reads it from the
        // state flags, so it has to be carried over.
        check.state.setFlag(QStyle::State_On, opt.checkState == Qt::Checked);
        check.state.setFlag(QStyle::State_Off, opt.checkState == Qt::Unchecked);
        check.state.setFlag(QStyle::State_NoChange, opt.checkState == Qt::PartiallyChecked);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }

    if (m_bars && index.row() == 0)
        paintDefaultBars(painter, option.rect);
    painter->restore();
}

QWidget *LedTypeRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The base class may answer no editor, and there is then nothing to mark.
    if (editor) {
        editor->setProperty(RowProperty, index.row());
        editor->setProperty(ColumnProperty, index.column());
    }
    return editor;
}

// Takes over the keys that would otherwise make the base class close the editor or pick the next
// cell itself. Tab in cell (2, 3) commits that text, closes the editor and opens another on (2,
// 4). Other keys and events, such as Escape or loss of focus, keep the base class's handling.
bool LedTypeRowDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress && m_view && m_view->model()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int k = key->key();
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return || k == Qt::Key_Enter) {
            const int row = editor->property(RowProperty).toInt();
            const int column = editor->property(ColumnProperty).toInt();
            const QAbstractItemModel *model = m_view->model();
            const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
            const std::optional<Cell> next =
                nextCell(k, shift, row, column, model->rowCount(), model->columnCount());
            // The commit comes first because the view reads the text out of the editor, which has
            // to be still open. NoHint then keeps the view from choosing a next cell of its own.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (next) {
                const QModelIndex target = model->index(next->row, next->column);
                // NoUpdate moves the current cell and leaves the selected rows as they were.
                m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
                m_view->scrollTo(target);
                m_view->edit(target);
            }
            // Past an edge the edit simply ends where it is.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

LedTypeListView::LedTypeListView(bool reorder, QWidget *parent)
    : QTableView(parent)
    , m_reorder(reorder)
    , m_bars(reorder)
{
    setItemDelegate(new LedTypeRowDelegate(reorder, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setShowGrid(false);
    setWordWrap(false);
    // Outside an editor Tab leaves the list for the next control; stepping from cell to cell
    // belongs to the delegate while an editor is open.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    if (reorder) {
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        setDragEnabled(true);
        setAcceptDrops(true);
        // These settings let the base class start a drag and offer its events; the rows themselves
        // are moved by dropEvent.
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
        setDropIndicatorShown(false);
        setDragDropOverwriteMode(false);
    } else {
        setSelectionMode(QAbstractItemView::SingleSelection);
        // Tick boxes still answer to clicks, because the delegate toggles them without opening an
        // editor.
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setDragEnabled(false);
        setAcceptDrops(false);
    }
}

QList<int> LedTypeListView::selectedRowIndexes() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows.append(i.row());
    // The selection model promises no row order, and moveSelectedRowsTo counts on rising indices.
    // Rows picked as 5, 1, 3 come back as 1, 3, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Gathers even a scattered selection into one block. With rows A B C D E F, rows 1 and 4 selected
// and dest 3, B moves first, giving A C B D E F, then E moves to row 3, giving A C B E D F. The
// selection ends on rows 2 and 3.
void LedTypeListView::moveSelectedRowsTo(int dest)
{
    QAbstractItemModel *m = model();
    if (!m || !selectionModel())
        return;
    // dest is a place between rows, so the row count itself is valid and means the end.
    dest = std::clamp(dest, 0, m->rowCount());
    const QList<int> rows = selectedRowIndexes();
    if (rows.isEmpty())
        return;
    // Rows above the drop point land, in order, just above it; rows below it
    // follow them in order.
    int movedFromAbove = 0;
    int placedBelow = 0;
    for (int r : rows) {
        if (r < dest) {
            // Each row already taken from above has shifted the later ones up by one. With dest 5
            // and rows 1 and 2 selected, row 2 stands at 1 when its turn comes.
            const int src = r - movedFromAbove;
            // A row directly above the drop point is in place already, and the model refuses a
            // move that changes nothing.
            if (src != dest - 1)
                m->moveRows(QModelIndex(), src, 1, QModelIndex(), dest);
            ++movedFromAbove;
        }
    }
    const int blockStart = dest - movedFromAbove;
    for (int r : rows) {
        if (r >= dest) {
            // r needs no correction here: moves from above end before dest, and rows brought up
            // from below shift only the rows between their new and old places, all above the next
            // r.
            const int target = dest + placedBelow;
            if (r != target)
                m->moveRows(QModelIndex(), r, 1, QModelIndex(), target);
            ++placedBelow;
        }
    }
    // Selects the moved block at its new place, so that it can be dragged again at once.
    clearSelection();
    for (int i = 0; i < rows.size(); ++i)
        selectionModel()->select(m->index(blockStart + i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void LedTypeListView::paintEvent(QPaintEvent *event)
{
    // The stripes go on below the last row and beside the last column, so
    // the list looks the same however many rows it holds.
    {
        // This painter lives in its own block because it must end before the base class opens
        // another one on the same viewport.
        QPainter p(viewport());
        const bool dark = Services::isDarkMode();
        const int height = verticalHeader()->defaultSectionSize();
        const int rows = model() ? model()->rowCount() : 0;
        int y = 0;
        int row = 0;
        for (; row < rows; ++row) {
            const int top = rowViewportPosition(row);
            if (top > viewport()->height())
                break;
            const int h = rowHeight(row);
            // Rows scrolled off above the top have a negative position and are skipped, but y
            // still advances past them.
            if (top + h >= 0)
                LedTypeRowDelegate::paintRowBackground(&p, QRect(0, top, viewport()->width(), h), row, dark);
            y = top + h;
        }
        // If the loop stopped early the rows already reach past the bottom and there is nothing to
        // fill. Otherwise row carries on from the last one: after rows 0 to 2 the first filler
        // stripe is row 3, an odd one. The height test keeps a zero step from looping forever.
        if (row == rows) {
            for (; y < viewport()->height() && height > 0; y += height, ++row)
                LedTypeRowDelegate::paintRowBackground(&p, QRect(0, y, viewport()->width(), height), row, dark);
        }
    }
    QTableView::paintEvent(event);
    // Drawn after the cells, which would otherwise paint their stripes over the bars. When row 0
    // is scrolled away its position is negative and the viewport clips them.
    if (m_bars && model() && model()->rowCount() > 0) {
        // The bars of the default type run the whole width of the list.
        QPainter p(viewport());
        const int top = rowViewportPosition(0);
        LedTypeRowDelegate::paintDefaultBars(&p, QRect(0, top, viewport()->width(), rowHeight(0)));
    }
}

bool LedTypeListView::fromThisList(const QDropEvent *event) const
{
    if (event->source() == this)
        return true;
    // Where the platform does not name the drag's source, the model's own
    // mark in the dragged data tells rows of this list from anything else.
    auto *m = qobject_cast<const LedTypeModel *>(model());
    // A missing model, or one of another class, makes the cast null and the drag is refused.
    return m && m->isOwnDrag(event->mimeData());
}

void LedTypeListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_reorder || !fromThisList(event)) {
        event->ignore();
        return;
    }
    // The action is forced to a move, whatever the modifier keys propose.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void LedTypeListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_reorder || !fromThisList(event)) {
        event->ignore();
        return;
    }
    // The base class runs first for its scrolling near the edges. Its verdict on the position is
    // then replaced, since the model allows drops only outside its items while this list accepts
    // one anywhere.
    QTableView::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void LedTypeListView::dropEvent(QDropEvent *event)
{
    if (!m_reorder || !fromThisList(event) || !model()) {
        event->ignore();
        return;
    }
    // The base class's drop is not called: it would have the model insert rows from the dragged
    // data, whereas here the existing rows change places.
    moveSelectedRowsTo(dropRowAt(this, event->position().toPoint()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void LedTypeListView::startDrag(Qt::DropActions)
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (!m_reorder || rows.isEmpty() || !model())
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data. exec returns after the drop, so dropEvent has finished
    // by then.
    drag->setMimeData(model()->mimeData(rows));
    // The drop has moved the rows already, whatever the drag answers: unlike
    // the item view's own drag, nothing is removed at the rows' old place.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

} // namespace tessaly
