// Handlers of the main window's controls: the canvas settings panel, the view
// buttons, the grid list's selection and the bottom row.
#include "canvas/canvasview.h"
#include "canvas/editorcanvas.h"
#include "core/debuglog.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/edgelocks.h"
#include "document/formcontrols.h"
#include "document/window1.h"
#include "gridlist/evaluatorui.h"
#include "liveoutput/window2.h"

#include <QCheckBox>
#include <algorithm>
#include <QColorDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

namespace tessaly {

namespace {
void markChanged()
{
    if (TessalyApp *app = App())
        app->newChanges = true;
}

// The change mark and debug line of the canvas settings handlers.
void markChanged(const char *what)
{
    markChanged();
    debugLog(QStringLiteral("newChanges ") + QLatin1String(what));
}
} // namespace

void Window1::midControlsGroup_Opening()
{
    midControlsGroup->setFillColor(Services::isDarkMode() ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xF4, 0xF4, 0xF4));
}

// The canvas size fields, on Tab or Return (or left with a changed text):
// the text is evaluated, and a size outside 1 .. maxsize is refused with a
// message and clamped.
namespace {
void checkCanvasSide(Window1 *w, QLineEdit *field)
{
    field->setText(Evaluator(w).Eval(field->text()));
    const double value = Val(field->text());
    if (value > w->maxsize) {
        Services::alert(QStringLiteral("Too Big!"), w);
        field->setText(Str(w->maxsize));
    } else if (value < 1) {
        Services::alert(QStringLiteral("Too Small"), w);
        field->setText(QStringLiteral("1"));
    }
}
} // namespace

void Window1::OutH_KeyDown()
{
    checkCanvasSide(this, OutH);
    storeCanvasControls();
    UpdateScreen(false);
    markChanged();
}

void Window1::OutV_KeyDown()
{
    checkCanvasSide(this, OutV);
    storeCanvasControls();
    UpdateScreen(false);
    markChanged();
}

void Window1::CanvasText_KeyDown()
{
    storeCanvasControls();
    UpdateScreen(true);
    markChanged("canvasText");
}

void Window1::AddGrid_Action() { createGrid(); }
void Window1::DeleteGrid_Action() { DeleteList(); }

void Window1::stats_ValueChanged()
{
    UpdateScreen(true);
    markChanged("stats");
}

void Window1::OnetoOnebtn_Action() { OnetoOne(); }
void Window1::FitVbutton_Action() { FitV(); }
void Window1::FitHbutton_Action() { FitH(); }
void Window1::Scale_DownPressed() { zoomOut(); }
void Window1::Scale_UpPressed() { zoomIn(); }
void Window1::GridCanvas_select_Action(int index) { canvasGridSelect(index); }

void Window1::TextPos_SelectionChanged(int)
{
    // TP follows the pop-up through the document's canvas settings.
    UpdateScreen(true);
    markChanged("text pos");
}

void Window1::col_alpha_SelectionChanged(int)
{
    UpdateScreen(true);
    markChanged("col alpha");
}

void Window1::gridColourPopUp_SelectionChanged(int index) { col_alpha_SelectionChanged(index); }

void Window1::dropShadow_ValueChanged()
{
    UpdateScreen(true);
    markChanged("ds");
}

void Window1::T_Canvas_ValueChanged()
{
    UpdateScreen(true);
    markChanged("T-canvas");
}

void Window1::originCursor_ValueChanged()
{
    UpdateScreen(true);
    markChanged("origin cursor");
}

void Window1::gridNumbers_ValueChanged()
{
    UpdateScreen(true);
    markChanged("gN");
}

bool Window1::ColorPicker_MouseDown(int, int) { return true; }

void Window1::ColorPicker_MouseUp(int, int)
{
    const QColor start = ColorPicker->fillColor();
    const QColor chosen = Services::chooseColour(start, this, QStringLiteral("Select a Color"));
    // Cancel keeps the start colour; the refresh and the mark follow alike.
    ColorPicker->setFillColor(chosen.isValid() ? chosen : start);
    storeCanvasControls();
    UpdateScreen(true);
    markChanged("col pick");
}

void Window1::alt_text_ValueChanged()
{
    // The logo takes the centre while the large grid names are off, when
    // the preference asks for it; the renderer reads it in the refresh.
    Prefs *prefs = PreferencesModule::Preferences();
    logoCenter = prefs && prefs->boolValue(QStringLiteral("logoCenPref")) ? !alt_text->isChecked() : false;
    UpdateScreen(true);
    markChanged("alt text");
}

// The splitter trades height between the editor canvas and the grid list.
bool Window1::Resizer2_MouseDown(int, int y)
{
    mStartY = y;
    return true;
}

void Window1::Resizer2_MouseDrag(int, int y)
{
    int dy = y - mStartY;
    if (dy == 0)
        return;
    // The splitter's top stays between 179 and the window's height less
    // 226; a step that would pass a limit is dropped whole.
    const int top = Resizer2->mapTo(formWidget(), QPoint(0, 0)).y();
    if (dy < 0 && -dy > top - 179)
        return;
    if (dy > 0 && dy > formWidget()->height() - top - 226)
        return;
    m_locks->setGeometry(Canvas1, Canvas1->geometry().adjusted(0, 0, 0, dy));
    m_locks->setGeometry(VerticalScrollBar, VerticalScrollBar->geometry().adjusted(0, 0, 0, dy));
    m_locks->setGeometry(HorizontalScrollBar, HorizontalScrollBar->geometry().translated(0, dy));
    m_locks->setGeometry(midControlsGroup, midControlsGroup->geometry().translated(0, dy));
    m_locks->setGeometry(GridsList, GridsList->geometry().adjusted(0, dy, 0, 0));
    Event_Resized();
}

void Window1::Resizer2_MouseEnter()
{
    Resizer2->setCursor(Qt::SizeVerCursor);
}

// The sliders reach an open live output only; it reads them when it opens.
void Window1::SpeedSlide_ValueChanged()
{
    if (Window2::exists())
        Window2::instance()->speed = SpeedSlide->value();
}

void Window1::SizeSlide_ValueChanged()
{
    if (Window2::exists())
        Window2::instance()->size = SizeSlide->value();
}

void Window1::GridsList_Opening()
{
    constexpr int FirstCols = 15, FirstRows = 4;
    GridRow first;
    const TessalyApp *app = App();
    // The first type's tiles make the first grid only while the grid stays
    // within the size an edit may give it: a type of huge tiles would make
    // a picture of gigabytes at every start.
    bool typeFits = false;
    if (app && !app->types.isEmpty()) {
        const ledType &t = app->types.first();
        const int limit = std::min(maxsize, OpenedMaxSize);
        typeFits = t.xSize >= 1 && t.ySize >= 1 && t.xSize <= limit / FirstCols && t.ySize <= limit / FirstRows;
        if (!typeFits) {
            const QString line = QStringLiteral("First LED type ") + t.pn + QStringLiteral(" (") + Str(qint64(t.xSize))
                + QLatin1Char('x') + Str(qint64(t.ySize)) + QStringLiteral(") makes a grid larger than ")
                + Str(limit) + QStringLiteral("; the first grid takes 84x168 tiles");
            debugLog(line);
            qWarning("%s", qPrintable(line));
        }
    }
    if (typeFits) {
        const ledType &t = app->types.first();
        first.text[ColTileX] = Str(t.xSize);
        first.text[ColTileY] = Str(t.ySize);
        first.type = t.pn;
        first.typeText = t.pn;
    } else {
        first.text[ColTileX] = QStringLiteral("84");
        first.text[ColTileY] = QStringLiteral("168");
        first.type = QStringLiteral("---");
    }
    first.text[ColCols] = Str(FirstCols);
    first.text[ColRows] = Str(FirstRows);
    first.text[ColOffsetX] = QStringLiteral("0");
    first.text[ColOffsetY] = QStringLiteral("0");
    first.text[ColName] = QStringLiteral("Screen One");
    first.background = QStringLiteral("25% Colour");
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        first.setCheck(c, c <= ColCB);
    m_document->appendRow(first);
}

bool Window1::GridsList_CellPressed(int pressedRow, int pressedColumn)
{
    if (!m_document->isValidRow(pressedRow))
        return false;
    row = pressedRow;
    column = pressedColumn;
    const GridRow &r = m_document->rowAt(pressedRow);
    for (int c = 0; c <= ColOffsetY; ++c)
        prevValues[size_t(c)] = truncToInt(Val(r.text[size_t(c)]));
    m_document->rememberCellText(pressedRow, pressedColumn);
    return false;
}

void Window1::GridsList_SelectionChanged()
{
    const int selected = selectedRow();
    if (selected >= 0) {
        PicIndex = selected;
        deselectLabel->show();
        SaveAsGrid->setText(QStringLiteral("Save Grid As.."));
        AddGrid->setText(QStringLiteral("Copy Grid.."));
    } else {
        deselectLabel->hide();
        SaveAsGrid->setText(QStringLiteral("Save All Grids As.."));
        AddGrid->setText(QStringLiteral("Add Grid.."));
    }
    if (selected != prevListIndex) {
        UpdateScreen(false);
    } else if (cellaction && m_document->isValidRow(row)) {
        debugLog(QStringLiteral("gridList Change ") + Str(selected));
        // The accepted edit rendered the row already; render it only when
        // its picture no longer matches its settings.
        if (!rowPictureIsCurrent(this, row))
            BuildGrid(row);
        UpdateScreen(true);
    }
    prevListIndex = selected;
    cellaction = false;
    markChanged();
}

void Window1::GridsList_DoublePressed()
{
    // The view opens no second editor while one is open.
    if (column < ColGrid)
        EditCellAt(row, column);
}

bool Window1::GridsList_KeyDown(int key)
{
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        DeleteList();
        return true;
    }
    return false;
}

void Window1::SaveAsCanvas_Action() { saveCanvas(); }
void Window1::SaveAsGrid_Action() { saveGrid(); }

void Window1::Grid_Solo_ValueChanged() { UpdateScreen(false); }
void Window1::MaskMode_ValueChanged() { Grid_Solo_ValueChanged(); }

void Window1::updateTime_Action()
{
    if (TessalyApp *app = App())
        app->StartCheck();
}

void Window1::LiveBtn_Action()
{
    Window2::toggleLiveOutput();
}

void Window1::optionTimer1_KeyDown()
{
    if (GorC) {
        listState = QStringLiteral("altPressed");
        GridsList->viewport()->update();
    }
}

void Window1::optionTimer1_KeyUp()
{
    listState = QString();
    GridsList->viewport()->update();
}

} // namespace tessaly
