#pragma once
// The document: the grid rows, the blanked tiles and the canvas settings.
// It is the table model behind the grid list; windows edit it and every
// other part of the program reads it.

#include "document/gridrow.h"

#include <QAbstractTableModel>
#include <optional>

namespace tessaly {

class GridDocument : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Role carrying the tag text of the Background and Type columns.
    static constexpr int TagRole = Qt::UserRole + 1;

    explicit GridDocument(QObject *parent = nullptr);

    // QAbstractTableModel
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

    // Rows
    int count() const { return int(m_rows.size()); }
    bool isValidRow(int row) const { return row >= 0 && row < count(); }
    const GridRow &rowAt(int row) const { return m_rows.at(row); }
    const QList<GridRow> &rows() const { return m_rows; }
    void appendRow(const GridRow &row);
    // Replaces a row's settings (not its picture unless given).
    void setRow(int row, const GridRow &value);
    void setCellText(int row, int column, const QString &text);
    void setCheck(int row, int column, bool on);
    void setBackground(int row, const QString &name);
    void setType(int row, const QString &pn);
    void setPicture(int row, const QImage &picture);
    void removeAllRows();
    // Appends a copy of row's settings: no picture and no blanked tiles.
    // Answers the new row's index, or -1 when row does not exist.
    int duplicateRow(int row);

    // A cell edit that may be refused: remember the cell's text before the
    // edit, and put exactly that text back when the edit is refused.
    void rememberCellText(int row, int column);
    // Restores the remembered text; false when the cell no longer exists.
    bool restoreCellText();
    // The remembered text when it is of cell (row, column).
    std::optional<QString> rememberedCellText(int row, int column) const;

    // Blanked tiles, in the order they were made. Entries follow their grid
    // when rows are removed or moved.
    const QList<Tile> &Blank() const { return m_blank; }
    void addBlank(const Tile &tile);
    // Removes every entry of grid at (col, row); the number removed.
    int removeBlank(int grid, int col, int row);
    void clearBlank();
    // The entries of one grid.
    QList<Tile> blanksOf(int grid) const;

    // Canvas settings.
    const CanvasSettings &canvas() const { return m_canvas; }
    void setCanvas(const CanvasSettings &settings);

    // Replaces the whole document at once (file loading).
    void replaceAll(const QList<GridRow> &rows, const QList<Tile> &blank, const CanvasSettings &canvas);

    static QString columnHeading(int column);

signals:
    // A row's settings changed (not only its picture).
    void rowSettingsChanged(int row);
    void canvasChanged();
    void blankChanged();

private:
    struct RememberedCell
    {
        int row = -1;
        int column = -1;
        QString text;
    };

    QList<GridRow> m_rows;
    RememberedCell m_remembered;
    QList<Tile> m_blank;
    CanvasSettings m_canvas;
};

} // namespace tessaly
