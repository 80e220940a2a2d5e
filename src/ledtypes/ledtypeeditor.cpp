/*
 * Edits the application's LED types as table rows and stores them when the window closes.
 * Event_Opening fills the model from TessalyApp::types; the buttons, imports and appended cloud
 * rows then change the model alone, until Event_Closing turns the rows back into types and saves
 * them. Text in an open cell editor is not in the model yet, so the methods that act on the rows
 * after opening call commitOpenEdit first. The typesUnread flag holds back the save when the
 * stored list could not be read at start-up.
 */
#include "ledtypes/ledtypeeditor.h"

#include "commands/mainmenubar.h"
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/filetypes.h"
#include "core/safefile.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/edgelocks.h"
#include "ledtypes/ledtypedownload.h"
#include "ledtypes/ledtypelibrary.h"
#include "ledtypes/ledtypelistview.h"
#include "ledtypes/ledtypemodel.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QHeaderView>
#include <QPointer>

namespace tessaly {

namespace {


QPointer<ledTypeEditor> &theEditor()
{
    static QPointer<ledTypeEditor> w;
    return w;
}

} // namespace

ledTypeEditor *ledTypeEditor::instance()
{
    // After a close the pointer is null again, so the next call makes a new editor, filled afresh
    // from the application's list.
    if (!theEditor())
        theEditor() = new ledTypeEditor();
    return theEditor();
}

bool ledTypeEditor::exists()
{
    return !theEditor().isNull();
}

void ledTypeEditor::showEditor()
{
    ledTypeEditor *w = instance();
    w->show();
    w->raise();
    w->activateWindow();
}

void ledTypeEditor::closeForQuit()
{
    // The test avoids making an editor merely to close it. close() sends a close event to a hidden
    // window too, so its rows are committed the same way.
    if (exists())
        theEditor()->close();
}

ledTypeEditor::ledTypeEditor()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ledTypeEditor"));
    m_locks = new EdgeLocks(this);
    // The model has to exist before CreateControls, which attaches it to the list.
    m_model = new LedTypeModel(false, this);
    CreateControls();
    Event_Opening();
}

ledTypeEditor::~ledTypeEditor()
{
    if (theEditor() == this)
        theEditor() = nullptr;
}

void ledTypeEditor::CreateControls()
{
    m_form = setUpLedTypeWindow(this, QStringLiteral("LED Type Editor"), m_locks, &m_menuBar);

    LEDlist = new LedTypeListView(true, m_form);
    LEDlist->setObjectName(QStringLiteral("LEDlist"));
    LEDlist->setModel(m_model);
    LEDlist->setToolTip(QStringLiteral("Top entry is the default LED type\nDrag rows to re-order"));
    m_locks->add(LEDlist, QRect(20, 20, 692, 200), Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    // These add up to 420; the three columns of 80 below bring the sum to 660, so the stretched
    // last column has up to 32 of the list's 692 to gain.
    const int widths[] = {100, 100, 40, 40, 60, 80};
    for (int i = 0; i < 6; ++i) {
        LEDlist->setColumnWidth(i, widths[i]);
    }
    // The last three share what is left of the list's width, the last one
    // taking up any slack.
    for (int i = 6; i < 9; ++i)
        LEDlist->setColumnWidth(i, 80);
    LEDlist->horizontalHeader()->setStretchLastSection(true);

    // side is the edge held together with the bottom one: left for Add, Remove and Make Default,
    // right for the others. Neighbours in a group stand 12 apart: Add ends at 80 and Remove starts
    // at 92.
    auto button = [this](medButton *&b, const char *name, const QString &caption, int left, int width,
                         Qt::Edge side) {
        b = new medButton(m_form);
        b->setObjectName(QString::fromLatin1(name));
        b->setCaption(caption);
        b->setToolTip(QString());
        m_locks->add(b, QRect(left, 232, width, 25), side | Qt::BottomEdge);
    };
    button(importBtn, "importBtn", QStringLiteral("Import"), 496, 100, Qt::RightEdge);
    button(exportBtn, "exportBtn", QStringLiteral("Export"), 608, 100, Qt::RightEdge);
    button(addBtn, "addBtn", QStringLiteral("Add"), 20, 60, Qt::LeftEdge);
    button(removeBtn, "removeBtn", QStringLiteral("Remove"), 92, 60, Qt::LeftEdge);
    button(getCloudBtn, "getCloudBtn", QStringLiteral("Get from Cloud"), 384, 100, Qt::RightEdge);
    button(makeDefault, "makeDefault", QStringLiteral("Make Default"), 164, 83, Qt::LeftEdge);

    connect(LEDlist, &QAbstractItemView::pressed, this,
            [this](const QModelIndex &i) { LEDlist_CellPressed(i.row(), i.column()); });
    connect(importBtn, &medButton::Action, this, &ledTypeEditor::importBtn_Action);
    connect(exportBtn, &medButton::Action, this, &ledTypeEditor::exportBtn_Action);
    connect(addBtn, &medButton::Action, this, &ledTypeEditor::addBtn_Action);
    connect(removeBtn, &medButton::Action, this, &ledTypeEditor::removeBtn_Action);
    connect(getCloudBtn, &medButton::Action, this, &ledTypeEditor::getCloudBtn_Action);
    connect(makeDefault, &medButton::Action, this, &ledTypeEditor::makeDefault_Action);
}

// Remembers the cell for LEDlist_DoublePressed. The result is the same for any cell, and the
// connection in CreateControls ignores it.
bool ledTypeEditor::LEDlist_CellPressed(int pressedRow, int pressedColumn)
{
    row = pressedRow;
    column = pressedColumn;
    return false;
}

void ledTypeEditor::LEDlist_DoublePressed()
{
    // The list's double-click trigger opens the cell hit; this is the same
    // for callers that name the remembered cell.
    const QModelIndex i = m_model->index(row, column);
    // The remembered cell may have gone since it was pressed, for example through Remove, so the
    // index is tested before it is edited.
    if (i.isValid())
        LEDlist->edit(i);
}

void ledTypeEditor::commitOpenEdit()
{
    if (LEDlist->isEditing()) {
        // Moving the current cell away commits and closes its editor.
        const QModelIndex current = LEDlist->currentIndex();
        // NoUpdate moves the current cell without touching the selection. removeBtn_Action and
        // makeDefault_Action read the selected rows right after this method and would otherwise
        // find them changed.
        LEDlist->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        LEDlist->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
}

void ledTypeEditor::importBtn_Action()
{
    ledTypeLoad(QString());
}

void ledTypeEditor::exportBtn_Action()
{
    ledTypeSave(false);
}

void ledTypeEditor::addBtn_Action()
{
    // An edit in another cell is finished before the new row takes over as current cell; the new
    // row's first cell is then opened for typing.
    commitOpenEdit();
    const int added = m_model->addEmptyRow();
    const QModelIndex cell = m_model->index(added, 0);
    LEDlist->scrollTo(cell);
    LEDlist->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    LEDlist->setFocus();
    LEDlist->edit(cell);
}

void ledTypeEditor::removeBtn_Action()
{
    commitOpenEdit();
    m_model->removeRowsAt(LEDlist->selectedRowIndexes());
}

void ledTypeEditor::makeDefault_Action()
{
    commitOpenEdit();
    const QList<int> selected = LEDlist->selectedRowIndexes();
    if (selected.isEmpty())
        return;
    // With several rows selected, the first one the list reports becomes the default; the others
    // are ignored.
    m_model->makeDefault(selected.first());
}

void ledTypeEditor::getCloudBtn_Action()
{
    ledTypeDownload::showCloud();
}

void ledTypeEditor::appendRows(const QList<LedTypeRow> &rows)
{
    // The cloud window calls this on an editor that may be hidden, or visible with a cell still
    // open, whose text is kept before the rows are added.
    commitOpenEdit();
    m_model->appendRows(rows);
}

void ledTypeEditor::Event_Opening()
{
    if (TessalyApp *app = App())
        m_model->setRows(rowsFromLedTypes(app->types));
    // Filling the model at opening must not count as an edit: Event_Closing asks changed() whether
    // the user did anything to the list.
    m_model->markUnchanged();
    if (QAction *close = MainMenuBar::FileClose())
        close->setVisible(true);
}

void ledTypeEditor::Event_Closing()
{
    commitOpenEdit();
    TessalyApp *app = App();
    if (!app)
        return;
    const QList<LedTypeRow> rows = m_model->rows();
    // The running program takes over the rows before the decisions about the file, so it uses them
    // even when nothing is written below.
    app->types = ledTypesFromRows(rows);
    // A list that was unread at start-up is replaced only if the rows were changed and some
    // remain. One added row is enough; adding a row and removing it again leaves the file alone.
    if (app->typesUnread && (!m_model->changed() || rows.isEmpty())) {
        // The list start-up could not read stays on disk (with its copy)
        // until the user makes a library to put in its place.
        debugLog(QStringLiteral("LED type list not rewritten: it could not be read at start-up"));
        return;
    }
    if (app->typesUnread) {
        // Written over only with a copy beside it: the copy start-up could
        // not make is tried again now.
        const QString path = dataFilePath(ledTypeFileName());
        if (!mayReplaceUnreadFile(path)) {
            debugLog(QStringLiteral("LED type list not rewritten: no copy could be made of ") + path);
            Services::caution(QStringLiteral("Could not save the LED type list."),
                              QStringLiteral("The file \"%1\" could not be read when the program started and no "
                                             "copy of it could be made, so the list was not saved and the file is "
                                             "left as it is.")
                                  .arg(QDir::toNativeSeparators(path)),
                              isVisible() ? this : nullptr);
            return;
        }
    }
    // The flag is cleared only after a successful write. If the write fails, the next editor to
    // close still treats the file as unread.
    if (ledTypeSave(true))
        app->typesUnread = false;
}

void ledTypeEditor::closeEvent(QCloseEvent *event)
{
    if (!m_committed) {
        // Set before the call, so that a further close event arriving while Event_Closing is still
        // at work, perhaps showing a message, does not commit a second time.
        m_committed = true;
        Event_Closing();
    }
    event->accept();
    // Released before the deferred deletion, so that instance() does not hand out a window that
    // has already committed its rows.
    if (theEditor() == this)
        theEditor() = nullptr;
    QMainWindow::closeEvent(event);
}

void ledTypeEditor::ledTypeLoad(const QString &given)
{
    commitOpenEdit();
    QString path = given;
    if (path.isEmpty()) {
        path = Services::openFileName(this, QStringLiteral("Import LED Types"), GridFileType::lts().filter());
        // A cancelled dialog gives an empty path, and the rows stay as they are.
        if (path.isEmpty())
            return;
    }
    const LedTypeRead read = readLedTypeFile(path);
    if (!read.ok) {
        Services::caution(read.message, read.explanation, this);
        return;
    }
    m_model->setRows(read.rows);
}

bool ledTypeEditor::ledTypeSave(bool userFile)
{
    commitOpenEdit();
    QString path;
    if (userFile) {
        // The per-user folder has to be there before the file is written into it. A file picked in
        // the dialog needs no such step.
        ensureDataFolder();
        path = dataFilePath(ledTypeFileName());
    } else {
        path = Services::saveFileName(this, QStringLiteral("Export LED Types"), ledTypeFileName(),
                                      GridFileType::lts().filter());
        if (path.isEmpty())
            return false;
        path = GridFileType::lts().withExtension(path);
    }
    QString error;
    // The rows come from the model, not from TessalyApp::types, so an export contains edits that
    // the application's list gets only at closing.
    if (!writeLedTypeFile(path, m_model->rows(), TessalyApp::versionTag(), &error)) {
        Services::caution(QStringLiteral("The file could not be created!"), failedFileExplanation(path, error),
                          isVisible() ? this : nullptr);
        return false;
    }
    return true;
}

} // namespace tessaly
