// The grid list editor of the main window: the end of a cell edit, the keys
// of the cell editor, the Background and Type pop-ups, the context menu, the
// Alt wheel offset edit and the pointer tracking behind its outline.
#include "canvas/canvasview.h"
#include "canvas/editorcanvas.h"
#include "core/debuglog.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "gridlist/cellrules.h"
#include "gridlist/gridlistdelegate.h"

#include <QCursor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <limits>
#include <memory>

namespace tessaly {

namespace {

void markChanged()
{
    if (TessalyApp *app = App())
        app->newChanges = true;
}

const LedTypeList &ledTypes()
{
    static const LedTypeList none;
    const TessalyApp *app = App();
    return app ? app->types : none;
}

// The wheel over the vertical scrollbar goes to its handler.
class ScrollBarWheel : public QObject
{
public:
    ScrollBarWheel(Window1 *window)
        : QObject(window)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int dx = EditorCanvas::wheelLines(wheel->angleDelta().x(), m_remainderX);
        const int dy = EditorCanvas::wheelLines(wheel->angleDelta().y(), m_remainderY);
        const QPoint p = wheel->position().toPoint();
        if (dx != 0 || dy != 0)
            m_window->VerticalScrollBar_MouseWheel(p.x(), p.y(), dx, dy);
        return true;
    }

private:
    Window1 *m_window;
    int m_remainderX = 0;
    int m_remainderY = 0;
};

} // namespace

// Tab and Return in the canvas size and name fields run the field's
// handler, once per key; a field left by the mouse with a changed text too.
class CanvasFieldKeys : public QObject
{
public:
    CanvasFieldKeys(Window1 *window)
        : QObject(window)
        , m_window(window)
    {
    }

    // held: the document's text that the field shows.
    void watch(QLineEdit *field, void (Window1::*handler)(), QString CanvasSettings::*held)
    {
        // A field shows the document's text whole, however long a file
        // brought it: a field cut short would differ from the document and
        // be taken for an edit.
        field->setMaxLength(std::numeric_limits<int>::max());
        field->installEventFilter(this);
        QObject::disconnect(field, &QLineEdit::editingFinished, m_window, handler);
        connect(field, &QLineEdit::editingFinished, this, [this, field, handler] {
            if (field->isModified())
                run(field, handler);
        });
        m_fields.append({field, handler, held});
    }

    // Runs the handler of every field whose text is not what the document
    // holds, as Return would. The fields are picked first: a handler stores
    // the texts of all three.
    void endPending()
    {
        QList<Watched> pending;
        for (const Watched &w : std::as_const(m_fields)) {
            if (w.field->text() != m_window->document()->canvas().*w.held)
                pending.append(w);
        }
        for (const Watched &w : std::as_const(pending))
            run(w.field, w.handler);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        for (const Watched &w : std::as_const(m_fields)) {
            if (w.field == object)
                run(w.field, w.handler);
        }
        return false; // the field goes on with the key (Tab moves the focus)
    }

private:
    struct Watched
    {
        QLineEdit *field;
        void (Window1::*handler)();
        QString CanvasSettings::*held;
    };

    void run(QLineEdit *field, void (Window1::*handler)())
    {
        // An alert of the handler takes the focus: that ends no second run.
        if (m_busy || !handler)
            return;
        m_busy = true;
        (m_window->*handler)();
        field->setModified(false);
        m_busy = false;
    }

    Window1 *m_window;
    QList<Watched> m_fields;
    bool m_busy = false;
};

void Window1::setUpGridListEditor()
{
    auto *delegate = new GridListDelegate(this, GridsList);
    GridsList->setItemDelegate(delegate);
    delegate->connectAfterView();
    GridsList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                               | QAbstractItemView::EditKeyPressed);
    GridsList->viewport()->setMouseTracking(true);
    VerticalScrollBar->installEventFilter(new ScrollBarWheel(this));
    m_fieldKeys = new CanvasFieldKeys(this);
    m_fieldKeys->watch(OutH, &Window1::OutH_KeyDown, &CanvasSettings::outH);
    m_fieldKeys->watch(OutV, &Window1::OutV_KeyDown, &CanvasSettings::outV);
    m_fieldKeys->watch(CanvasText, &Window1::CanvasText_KeyDown, &CanvasSettings::canvasName);
}

void Window1::endPendingEdit()
{
    if (auto *delegate = qobject_cast<GridListDelegate *>(GridsList->itemDelegate()))
        delegate->endEdit();
    if (m_fieldKeys)
        m_fieldKeys->endPending();
}

// ---- End of a cell edit ----------------------------------------------------

void Window1::GridsList_CellAction(int r, int c)
{
    if (!m_document->isValidRow(r))
        return;
    markChanged();
    debugLog(QStringLiteral("cell action change"));
    if (c >= ColTileX && c <= ColOffsetY) {
        CellEdit edit;
        edit.column = c;
        edit.cells = m_document->rowAt(r).text;
        edit.maxsize = maxsize;
        // A refused edit gets back the text the cell had when its editor
        // opened (the pressed row's whole numbers when no editor was seen).
        const std::optional<QString> opened = m_document->rememberedCellText(r, c);
        edit.textWhenOpened = opened ? *opened : Str(qint64(prevValues[size_t(c)]));
        const CellEditResult result = cellEditRules(edit);
        for (const CellStep &step : result.steps) {
            if (step.kind == CellStep::Kind::Write)
                m_document->setCellText(r, c, step.text);
            else
                Services::alert(step.text, this);
        }
        if (!result.accepted)
            return;
        if (result.dropType)
            m_document->setType(r, QString());
    } else if (c == ColStats) {
        Prefs *prefs = PreferencesModule::Preferences();
        const bool warningOff = prefs && prefs->boolValue(QStringLiteral("gridStats"));
        if (m_document->rowAt(r).check(ColStats) && !warningOff)
            m_document->setCheck(r, ColStats, statsWarning());
    }
    cellaction = true;
    BuildGrid(r);
    UpdateScreen(true);
}

// ---- Keys of the cell editor ------------------------------------------------

bool Window1::GridsList_CellKeyDown(int r, int c, int key, bool shift)
{
    if (key == Qt::Key_Tab) {
        if (!shift && c < ColName) {
            EditCellAt(r, c + 1);
            return true;
        }
        if (shift && c >= 1 && c <= ColOffsetY) {
            EditCellAt(r, c - 1);
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Return) {
        if (shift && r > 0) {
            EditCellAt(r - 1, c);
            return true;
        }
        if (!shift && r < m_document->count() - 1) {
            EditCellAt(r + 1, c);
            return true;
        }
    }
    return false;
}

void Window1::EditCellAt(int r, int c)
{
    const QModelIndex index = m_document->index(r, c);
    if (!index.isValid())
        return;
    GridsList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    GridsList->edit(index);
}

// ---- Background and Type pop-ups --------------------------------------------

bool Window1::GridsList_MouseDown(int x, int y)
{
    const int c = GridsList->columnAt(x);
    return c == ColBackground || c == ColType;
}

namespace {
// Applies every LED type named like types[chosen] to row r, in list order:
// the last one's tile size remains. A size beyond maxsize changes nothing.
bool applyLedType(Window1 *w, int r, int chosen)
{
    GridDocument *doc = w->document();
    const LedTypeList &types = ledTypes();
    if (!doc->isValidRow(r) || chosen < 0 || chosen >= types.size())
        return false;
    const QString pn = types.at(chosen).pn;
    const ledType *last = nullptr;
    for (const ledType &t : types) {
        if (sameText(t.pn, pn))
            last = &t;
    }
    const GridRow &g = doc->rowAt(r);
    if (double(last->xSize) * g.cols() > w->maxsize || double(last->ySize) * g.rows() > w->maxsize) {
        Services::alert(QStringLiteral("Too Big!"), w);
        return false;
    }
    for (const ledType &t : types) {
        if (!sameText(t.pn, pn))
            continue;
        doc->setCellText(r, ColTileX, Str(t.xSize));
        doc->setCellText(r, ColTileY, Str(t.ySize));
        doc->setType(r, t.pn);
        debugLog(QStringLiteral("partName set ") + t.pn);
    }
    return true;
}
} // namespace

void Window1::GridsList_MouseUp(int x, int y)
{
    debugLog(QStringLiteral("mouse up"));
    const int r = GridsList->rowAt(y);
    const int c = GridsList->columnAt(x);
    qDebug("%d - %d", x, y);
    qDebug("%d - %d", r, c);
    // A release below the rows or over the header names no grid.
    if (!m_document->isValidRow(r))
        return;
    if (c == ColBackground || c == ColType) {
        GridsList->selectRow(r);
        QMenu menu(this);
        const GridRow &g = m_document->rowAt(r);
        const QString current = c == ColBackground ? g.background : g.type;
        QList<QAction *> items;
        if (c == ColBackground) {
            const PaletteTable &table = palette ? *palette : PaletteTable::standard();
            for (const QString &name : table.names())
                items << menu.addAction(name);
            menu.addSeparator();
            items << menu.addAction(QStringLiteral("Custom Colour"));
            items << menu.addAction(QStringLiteral("Random"));
        } else {
            for (const ledType &t : ledTypes())
                items << menu.addAction(t.pn);
        }
        for (QAction *a : std::as_const(items)) {
            a->setCheckable(true);
            a->setChecked(sameText(a->text(), current));
        }
        QAction *chosen = items.isEmpty() ? nullptr : Services::popUpMenu(&menu, QCursor::pos());
        const int which = int(items.indexOf(chosen));
        if (which >= 0 && m_document->isValidRow(r)) {
            bool changed = true;
            if (c == ColBackground)
                m_document->setBackground(r, chosen->text());
            else
                changed = applyLedType(this, r, which);
            if (changed) {
                BuildGrid(r);
                UpdateScreen(false);
                markChanged();
                GridsList->update(m_document->index(r, c));
            }
        }
    }
    if (m_document->isValidRow(r))
        PicIndex = r;
}

// ---- Context menu -------------------------------------------------------------

void Window1::GridsList_ContextMenu(int x, int y)
{
    // The row the menu was opened on; below the rows, the selected one.
    int target = GridsList->rowAt(y);
    if (!m_document->isValidRow(target))
        target = selectedRow();
    enum Command { CopyGrid, AddGridCmd, DeleteGridCmd, HCentre, VCentre, ChooseType };
    QMenu menu(this);
    QHash<QAction *, int> commands;
    QHash<QAction *, int> typeItems;
    if (selectedRow() != -1) {
        commands.insert(menu.addAction(QStringLiteral("Copy Grid")), CopyGrid);
        commands.insert(menu.addAction(QStringLiteral("Delete Grid")), DeleteGridCmd);
        commands.insert(menu.addAction(QStringLiteral("H centre to Canvas")), HCentre);
        commands.insert(menu.addAction(QStringLiteral("V centre to Canvas")), VCentre);
        menu.addSeparator();
        const LedTypeList &types = ledTypes();
        if (types.isEmpty()) {
            commands.insert(menu.addAction(QStringLiteral("Choose LED Type")), ChooseType);
        } else {
            QMenu *sub = menu.addMenu(QStringLiteral("Choose LED Type"));
            for (int i = 0; i < types.size(); ++i)
                typeItems.insert(sub->addAction(types.at(i).pn), i);
        }
    } else {
        commands.insert(menu.addAction(QStringLiteral("Add Grid")), AddGridCmd);
    }
    QAction *chosen = Services::popUpMenu(&menu, GridsList->viewport()->mapToGlobal(QPoint(x, y)));
    if (!chosen)
        return;
    if (commands.contains(chosen)) {
        switch (commands.value(chosen)) {
        case CopyGrid:
        case AddGridCmd: createGrid(); break;
        case DeleteGridCmd: DeleteList(); break;
        case HCentre: hCenter(); break;
        case VCentre: vCenter(); break;
        case ChooseType: Services::alert(QStringLiteral("LED Type"), this); break;
        }
        return;
    }
    if (typeItems.contains(chosen) && applyLedType(this, target, typeItems.value(chosen))) {
        BuildGrid(target);
        UpdateScreen(false);
        markChanged();
    }
}

// ---- Alt wheel offset edit and pointer tracking -------------------------------

bool Window1::GridsList_MouseWheel(int x, int y, int deltaX, int deltaY)
{
    const int r = GridsList->rowAt(y);
    const int c = GridsList->columnAt(x);
    const int step = Services::shiftKeyDown() ? deltaY * 10 : deltaY;
    if (GorC && (c == ColOffsetX || c == ColOffsetY)) {
        if (Services::altKeyDown()) {
            listState = c == ColOffsetX ? QStringLiteral("4") : QStringLiteral("5");
            if (m_document->isValidRow(r)) {
                const double v = Val(m_document->rowAt(r).text[size_t(c)]) + step;
                m_document->setCellText(r, c, Str(v));
                UpdateScreen(false);
                markChanged();
            }
        }
        return true;
    }
    QScrollBar *bar = GridsList->verticalScrollBar();
    bar->setValue(bar->value() + step);
    return true;
}

void Window1::GridsList_MouseMove(int x, int y)
{
    const int r = GridsList->rowAt(y);
    const int c = GridsList->columnAt(x);
    if (GorC) {
        if (c == ColOffsetX || c == ColOffsetY) {
            if (Services::altKeyDown())
                listState = c == ColOffsetX ? QStringLiteral("col4") : QStringLiteral("col5");
            column = c;
            // Below the rows no row is under the pointer: row keeps its value.
            if (m_document->isValidRow(r))
                row = r;
        } else {
            listState = QStringLiteral("normal");
        }
    }
    GridsList->viewport()->update();
}

bool Window1::VerticalScrollBar_MouseWheel(int, int, int, int deltaY)
{
    VerticalScrollBar->setValue(VerticalScrollBar->value() + deltaY);
    return true;
}

} // namespace tessaly
