/*
 * Holds the document's rows, blanked tiles and canvas settings, and tells views and listeners
 * about changes. Edits from a view come in through setData() and are passed to the same setters
 * that other code calls, so both raise the same signals. Blanked tiles and the remembered cell
 * refer to rows by index, so removing or moving rows has to renumber them in the same step.
 * Structural changes stand between Qt's begin and end calls, and the document's own signals follow
 * once rows and indexes agree again.
 */
#include "document/griddocument.h"

namespace tessaly {

GridDocument::GridDocument(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int GridDocument::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : count();
}

int GridDocument::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : GridColumnCount;
}

QString GridDocument::columnHeading(int column)
{
    // The position in this array is the column number, so its order must match the column
    // constants. The first seven are the text columns, which is what the tests against 7 in this
    // class rely on.
    static const char *const headings[GridColumnCount] = {
        "tileX", "tileY", "cols", "rows", "OffsetX", "OffsetY", "Name", "Background", "Grid", "Raster",
        "IDs", "Circle", "Cross", "Corner", "Logo", "CB", "Grad", "Stats", "Type"};
    if (column < 0 || column >= GridColumnCount)
        return QString();
    return QString::fromLatin1(headings[column]);
}

QVariant GridDocument::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !isValidRow(index.row()) || index.column() < 0 || index.column() >= GridColumnCount)
        return QVariant();
    const GridRow &r = m_rows.at(index.row());
    const int c = index.column();
    if (isCheckColumn(c)) {
        if (role == Qt::CheckStateRole)
            return r.check(c) ? Qt::Checked : Qt::Unchecked;
        // A check column has no text for any role, so a view shows the box alone.
        return QVariant();
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (c < 7)
            return r.text[size_t(c)];
        if (c == ColBackground)
            return r.backgroundShown();
        if (c == ColType)
            return r.typeShown();
    }
    // The display text and the stored tag of these two columns are separate values; code that
    // needs the tag asks with TagRole.
    if (role == TagRole) {
        if (c == ColBackground)
            return r.background;
        if (c == ColType)
            return r.type;
    }
    return QVariant();
}

bool GridDocument::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !isValidRow(index.row()))
        return false;
    const int c = index.column();
    if (isCheckColumn(c) && role == Qt::CheckStateRole) {
        // Only Qt::Checked counts as on; a partially checked value sets the cell to off.
        setCheck(index.row(), c, value.toInt() == Qt::Checked);
        return true;
    }
    if (c < 7 && role == Qt::EditRole) {
        setCellText(index.row(), c, value.toString());
        return true;
    }
    // Background and Type are written through TagRole alone; an EditRole write to them falls
    // through to false.
    if (role == TagRole && c == ColBackground) {
        setBackground(index.row(), value.toString());
        return true;
    }
    if (role == TagRole && c == ColType) {
        setType(index.row(), value.toString());
        return true;
    }
    return false;
}

QVariant GridDocument::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnHeading(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridDocument::flags(const QModelIndex &index) const
{
    // Only the area outside the cells accepts drops, so dragged rows land between rows and not on
    // a cell.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (isCheckColumn(index.column()))
        f |= Qt::ItemIsUserCheckable;
    else if (index.column() < 7)
        f |= Qt::ItemIsEditable;
    return f;
}

void GridDocument::appendRow(const GridRow &row)
{
    // The count is read before the append, so it is the new row's index: with three rows the
    // insert is announced at 3. After the append the same index is count() - 1.
    beginInsertRows(QModelIndex(), count(), count());
    m_rows.append(row);
    endInsertRows();
    emit rowSettingsChanged(count() - 1);
}

void GridDocument::setRow(int row, const GridRow &value)
{
    if (!isValidRow(row))
        return;
    // The whole GridRow is assigned, so the picture held in value replaces the old one too.
    m_rows[row] = value;
    emit dataChanged(index(row, 0), index(row, GridColumnCount - 1));
    emit rowSettingsChanged(row);
}

void GridDocument::setCellText(int row, int column, const QString &text)
{
    if (!isValidRow(row) || column < 0 || column >= 7)
        return;
    m_rows[row].text[size_t(column)] = text;
    emit dataChanged(index(row, column), index(row, column));
    emit rowSettingsChanged(row);
}

void GridDocument::setCheck(int row, int column, bool on)
{
    if (!isValidRow(row) || !isCheckColumn(column))
        return;
    m_rows[row].setCheck(column, on);
    emit dataChanged(index(row, column), index(row, column), {Qt::CheckStateRole});
    emit rowSettingsChanged(row);
}

void GridDocument::setBackground(int row, const QString &name)
{
    if (!isValidRow(row))
        return;
    m_rows[row].background = name;
    emit dataChanged(index(row, ColBackground), index(row, ColBackground));
    emit rowSettingsChanged(row);
}

void GridDocument::setType(int row, const QString &pn)
{
    if (!isValidRow(row))
        return;
    m_rows[row].type = pn;
    m_rows[row].typeText = pn;
    emit dataChanged(index(row, ColType), index(row, ColType));
    emit rowSettingsChanged(row);
}

void GridDocument::setPicture(int row, const QImage &picture)
{
    if (!isValidRow(row))
        return;
    // No signal is raised here: a caller that shows the picture has to refresh its own display.
    m_rows[row].picture = picture;
}

void GridDocument::removeAllRows()
{
    beginResetModel();
    m_rows.clear();
    // The remembered row index would otherwise point into whatever rows are added next.
    m_remembered = RememberedCell();
    endResetModel();
}

int GridDocument::duplicateRow(int row)
{
    if (!isValidRow(row))
        return -1;
    // Goes through appendRow(), so views and listeners learn of the copy as of any new row.
    appendRow(m_rows.at(row).copyWithoutPicture());
    return count() - 1;
}

void GridDocument::rememberCellText(int row, int column)
{
    // Cleared first, so that a call for a cell without text leaves row -1 and restoreCellText()
    // then answers false.
    m_remembered = RememberedCell();
    if (!isValidRow(row) || column < 0 || column >= 7)
        return;
    m_remembered.row = row;
    m_remembered.column = column;
    m_remembered.text = m_rows.at(row).text[size_t(column)];
}

bool GridDocument::restoreCellText()
{
    if (!isValidRow(m_remembered.row))
        return false;
    // Put back through setCellText(), which raises the usual signals. The text stays remembered
    // afterwards.
    setCellText(m_remembered.row, m_remembered.column, m_remembered.text);
    return true;
}

std::optional<QString> GridDocument::rememberedCellText(int row, int column) const
{
    // The test for a negative row keeps a query for (-1, -1) from matching the empty state.
    if (row < 0 || row != m_remembered.row || column != m_remembered.column)
        return std::nullopt;
    return m_remembered.text;
}

bool GridDocument::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count <= 0 || row < 0 || row + count > this->count())
        return false;
    // Qt takes the last row inclusively, hence the minus one.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.remove(row, count);
    // Blanked tiles stay with their grids: drop those of removed rows and
    // renumber those of the rows after them.
    QList<Tile> kept;
    kept.reserve(m_blank.size());
    for (Tile t : std::as_const(m_blank)) {
        // When rows 2 and 3 are removed, a tile of grid 3 is dropped, one of grid 5 moves to grid
        // 3, and one of grid 1 stays as it is.
        if (t.grid >= row && t.grid < row + count)
            continue;
        if (t.grid >= row + count)
            t.grid -= count;
        kept.append(t);
    }
    // Compared before m_blank is overwritten; the signal waits until the removal is finished.
    const bool blankChangedNow = kept.size() != m_blank.size() || kept != m_blank;
    m_blank = kept;
    if (m_remembered.row >= row && m_remembered.row < row + count)
        m_remembered = RememberedCell();
    else if (m_remembered.row >= row + count)
        m_remembered.row -= count;
    endRemoveRows();
    if (blankChangedNow)
        emit blankChanged();
    return true;
}

bool GridDocument::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                            const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0
        || sourceRow + count > this->count() || destinationChild < 0 || destinationChild > this->count())
        return false;
    // A destination inside the block or directly behind it would leave the order unchanged, and
    // beginMoveRows() refuses it as well.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(), destinationChild))
        return false;
    // Old index -> new index map.
    QList<int> order;
    // Moving rows 1 and 2 of five to destination 5 takes them out, leaving 0, 3, 4, and puts them
    // back at 3, so order becomes 0, 3, 4, 1, 2.
    for (int i = 0; i < this->count(); ++i)
        order.append(i);
    QList<int> moved = order.mid(sourceRow, count);
    order.remove(sourceRow, count);
    // destinationChild counts the rows as they were before the block was taken out, so a move
    // downwards must subtract the block: 5 becomes 3.
    const int insertAt = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        order.insert(insertAt + i, moved.at(i));
    QList<GridRow> newRows;
    QList<int> newIndexOf(this->count());
    for (int i = 0; i < order.size(); ++i) {
        newRows.append(m_rows.at(order.at(i)));
        // The inverse of order: in the example old row 1 is now row 3, and old row 3 is now row 1.
        newIndexOf[order.at(i)] = i;
    }
    m_rows = newRows;
    for (Tile &t : m_blank) {
        // addBlank() does not check the grid index, so a tile that names no existing row is left
        // as it is.
        if (t.grid >= 0 && t.grid < newIndexOf.size())
            t.grid = newIndexOf.at(t.grid);
    }
    if (m_remembered.row >= 0 && m_remembered.row < newIndexOf.size())
        m_remembered.row = newIndexOf.at(m_remembered.row);
    endMoveRows();
    emit blankChanged();
    return true;
}

Qt::DropActions GridDocument::supportedDropActions() const
{
    return Qt::MoveAction;
}

void GridDocument::addBlank(const Tile &tile)
{
    m_blank.append(tile);
    emit blankChanged();
}

int GridDocument::removeBlank(int grid, int col, int row)
{
    // addBlank() accepts duplicates, so one call may remove several entries.
    const auto removed = m_blank.removeIf([&](const Tile &t) { return t.grid == grid && t.col == col && t.row == row; });
    if (removed > 0)
        emit blankChanged();
    return int(removed);
}

void GridDocument::clearBlank()
{
    if (m_blank.isEmpty())
        return;
    m_blank.clear();
    emit blankChanged();
}

QList<Tile> GridDocument::blanksOf(int grid) const
{
    QList<Tile> out;
    for (const Tile &t : m_blank) {
        if (t.grid == grid)
            out.append(t);
    }
    return out;
}

void GridDocument::setCanvas(const CanvasSettings &settings)
{
    m_canvas = settings;
    emit canvasChanged();
}

void GridDocument::replaceAll(const QList<GridRow> &rows, const QList<Tile> &blank, const CanvasSettings &canvas)
{
    // Rows, tiles and canvas are all in place before the reset ends, so no handler sees a mix of
    // old and new. rowSettingsChanged is not raised; listeners to it learn of the new rows from
    // the model reset.
    beginResetModel();
    m_rows = rows;
    m_blank = blank;
    m_remembered = RememberedCell();
    m_canvas = canvas;
    endResetModel();
    emit blankChanged();
    emit canvasChanged();
}

} // namespace tessaly
