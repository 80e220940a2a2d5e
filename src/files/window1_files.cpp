// Grid list files and picture saving of the main window: the dialogs,
// messages, title, flags and refresh around the file formats of files/.
#include "document/window1.h"

#include "canvas/canvasview.h"
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/filetypes.h"
#include "core/picturenames.h"
#include "core/prefs.h"
#include "core/safefile.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/formcontrols.h"
#include "files/gridlistfile.h"
#include "files/legacygridfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>
#include <algorithm>

namespace tessaly {

namespace {

const QString CannotOpen = QStringLiteral("The file could not be opened.");
const QString CannotCreate = QStringLiteral("The file could not be created!");

// The whole file, or nothing when it cannot be read or is too large.
std::optional<QByteArray> readWhole(const QString &path)
{
    QFile f(path);
    if (!openRegularFile(f))
        return std::nullopt;
    if (f.size() > MaxGridListFileBytes)
        return std::nullopt;
    QByteArray bytes = f.read(MaxGridListFileBytes + 1);
    if (bytes.size() > MaxGridListFileBytes || f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The file to read: the given path, or one chosen in an open dialog. Reads it
// whole into bytes; false when the dialog was cancelled or the file could not
// be read (then the user has been told).
bool chooseAndRead(Window1 *w, const QString &given, const QString &title, const QString &filter, QString *path,
                   QByteArray *bytes)
{
    *path = given;
    if (path->isEmpty()) {
        *path = Services::openFileName(w, title, filter);
        if (path->isEmpty())
            return false;
    }
    std::optional<QByteArray> read = readWhole(*path);
    if (!read) {
        Services::alert(CannotOpen, w);
        return false;
    }
    *bytes = std::move(*read);
    return true;
}

// Shows the canvas view's controls and marks the Canvas segment, without the
// rest of the view switch (the load ends in the grid view).
void showCanvasControls(Window1 *w)
{
    w->GorC = true;
    const QList<QWidget *> canvasOnly{w->gNlabel,  w->gridNumbers, w->Grid_Solo, w->LabelClass01, w->LabelClass02,
                                      w->MaskMode, w->stats,       w->statsText, w->originCursor, w->originText,
                                      w->T_Canvas, w->T_CanvasText, w->TextPos};
    for (QWidget *control : canvasOnly) {
        if (control)
            control->setVisible(true);
    }
    if (w->GridCanvas_select)
        w->GridCanvas_select->setSelectedIndex(1);
}

QList<int> allRows(const Window1 *w)
{
    QList<int> rows;
    for (int i = 0; i < w->document()->count(); ++i)
        rows << i;
    return rows;
}

void setTitleFor(Window1 *w, const QString &path)
{
    w->setWindowTitle(QStringLiteral("Editor - ") + QFileInfo(path).fileName());
}

} // namespace

void Window1::LoadFileXml(const QString &given)
{
    lastLoadOk = false;
    QString path;
    QByteArray bytes;
    if (!chooseAndRead(this, given, QStringLiteral("Open Grid List"), GridFileType::ty3().filter(), &path, &bytes))
        return;
    const GridListFileContent content = parseGridList(bytes, document()->canvas());
    switch (content.status) {
    case GridListFileContent::Status::Ok:
        break;
    case GridListFileContent::Status::NotXml:
    case GridListFileContent::Status::TooLarge:
        debugLog(QStringLiteral("Grid list not read: ") + content.error);
        Services::alert(QStringLiteral("XML Error."), this);
        return;
    case GridListFileContent::Status::WrongRoot:
        Services::alert(QStringLiteral("Not a gridList XML file."), this);
        canvasGridSelect(0);
        return;
    }

    // The whole document at once; solo grid and mask mode are not in the file.
    CanvasSettings canvas = content.data.canvas;
    canvas.gridSolo = document()->canvas().gridSolo;
    canvas.maskMode = document()->canvas().maskMode;
    if (content.canvasElements > 0) {
        if (Prefs *prefs = PreferencesModule::Preferences())
            prefs->Set(QStringLiteral("CustomColour"), content.data.customPalette);
    }
    document()->replaceAll(content.data.rows, content.data.blank, canvas);

    // Every grid once, with the final settings, in the canvas view it is
    // composed in.
    showCanvasControls(this);
    renderGrids(this, allRows(this));

    setTitleFor(this, path);
    if (TessalyApp *app = App())
        app->newChanges = false;
    UpdateScreen(true);
    FitH();
    canvasGridSelect(0);
    lastLoadOk = true;
}

void Window1::LoadFile(const QString &given)
{
    lastLoadOk = false;
    debugLog(QStringLiteral("Load File"));
    QString path;
    QByteArray bytes;
    if (!chooseAndRead(this, given, QStringLiteral("Open Grid File"), GridFileType::ty2().filter(), &path, &bytes))
        return;
    const LegacyGridFile file = parseLegacyGridFile(bytes);
    if (file.tooLarge) {
        debugLog(QStringLiteral("Legacy grid file has too many lines"));
        Services::alert(CannotOpen, this);
        return;
    }
    // One message a surplus field, but never an endless row of them.
    for (int i = 0; i < std::min(file.surplusFields, MaxLegacySurplusMessages); ++i)
        Services::alert(QStringLiteral("Too many parameters, possibly corrupt."), this);

    if (!file.empty) {
        // The grid list's own handlers may mark the new rows as changes; a
        // legacy file leaves the unsaved-changes flag as it was.
        TessalyApp *app = App();
        const bool changes = app && app->newChanges;
        // Blanked tiles name grids by row: old ones would fall on new grids.
        document()->replaceAll(legacyRows(file), QList<Tile>(), legacyCanvas(file, document()->canvas()));
        renderGrids(this, allRows(this));
        if (app)
            app->newChanges = changes;
    }
    setTitleFor(this, path);
    if (GorC)
        UpdateScreen(false);
    else
        canvasGridSelect(1);
    FitH();
    if (file.oldLooking)
        Services::alert(QStringLiteral("Possibly saved from an old version, please check and re-save"), this);
    lastLoadOk = true;
}

void Window1::SaveFileXml(bool asDefault)
{
    lastSaveOk = false;
    GridListData data;
    data.canvas = document()->canvas();
    data.rows = document()->rows();
    data.blank = document()->Blank();
    if (Prefs *prefs = PreferencesModule::Preferences())
        data.customPalette = prefs->textValue(QStringLiteral("CustomColour"));
    const QByteArray text = gridListText(data, TessalyApp::versionTag());

    QString path;
    if (asDefault) {
        path = dataFilePath(QStringLiteral("default.ty3"));
    } else {
        const QString suggested =
            fittedFileName(QStringLiteral("Grid List "), data.canvas.canvasName, QStringLiteral(".ty3"));
        path = Services::saveFileName(this, QStringLiteral("Save Grid List"), suggested,
                                      GridFileType::ty3().filter());
        if (path.isEmpty())
            return;
        path = GridFileType::ty3().withExtension(path);
    }
    TessalyApp *app = App();
    if (asDefault && app && app->defaultUnread && !mayReplaceUnreadFile(path)) {
        // The default list start-up could not read is the only copy of what
        // it holds: it stays until a copy of it can be kept.
        debugLog(QStringLiteral("Default list not written: no copy could be made of ") + path);
        Services::alert(CannotCreate, unreadFileKeptExplanation(path), this);
        return;
    }
    QString error;
    if (text.isEmpty() || !writeFileWhole(path, text, &error)) {
        debugLog(QStringLiteral("Grid list not written: ") + error);
        Services::alert(CannotCreate, failedFileExplanation(path, error), this);
        return;
    }
    setTitleFor(this, path);
    if (app) {
        app->newChanges = false;
        if (asDefault)
            app->defaultUnread = false;
    }
    lastSaveOk = true;
}

void Window1::saveCanvas()
{
    OutCanvasUpdate(false);
    const QImage picture = OutCanvas;
    if (picture.isNull()) {
        debugLog(QStringLiteral("No canvas picture to save"));
        return;
    }
    const CanvasSettings &c = document()->canvas();
    const int selected = selectedRow();
    const bool solo = Grid_Solo && Grid_Solo->isChecked();
    const bool mask = MaskMode && MaskMode->isChecked();
    QString name;
    if (solo && document()->isValidRow(selected))
        name = soloCanvasPictureName(c.canvasName, document()->rowAt(selected).name(), picture.width(),
                                     picture.height());
    else if (!solo && mask)
        name = maskPictureName(c.canvasName, picture.width(), picture.height());
    else
        name = canvasPictureName(c.canvasName, picture.width(), picture.height());
    const QString path = ImageFileTypeSet::Png().withExtension(
        Services::saveFileName(this, QStringLiteral("Save Canvas"), name, ImageFileTypeSet::Png().filter()));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeImageWhole(path, picture, &error)) {
        debugLog(QStringLiteral("Canvas picture not written: ") + error);
        Services::alert(CannotCreate, failedFileExplanation(path, error), this);
    }
}

namespace {

// Renders row index again and saves that fresh picture through a dialog.
void saveOneGrid(Window1 *w, int index)
{
    w->BuildGrid(index);
    if (!w->document()->isValidRow(index))
        return;
    const GridRow &row = w->document()->rowAt(index);
    const QImage picture = row.picture;
    if (picture.isNull()) {
        debugLog(QStringLiteral("Grid %1 has no picture; not saved").arg(index));
        qWarning("Grid %d has no picture; not saved", index);
        return;
    }
    const QString name = gridPictureName(row.name(), picture.width(), picture.height());
    // The dialog runs an event loop: the row may change or go meanwhile, so
    // the picture and the name taken above are what is written.
    const QString path = ImageFileTypeSet::Png().withExtension(
        Services::saveFileName(w, QStringLiteral("Save Grid"), name, ImageFileTypeSet::Png().filter()));
    if (path.isEmpty())
        return;
    QString error;
    if (!writeImageWhole(path, picture, &error)) {
        debugLog(QStringLiteral("Grid picture not written: ") + error);
        Services::alert(CannotCreate, failedFileExplanation(path, error), w);
    }
}

} // namespace

void Window1::saveGrid()
{
    const int selected = selectedRow();
    if (selected >= 0) {
        saveOneGrid(this, selected);
        return;
    }
    for (int j = 0; j < document()->count(); ++j) {
        qDebug().noquote() << QStringLiteral("grid no. ") + Str(j);
        saveOneGrid(this, j);
    }
}

} // namespace tessaly
