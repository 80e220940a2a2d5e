// Exports for media tools: the compositing script with its pictures, the
// screen setup and the outline. Each gathers a snapshot of the document,
// asks for the file, and writes the text the export function makes.
#include "document/window1.h"

#include "canvas/canvasview.h"
#include "canvas/composer.h"
#include "canvas/editorcanvas.h"
#include "canvas/viewmath.h"
#include "core/debuglog.h"
#include "core/filetypes.h"
#include "core/picturenames.h"
#include "core/prefs.h"
#include "core/safefile.h"
#include "core/services.h"
#include "exports/mediaexports.h"

namespace tessaly {

namespace {

const QString CannotCreate = QStringLiteral("The file could not be created!");

// The line end each written text gets.
QString platformLineEnd()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

ExportSnapshot snapshotOf(const GridDocument &doc)
{
    ExportSnapshot s;
    s.outH = doc.canvas().outH;
    s.outV = doc.canvas().outV;
    s.canvasName = doc.canvas().canvasName;
    s.grids.reserve(doc.count());
    for (const GridRow &g : doc.rows()) {
        GridRow cells;
        cells.text = g.text;
        s.grids << cells;
    }
    return s;
}

// The save dialog for one file type; the chosen path with the type's
// extension, or an empty text when cancelled.
QString askSavePath(QWidget *parent, const QString &title, const QString &suggested, const FileType &type)
{
    const QString path = Services::saveFileName(parent, title, suggested, type.filter());
    return path.isEmpty() ? path : type.withExtension(path);
}

void showCannotCreate(QWidget *parent, const QString &path, const QString &reason)
{
    MessageRequest m;
    m.icon = MessageRequest::Icon::Stop;
    m.title = QStringLiteral("Export");
    m.message = CannotCreate;
    m.explanation = failedFileExplanation(path, reason);
    Services::showMessage(m, parent);
}

bool writeText(QWidget *parent, const QString &path, const QString &text)
{
    QString error;
    if (writeFileWhole(path, text.toUtf8(), &error))
        return true;
    showCannotCreate(parent, path, error);
    return false;
}

// Offers one picture in a save dialog and writes it when a file is chosen.
void offerPicture(QWidget *parent, const QString &title, const QString &suggested, const QImage &picture)
{
    const QString path = askSavePath(parent, title, suggested, ImageFileTypeSet::Png());
    if (path.isEmpty())
        return;
    QString error;
    if (!writeImageWhole(path, picture, &error))
        showCannotCreate(parent, path, error);
}

} // namespace

void Window1::AfterEffect(bool includeGrids)
{
    debugLog(QStringLiteral("Avec grids ") + (includeGrids ? QStringLiteral("True") : QStringLiteral("False")));

    ScriptSettings settings;
    settings.withGrids = withGrids;
    settings.includeGrids = includeGrids;
    if (Prefs *prefs = PreferencesModule::Preferences()) {
        // A rate or length of 0 would make an empty composition: 30 instead,
        // kept in the store whether or not the script is then written.
        for (const QString &key : {QStringLiteral("AEframerate"), QStringLiteral("AEduration")}) {
            if (prefs->intValue(key) == 0)
                prefs->Set(key, 30);
        }
        settings.frameRate = prefs->intValue(QStringLiteral("AEframerate"));
        settings.duration = prefs->intValue(QStringLiteral("AEduration"));
        settings.randomColours = prefs->boolValue(QStringLiteral("AErandom"));
    }

    const ExportSnapshot snapshot = snapshotOf(*document());
    const QString path = askSavePath(this, QStringLiteral("Save After Effects Script"),
                                     scriptFileName(snapshot.canvasName), ExtendScript::jsx());
    if (path.isEmpty())
        return;
    const ScriptExport script = afterEffectsScript(snapshot, settings, exportRandom(), platformLineEnd());
    if (settings.withGrids) {
        for (const GridRow &g : snapshot.grids) {
            if (gridHasPicture(g))
                debugLog(QStringLiteral("Added grids to AE"));
        }
    }
    if (!writeText(this, path, script.text) || !includeGrids)
        return;

    // The pictures the script imports, each offered under the name the
    // script gives it. Grids are rendered only when their picture is stale;
    // the canvas picture is left as it is.
    const int keptWidth = scaledWidth;
    const int keptHeight = scaledHeight;
    bool rendered = false;
    for (int i = 0; i < document()->count(); ++i) {
        PicIndex = i;
        rendered |= renderGridIfStale(this, i);
        const GridRow &g = document()->rowAt(i);
        if (g.picture.isNull())
            continue;
        const QImage picture = g.picture;
        offerPicture(this, QStringLiteral("Save Grid Picture"),
                     gridPictureName(g.name(), picture.width(), picture.height()), picture);
    }
    const CompositionInputs in = currentCompositionInputs(this);
    QPoint textPos(TextXPos, TextYPos);
    QString error;
    const QImage cursor = composeCursor(in, &textPos, &error);
    if (!cursor.isNull()) {
        offerPicture(this, QStringLiteral("Save Cursor Picture"),
                     cursorPictureName(snapshot.canvasName, cursor.width(), cursor.height()), cursor);
    } else {
        debugLog(error);
    }
    const QImage mask = composeMask(in, &error);
    if (!mask.isNull()) {
        offerPicture(this, QStringLiteral("Save Mask Picture"),
                     maskPictureName(snapshot.canvasName, mask.width(), mask.height()), mask);
    } else {
        debugLog(error);
    }

    // Grid view shows the last grid at its next paint; canvas view keeps its size.
    if (GorC || !document()->isValidRow(PicIndex)) {
        scaledWidth = keptWidth;
        scaledHeight = keptHeight;
    } else {
        const QSize s = scaledSize(document()->rowAt(PicIndex).picture.size(), mScale);
        scaledWidth = s.width();
        scaledHeight = s.height();
    }
    if (rendered && (GorC || OutputIsOpen))
        UpdateScreen(false);
    else if (Canvas1)
        Canvas1->update();
}

void Window1::ResolumeExport()
{
    const ExportSnapshot snapshot = snapshotOf(*document());
    const QString path = askSavePath(this, QStringLiteral("Save Resolume Screen Setup"),
                                     resolumeFileName(snapshot.canvasName), ExtendScript::xml());
    if (path.isEmpty())
        return;
    writeText(this, path, resolumeScreenSetup(snapshot, platformLineEnd()));
}

void Window1::svgExport()
{
    const ExportSnapshot snapshot = snapshotOf(*document());
    const QString path = askSavePath(this, QStringLiteral("Save SVG Outline"), svgFileName(snapshot.canvasName),
                                     ExtendScript::svg());
    if (path.isEmpty())
        return;
    writeText(this, path, svgOutline(snapshot, exportRandom(), platformLineEnd()));
}

} // namespace tessaly
