// Window1::BuildGrid: gathers a row's inputs and renders its test pattern.
#include "document/window1.h"

#include "canvas/canvasview.h"
#include "core/debuglog.h"
#include "core/gridprefs.h"
#include "core/pictures.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/tessalyapp.h"
#include "render/busycursor.h"
#include "render/renderer.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTableView>

namespace tessaly {


// Copies what the pass needs into one value, so renderGrid can run without touching the window. A
// new setting that changes pixels has to be filled in here and also counted in
// qHash(RenderInputs), or an outdated picture would pass as current. The index must be a valid
// row; BuildGrid checks that first.
RenderInputs Window1::renderInputs(int index) const
{
    const GridDocument *doc = document();
    RenderInputs in;
    in.row = doc->rowAt(index);
    in.row.picture = QImage(); // the pass never reads the old picture
    in.rowIndex = index;
    in.canvas = doc->canvas();
    // Only the pointer is kept, so the table must outlive the returned inputs.
    in.palette = palette ? palette : &PaletteTable::standard();
    in.blank = doc->Blank();
    in.gradStartCol = doc->canvas().gradStartCol;

    const GridPrefs prefs = readGridPrefs();
    in.customColour = prefs.customColour;
    in.halfTilePos = prefs.halfTilePos;
    in.halfTileCol = prefs.halfTileCol;
    in.defRasterSize = prefs.defRasterSize;
    in.brCursor = prefs.brCursor;
    in.omitWeight = prefs.omitWeight;
    // Without an application object the type list stays empty and the logo opaque (0 percent
    // transparency).
    if (TessalyApp *app = App()) {
        in.types = app->types;
        in.logoOpacity = app->logoOpacity;
    }
    in.logo = icon;
    in.logoCenter = logoCenter;
    in.canvasView = GorC;
    in.selectedRow = selectedRow();
    in.win2Open = win2Open;
    in.bgOveride = bgOveride;
    in.colorbars = projectPicture(ProjectPicture::Colorbars);
    in.scaleFactor = devicePixelRatioF();
    return in;
}

void Window1::BuildGrid(int index)
{
    QElapsedTimer timer;
    timer.start();
    if (DebugLog::enabled())
        debugLog(QStringLiteral("BuildGrid") + Str(index));

    GridDocument *doc = document();
    // A row outside the list renders nothing (never another row).
    if (!doc || !doc->isValidRow(index)) {
        // Clears the pending rebuild although nothing was drawn, so a stale index leaves no
        // request behind.
        rebuild = false;
        debugTiming(QStringLiteral("BuildGrid in ("), timer);
        return;
    }

    const RenderInputs in = renderInputs(index);
    // A named local, so it lasts until the function returns and spans both rendering and storing.
    const BusyCursor busy(renderTakesLong(in));
    const RenderResult result = renderGrid(in);
    // Runs for failed outcomes too, with the very inputs the pass used.
    storeRender(this, index, in, result);
    if (result.outcome == RenderResult::Outcome::Rendered)
        debugTiming(QStringLiteral("BuildGrid in ("), timer);
}

} // namespace tessaly
