// Grid list editing operations of the main window.
#include "core/debuglog.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <algorithm>

namespace tessaly {

void Window1::createGrid()
{
    // A copy of the selected row, or of the last one: settings only, neither
    // its picture nor its blanked tiles.
    int source = selectedRow();
    if (!m_document->isValidRow(source))
        source = m_document->count() - 1;
    // A list left empty by a file without grids starts again from the
    // window's first row.
    const int added = m_document->count() == 0 ? (GridsList_Opening(), 0) : m_document->duplicateRow(source);
    if (added < 0)
        return;
    BuildGrid(added);
    UpdateScreen(true);
    if (TessalyApp *app = App())
        app->newChanges = true;
    DebugLog::instance().log(QStringLiteral("newChanges add grid"));
}

void Window1::DeleteList()
{
    const QList<int> selected = selectedRows();
    const int total = m_document->count();
    // The first case that applies decides; every case ends in a refresh.
    if (int(selected.size()) >= total) {
        Services::alert(QStringLiteral("Must have one grid"), this);
    } else if (selected.size() > 1) {
        for (auto it = selected.crbegin(); it != selected.crend(); ++it)
            m_document->removeRows(*it, 1);
        row = 0;
    } else if (total <= 1) {
        Services::alert(QStringLiteral("Must have one grid"), this);
    } else if (selected.isEmpty()) {
        Services::alert(QStringLiteral("Please select grid to Delete"), this);
    } else {
        const int gone = selected.first();
        if (gone > 0) {
            // The row above becomes the selected, shown grid first.
            GridsList->selectRow(gone - 1);
            row = gone - 1;
        }
        m_document->removeRows(gone, 1);
    }
    clampIndexes();
    UpdateScreen(false);
}

void Window1::hCenter() {}
void Window1::vCenter() {}
bool Window1::statsWarning() { return true; }

} // namespace tessaly
