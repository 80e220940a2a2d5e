/*
 * Ties menu item names to handlers and runs them. A triggered item arrives at dispatch(), which
 * looks its name up in a table filled on first use, has the main window end a pending edit and
 * then calls the handler. Most handlers only pass the command on to the main window or open
 * another window, and without a main window they do nothing. They return true even then, so false
 * from dispatch() means that the name has no handler.
 */
#include "commands/menucommands.h"

#include "ledtypes/ledtypeeditor.h"
#include "liveoutput/window2.h"

#include "commands/about.h"
#include "commands/windowstack.h"
#include "core/debuglog.h"
#include "core/platform.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "prefs/prefswindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QScreen>
#include <QTableView>
#include <QWindow>

namespace tessaly {

namespace {

struct Binding
{
    const char *name;
    MenuCommands::Handler handler;
};

// In binding order.
const Binding Bindings[] = {
    {"AEexport", &MenuCommands::_AEexport_Action},
    {"deSelect", &MenuCommands::_deSelect_Action},
    {"EditCopy1", &MenuCommands::_EditCopy1_Action},
    {"ExportResolumeExport", &MenuCommands::_ExportResolumeExport_Action},
    {"FileAbout", &MenuCommands::_FileAbout_Action},
    {"FileClose", &MenuCommands::_FileClose_Action},
    {"FileFullscreenOutput", &MenuCommands::_FileFullscreenOutput_Action},
    {"FileLEDtypeeditor", &MenuCommands::_FileLEDtypeeditor_Action},
    {"FileOpenXML", &MenuCommands::_FileOpenXML_Action},
    {"FileOutput", &MenuCommands::_FileOutput_Action},
    {"FilePreferences", &MenuCommands::_FilePreferences_Action},
    {"FileQuit", &MenuCommands::_FileQuit_Action},
    {"FileSaveXML", &MenuCommands::_FileSaveXML_Action},
    {"saveGridCanvasMenu", &MenuCommands::_saveGridCanvasMenu_Action},
    {"svgExportMenu", &MenuCommands::_svgExportMenu_Action},
    {"View11", &MenuCommands::_View11_Action},
    {"ViewCanvas", &MenuCommands::_ViewCanvas_Action},
    {"ViewFitHeight", &MenuCommands::_ViewFitHeight_Action},
    {"ViewFitWidth", &MenuCommands::_ViewFitWidth_Action},
    {"ViewGrid", &MenuCommands::_ViewGrid_Action},
    {"ViewZoomIn", &MenuCommands::_ViewZoomIn_Action},
    {"ViewZoomOut", &MenuCommands::_ViewZoomOut_Action},
    {"FileSaveDefault", &MenuCommands::_FileSaveDefault_Action},
};

// Lower-cased name to handler.
QHash<QString, MenuCommands::Handler> &table()
{
    // The keys are lower case, so each lookup has to lower its name as well.
    static QHash<QString, MenuCommands::Handler> t;
    return t;
}

Window1 *mainWindow()
{
    // Null tells the handlers that there is no main window to act on; each of them checks for it.
    return Window1::exists() ? Window1::instance() : nullptr;
}

} // namespace

void MenuCommands::_ApplicationAddMenuHandlers()
{
    // Comes before the early return and so runs at each lookup, not just the first; install() has
    // to bear being called repeatedly.
    WindowStack::install();
    if (!table().isEmpty())
        return;
    for (const Binding &b : Bindings)
        table().insert(QString::fromLatin1(b.name).toLower(), b.handler);
}

MenuCommands::Handler MenuCommands::handler(const QString &name)
{
    _ApplicationAddMenuHandlers();
    return table().value(name.toLower(), nullptr);
}

bool MenuCommands::dispatch(const QString &name)
{
    Handler h = handler(name);
    // An unknown name returns before the pending edit is touched.
    if (!h)
        return false;
    // The command sees what the user typed, ended as Return ends it.
    if (Window1 *w = mainWindow())
        w->endPendingEdit();
    return h();
}

QStringList MenuCommands::boundNames()
{
    QStringList out;
    // Reads the array and not the hash, which has neither the order nor the original spelling of
    // the names.
    for (const Binding &b : Bindings)
        out << QString::fromLatin1(b.name);
    return out;
}

// ---- The handlers ----

bool MenuCommands::_AEexport_Action()
{
    Window1 *w = mainWindow();
    if (!w)
        return true;
    MessageRequest r;
    r.icon = MessageRequest::Icon::Caution;
    r.title = QStringLiteral("Save with Grids");
    r.message = QStringLiteral("Would you like to generate a script with the grids included?");
    r.explanation = QStringLiteral("Layers created in After Effects will contain the individual grids. ");
    r.actionCaption = QStringLiteral("Yes");
    r.cancelShown = true;
    r.cancelCaption = QStringLiteral("No");
    // Any answer other than Action counts as "No". The question only chooses the kind of script:
    // the export runs either way, and the choice stays in withGrids.
    w->withGrids = Services::showMessage(r, w) == MessageAnswer::Action;
    w->AfterEffect(w->withGrids);
    debugLog(QStringLiteral("With grids ") + (w->withGrids ? QStringLiteral("True") : QStringLiteral("False")));
    return true;
}

bool MenuCommands::_deSelect_Action()
{
    if (Window1 *w = mainWindow()) {
        // A view has no selection model until it is given a model, hence the null check.
        if (w->GridsList->selectionModel() && w->GridsList->selectionModel()->hasSelection())
            w->GridsList->clearSelection();
    }
    return true;
}

bool MenuCommands::_EditCopy1_Action()
{
    Window1 *w = mainWindow();
    if (!w)
        return true;
    QImage picture;
    // GorC decides between canvas and grid, here as in the Save Grid command.
    if (w->GorC) {
        picture = w->OutCanvas;
    } else {
        // The grid that grid view shows; nothing when that row is gone.
        const GridDocument *doc = w->document();
        if (doc->isValidRow(w->PicIndex))
            picture = doc->rowAt(w->PicIndex).picture;
    }
    // Leaves what is on the clipboard alone when there is nothing to copy.
    if (picture.isNull())
        return true;
    QGuiApplication::clipboard()->setImage(picture);
    return true;
}

bool MenuCommands::_ExportResolumeExport_Action()
{
    if (Window1 *w = mainWindow())
        w->ResolumeExport();
    return true;
}

bool MenuCommands::_FileAbout_Action()
{
    if (mainWindow())
        About::showAbout();
    return true;
}

bool MenuCommands::_FileClose_Action()
{
    if (mainWindow())
        WindowStack::closeFrontmost();
    return true;
}

bool MenuCommands::_FileFullscreenOutput_Action()
{
    if (mainWindow())
        Window2::fullScreenOutput();
    return true;
}

void MenuCommands::matchCanvasToOutput(QWidget *output)
{
    Window1 *w = mainWindow();
    if (!w || !output)
        return;
    // The size of the screen the output fills, in device pixels: the window's
    // own size lags behind while the window system switches it.
    QScreen *screen = output->screen();
    if (!screen)
        return;
    // Screen geometry is in logical pixels: 1280 x 720 at a ratio of 1.5 gives 1920 x 1080.
    // toSize() rounds to whole pixels.
    const QSize pixels = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    TessalyApp *app = App();
    // Kept and put back at the end, so that fitting the canvas to a screen neither marks the
    // document as changed nor hides changes made earlier.
    const bool changed = app ? app->newChanges : false;
    // The settings are read whole, changed in two fields and written back, so the other fields
    // keep their values. The sizes are held as text.
    CanvasSettings canvas = w->document()->canvas();
    canvas.outH = Str(pixels.width());
    canvas.outV = Str(pixels.height());
    w->document()->setCanvas(canvas);
    w->OutCanvasUpdate(false);
    if (app)
        app->newChanges = changed;
}

bool MenuCommands::_FileLEDtypeeditor_Action()
{
    if (mainWindow())
        showLedTypeEditor();
    return true;
}

bool MenuCommands::_FileOpenXML_Action()
{
    Window1 *w = mainWindow();
    TessalyApp *app = App();
    if (!w || !app)
        return true;
    // Taken before checkChanges(), after which the flag may no longer show that there were
    // changes. With changes, no save and a load that fails, the flag is set again below; after a
    // successful save it is left alone, because nothing is unsaved then.
    const bool hadChanges = app->newChanges;
    // Cleared first, so that a true value afterwards can only come from a save made during this
    // question. lastLoadOk is cleared before the load for the same reason.
    w->lastSaveOk = false;
    if (!app->checkChanges())
        return true;
    const bool saved = w->lastSaveOk;
    w->lastLoadOk = false;
    w->LoadFileXml();
    // "Don't Save" and then no document read: the changes are still there,
    // unsaved, and the next question must come.
    if (!w->lastLoadOk && hadChanges && !saved)
        app->newChanges = true;
    return true;
}

bool MenuCommands::_FileOutput_Action()
{
    if (mainWindow())
        showLiveOutput();
    return true;
}

bool MenuCommands::_FilePreferences_Action()
{
    if (mainWindow())
        PrefsWindow::showPrefs();
    return true;
}

bool MenuCommands::_FileQuit_Action()
{
    Window1 *w = mainWindow();
    TessalyApp *app = App();
    if (!w || !app)
        return true;
    // Asked before anything closes, so a false answer leaves every window as it is.
    if (!app->checkChanges())
        return true;
    // The main window's closing quits; the application then closes the rest.
    w->close();
    return true;
}

bool MenuCommands::_FileSaveXML_Action()
{
    // The argument is what separates the two save commands: false here, true for Save Default
    // list.
    if (Window1 *w = mainWindow())
        w->SaveFileXml(false);
    return true;
}

bool MenuCommands::_saveGridCanvasMenu_Action()
{
    if (Window1 *w = mainWindow()) {
        if (w->GorC)
            w->saveCanvas();
        else
            w->saveGrid();
    }
    return true;
}

bool MenuCommands::_svgExportMenu_Action()
{
    if (Window1 *w = mainWindow())
        w->svgExport();
    return true;
}

bool MenuCommands::_View11_Action()
{
    if (Window1 *w = mainWindow())
        w->OnetoOne();
    return true;
}

bool MenuCommands::_ViewCanvas_Action()
{
    // 1 selects the canvas and 0, in _ViewGrid_Action(), the grid.
    if (Window1 *w = mainWindow())
        w->canvasGridSelect(1);
    return true;
}

bool MenuCommands::_ViewFitHeight_Action()
{
    // Fit Height goes to FitV() and Fit Width to FitH(): the letter names the direction that is
    // fitted.
    if (Window1 *w = mainWindow())
        w->FitV();
    return true;
}

bool MenuCommands::_ViewFitWidth_Action()
{
    if (Window1 *w = mainWindow())
        w->FitH();
    return true;
}

bool MenuCommands::_ViewGrid_Action()
{
    if (Window1 *w = mainWindow())
        w->canvasGridSelect(0);
    return true;
}

bool MenuCommands::_ViewZoomIn_Action()
{
    if (Window1 *w = mainWindow())
        w->zoomIn();
    return true;
}

bool MenuCommands::_ViewZoomOut_Action()
{
    if (Window1 *w = mainWindow())
        w->zoomOut();
    return true;
}

bool MenuCommands::_FileSaveDefault_Action()
{
    if (Window1 *w = mainWindow())
        w->SaveFileXml(true);
    return true;
}

// ---- Windows of other parts ----

void MenuCommands::showLedTypeEditor()
{
    ledTypeEditor::showEditor();
}

void MenuCommands::showLiveOutput()
{
    // The check for a main window is made in _FileOutput_Action(); a direct call opens the output
    // without it. The same holds for showLedTypeEditor().
    Window2::openLiveOutput();
}

} // namespace tessaly
