#pragma once
// The rows of an LED type list window: one row per LED type, nine free-text
// columns (the attributes of the list file, in file order) and, in the cloud
// list, a tenth column of tick boxes. No cell is validated or converted here:
// the texts become numbers only when the editor commits them.

#include "core/ledtypefile.h"

#include <QAbstractTableModel>
#include <QList>

namespace tessaly {

class LedTypeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int TextColumns = 9;
    static constexpr int TickColumn = 9;

    // withTicks: the cloud list's tenth column of tick boxes.
    explicit LedTypeModel(bool withTicks = false, QObject *parent = nullptr);

    // The nine column headings, shared by both lists.
    static const QStringList &headings();

    bool withTicks() const { return m_withTicks; }
    QList<LedTypeRow> rows() const { return m_rows; }
    const LedTypeRow &rowAt(int row) const { return m_rows.at(row); }
    int count() const { return int(m_rows.size()); }

    // Replaces every row at once (ticks cleared).
    void setRows(const QList<LedTypeRow> &rows);
    // Appends rows at the end, unticked; answers the index of the first one.
    int appendRows(const QList<LedTypeRow> &rows);
    // Add: an empty row at the end; answers its index.
    int addEmptyRow();
    // Remove: every row whose index is in rows (any order, repeats ignored).
    void removeRowsAt(QList<int> rows);
    // Make Default: moves row to the top; the other rows keep their order.
    // Answers false (and changes nothing) for an index outside the list.
    bool makeDefault(int row);

    bool isTicked(int row) const;
    void setAllTicked(bool ticked);
    // The rows whose tick box is ticked, in list order.
    QList<LedTypeRow> tickedRows() const;

    // True once the rows were changed by any operation after construction or
    // the last markUnchanged().
    bool changed() const { return m_changed; }
    void markUnchanged() { m_changed = false; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    // The dragged rows, marked as coming from this model.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // True when data was dragged out of this very model (this process).
    bool isOwnDrag(const QMimeData *data) const;

signals:
    // Any change of the rows: texts, order, count (not ticks).
    void rowsEdited();

private:
    void touch();

    bool m_withTicks;
    QList<LedTypeRow> m_rows;
    QList<bool> m_ticks;
    bool m_changed = false;
};

} // namespace tessaly
