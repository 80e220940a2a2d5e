/*
 * Holds the row texts and their ticks in two lists of equal length, and inserts, removes and moves
 * in both together, so that one index fits both. Adding an empty row, removing a set of rows and
 * making a default go through appendRows, removeRows and moveRows, which announce the change to
 * the views. A change of texts, order or count ends in touch, which sets the changed flag and
 * emits rowsEdited; a tick is reported through dataChanged alone. Dragged data gets a mark by
 * which the model knows its own rows again.
 */
#include "ledtypes/ledtypemodel.h"

#include <QCoreApplication>
#include <QMimeData>
#include <algorithm>

namespace tessaly {

LedTypeModel::LedTypeModel(bool withTicks, QObject *parent)
    : QAbstractTableModel(parent)
    , m_withTicks(withTicks)
{
}

// The order must match the elements of a row, because headerData and data use the same column
// number for both: column 4 is headed NITS and shows element 4.
const QStringList &LedTypeModel::headings()
{
    static const QStringList h = {
        QStringLiteral("Manufacturer"), QStringLiteral("Product Name"), QStringLiteral("Tile X"),
        QStringLiteral("Tile Y"),       QStringLiteral("NITS"),         QStringLiteral("Power (W)"),
        QStringLiteral("H Size (mm)"),  QStringLiteral("V Size (mm)"),  QStringLiteral("Tile Weight(kg)"),
    };
    return h;
}

void LedTypeModel::touch()
{
    // Set before the signal, so that a slot asking changed() already gets true.
    m_changed = true;
    emit rowsEdited();
}

// Counts as a change even when it fills the list for the first time; a caller that loads a
// starting state has to call markUnchanged afterwards.
void LedTypeModel::setRows(const QList<LedTypeRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    m_ticks = QList<bool>(rows.size(), false);
    endResetModel();
    touch();
}

int LedTypeModel::appendRows(const QList<LedTypeRow> &rows)
{
    const int first = count();
    // Inserting nothing would give beginInsertRows a last row before its first. The answer is then
    // the row count, which is not the index of an existing row.
    if (rows.isEmpty())
        return first;
    // The last index is inclusive: two rows added to three are announced as 3 to 4.
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_rows.append(rows);
    m_ticks.append(QList<bool>(rows.size(), false));
    endInsertRows();
    touch();
    return first;
}

int LedTypeModel::addEmptyRow()
{
    return appendRows({LedTypeRow{}});
}

void LedTypeModel::removeRowsAt(QList<int> rows)
{
    // unique merges only neighbours, so the sort has to come first. Without this step a repeated
    // index would also remove the row that slid into the gap: 4, 1, 4 becomes 1, 4, and row 4 goes
    // before row 1.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the bottom up, so the indices still to go stay valid.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it >= 0 && *it < count())
            removeRows(*it, 1);
    }
}

bool LedTypeModel::makeDefault(int row)
{
    if (row < 0 || row >= count())
        return false;
    // The row is the default already. moveRows would refuse this move, so success is answered
    // here, without marking a change.
    if (row == 0)
        return true;
    return moveRows(QModelIndex(), row, 1, QModelIndex(), 0);
}

bool LedTypeModel::isTicked(int row) const
{
    return row >= 0 && row < m_ticks.size() && m_ticks.at(row);
}

void LedTypeModel::setAllTicked(bool ticked)
{
    // With no rows the last index below would be invalid.
    if (!m_withTicks || m_rows.isEmpty())
        return;
    m_ticks.fill(ticked);
    emit dataChanged(index(0, TickColumn), index(count() - 1, TickColumn), {Qt::CheckStateRole});
}

QList<LedTypeRow> LedTypeModel::tickedRows() const
{
    QList<LedTypeRow> out;
    for (int i = 0; i < count(); ++i) {
        // Without a tick column nothing can set a tick, so the result is empty.
        if (m_ticks.at(i))
            out.append(m_rows.at(i));
    }
    return out;
}

int LedTypeModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, and Qt expects a table model to answer 0 for a valid parent.
    return parent.isValid() ? 0 : count();
}

int LedTypeModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_withTicks ? TextColumns + 1 : TextColumns);
}

QVariant LedTypeModel::data(const QModelIndex &index, int role) const
{
    // Without ticks columnCount is 9, so column 9 is turned away here and the tick branch below
    // runs for the cloud list alone.
    if (!index.isValid() || index.row() >= count() || index.column() >= columnCount())
        return {};
    if (index.column() == TickColumn) {
        if (role == Qt::CheckStateRole)
            return m_ticks.at(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows.at(index.row())[size_t(index.column())];
    return {};
}

bool LedTypeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= count() || index.column() >= columnCount())
        return false;
    if (index.column() == TickColumn) {
        if (role != Qt::CheckStateRole)
            return false;
        // The value arrives as a number, and anything but Qt::Checked, a partial tick included,
        // clears the tick.
        m_ticks[index.row()] = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    QString &cell = m_rows[index.row()][size_t(index.column())];
    const QString text = value.toString();
    // The delegate commits whenever Tab or Return leaves a cell. Unchanged text is accepted
    // without touch, so walking through the cells does not mark the list as changed.
    if (cell == text)
        return true;
    cell = text;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    touch();
    return true;
}

QVariant LedTypeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section >= 0 && section < TextColumns)
            return headings().at(section);
        if (section == TickColumn && m_withTicks)
            return QStringLiteral("Download");
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags LedTypeModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the space outside the items. Allowing drops there and on no
    // item lets rows land between others, not on them.
    if (!index.isValid())
        return m_withTicks ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == TickColumn)
        return f | Qt::ItemIsUserCheckable;
    if (!m_withTicks)
        f |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    return f;
}

bool LedTypeModel::removeRows(int row, int n, const QModelIndex &parent)
{
    // A range that reaches past the end is refused whole, not shortened.
    if (parent.isValid() || n <= 0 || row < 0 || row + n > count())
        return false;
    beginRemoveRows(QModelIndex(), row, row + n - 1);
    m_rows.remove(row, n);
    m_ticks.remove(row, n);
    endRemoveRows();
    touch();
    return true;
}

// destinationChild is a place in the numbering before the move. Moving row 1 of A B C D E to 4
// gives A C D B E: once B is out, it goes in at index 3.
bool LedTypeModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int n,
                            const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || n <= 0 || sourceRow < 0
        || sourceRow + n > count() || destinationChild < 0 || destinationChild > count())
        return false;
    // A destination within the block or at either edge would leave the order as it is.
    // beginMoveRows refuses these too, and the answer false means nothing changed.
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + n)
        return false;
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + n - 1, QModelIndex(), destinationChild))
        return false;
    const QList<LedTypeRow> moved = m_rows.mid(sourceRow, n);
    const QList<bool> movedTicks = m_ticks.mid(sourceRow, n);
    m_rows.remove(sourceRow, n);
    m_ticks.remove(sourceRow, n);
    // Taking the block out shifts a later destination up by n; an earlier one keeps its number.
    const int insertAt = destinationChild > sourceRow ? destinationChild - n : destinationChild;
    for (int i = 0; i < n; ++i) {
        m_rows.insert(insertAt + i, moved.at(i));
        m_ticks.insert(insertAt + i, movedTicks.at(i));
    }
    endMoveRows();
    touch();
    return true;
}

Qt::DropActions LedTypeModel::supportedDropActions() const
{
    // The base class would offer copying, which does not suit a list that reorders its rows.
    return Qt::MoveAction;
}

} // namespace tessaly

namespace tessaly {

namespace {
const QString OwnDragFormat = QStringLiteral("application/x-tessaly-ledtype-rows");
} // namespace

QStringList LedTypeModel::mimeTypes() const
{
    return QAbstractTableModel::mimeTypes() << OwnDragFormat;
}

QMimeData *LedTypeModel::mimeData(const QModelIndexList &indexes) const
{
    // The base class answers null when there are no indexes, and there is then nothing to mark.
    QMimeData *data = QAbstractTableModel::mimeData(indexes);
    if (data) {
        // The address tells this model from others in the process, and the process id from a model
        // at the same address in another running copy.
        const QByteArray mark = QByteArray::number(QCoreApplication::applicationPid()) + ':'
            + QByteArray::number(quintptr(this));
        data->setData(OwnDragFormat, mark);
    }
    return data;
}

bool LedTypeModel::isOwnDrag(const QMimeData *data) const
{
    if (!data || !data->hasFormat(OwnDragFormat))
        return false;
    // Must be built exactly as in mimeData, or the list refuses its own rows where the drag's
    // source is not named.
    const QByteArray mark = QByteArray::number(QCoreApplication::applicationPid()) + ':'
        + QByteArray::number(quintptr(this));
    return data->data(OwnDragFormat) == mark;
}

} // namespace tessaly
