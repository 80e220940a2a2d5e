// Grid list editing operations of the main window.
#include "core/debuglog.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "gridlist/cellrules.h"

#include <QLineEdit>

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
    int added = -1;
    if (m_document->count() == 0) {
        // A list left empty gets the first grid of a new list.
        GridsList_Opening();
        added = m_document->count() - 1;
    } else {
        added = m_document->duplicateRow(source);
    }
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
    bool removed = true;
    // The first case that applies decides; every case ends in a refresh.
    if (int(selected.size()) >= total) {
        removed = false;
        Services::alert(QStringLiteral("Must have one grid"), this);
    } else if (selected.size() > 1) {
        for (auto it = selected.crbegin(); it != selected.crend(); ++it)
            m_document->removeRows(*it, 1);
        row = 0;
    } else if (total <= 1) {
        removed = false;
        Services::alert(QStringLiteral("Must have one grid"), this);
    } else if (selected.isEmpty()) {
        removed = false;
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
    // Removed grids are a change to save, whatever the selection did.
    if (removed) {
        if (TessalyApp *app = App())
            app->newChanges = true;
    }
}

namespace {
// Centres the first selected grid along one side of the canvas.
void centre(Window1 *w, QLineEdit *side, int tileColumn, int countColumn, int offsetColumn, const QString &logText)
{
    GridDocument *doc = w->document();
    qint64 offset = 0;
    const int r = w->selectedRow();
    if (doc->isValidRow(r)) {
        const GridRow &g = doc->rowAt(r);
        offset = centredOffset(side->text(), g.text[size_t(tileColumn)], g.text[size_t(countColumn)]);
        doc->setCellText(r, offsetColumn, Str(offset));
        if (TessalyApp *app = App())
            app->newChanges = true;
    }
    DebugLog::instance().log(logText + Str(offset));
    w->UpdateScreen(false);
}
} // namespace

void Window1::hCenter()
{
    centre(this, OutH, ColTileX, ColCols, ColOffsetX, QStringLiteral("H centered to "));
}

void Window1::vCenter()
{
    centre(this, OutV, ColTileY, ColRows, ColOffsetY, QStringLiteral("V centered to "));
}

bool Window1::statsWarning()
{
    MessageRequest r;
    r.icon = MessageRequest::Icon::Caution;
    r.message = QStringLiteral("Do you understand the calculated weight displayed is only the tiles?");
    r.explanation = QStringLiteral(
        "It does not include cables, header bars, frames etc..... And should NOT be used for rigging calculations. "
        "Quorrel and Nembrook take NO responsibilty for the accuracy of calculations. Always double check with a "
        "qualified engineer or rigger.");
    r.actionCaption = QStringLiteral("I Understand");
    r.alternateCaption = QStringLiteral("Huh?");
    r.alternateIsCancel = true;
    // Application-modal, attached to no window.
    return Services::showMessage(r, nullptr) == MessageAnswer::Action;
}

} // namespace tessaly
