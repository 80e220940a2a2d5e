// The main window's form: every control's place, texts, initial state and
// visibility, the edge locks when the window is resized, the grid list and
// the canvas settings kept in step with the document.
#include "canvas/editorcanvas.h"
#include "core/datafolder.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "document/edgelocks.h"
#include "document/formcontrols.h"
#include "document/window1.h"
#include "gridlist/gridlistview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

namespace {

// One expected control of the form. controls() checks a row against the window as it opens, and
// locksOnResize() works out from rect and locks where the control has to stand after a resize.
struct ControlDesign
{
    // The object name by which control() finds the widget.
    const char *name;
    // True for children of midControlsGroup, false for children of the form widget itself. The
    // rect is in window coordinates in both cases.
    bool onPanel;
    QRect rect; // window coordinates
    // The letters of the edges the control keeps its distance to. Opposite letters together, as in
    // "lr", make it stretch.
    const char *locks; // l t r b
    // Null means the text is not compared; an empty string means the control must show no text.
    const char *text;
    const char *tooltip;
    // Visibility in the Grid view the window opens with. It is not used for the two scroll bars,
    // which come and go with the size of the picture.
    bool shown;
};

// Compared character for character with the list's tooltip. The double backslash shows the user a
// backslash and an n, while the single ones are line breaks.
const char *const GridListTip = "x#t for tile offset\nx#g for grid offset\n"
                                "<alt> + mouse wheel scroll offset values <shift + alt> 10x\n"
                                "\\n grid name new line\n> ignore grid name\n"
                                "<r,g,b,c,m,y> live mode flash ovveride colour background";

// The form as designed; texts are the captions, label texts or field texts.
const ControlDesign Design[] = {
    {"midControlsGroup", false, {20, 401, 970, 113}, "lrb", nullptr, "", true},
    {"OutH", true, {77, 440, 46, 22}, "lb", "1920", "", true},
    {"Label10", true, {27, 440, 47, 22}, "lb", "Canvas", "", true},
    {"AddGrid", true, {25, 478, 76, 27}, "lb", "Add Grid...", "If selected; copy grid, otherwise copy last grid", true},
    {"DeleteGrid", true, {106, 478, 88, 27}, "lb", "Delete Grid", "Remove slected grid", true},
    {"totYlabel1", true, {124, 440, 12, 22}, "lb", "H", "", true},
    {"OutV", true, {135, 440, 46, 22}, "lb", "1080", "", true},
    {"totYlabel2", true, {184, 440, 14, 22}, "lb", "V", "", true},
    {"stats", true, {206, 430, 22, 42}, "lb", nullptr, "Display raster box on canvas", false},
    {"zoom", true, {906, 440, 39, 22}, "rb", "54%", "", true},
    {"OnetoOnebtn", true, {946, 440, 39, 22}, "rb", "1:1", "", true},
    {"FitVbutton", true, {946, 416, 39, 22}, "rb", "Fit V", "", true},
    {"FitHbutton", true, {905, 416, 39, 22}, "rb", "Fit H", "", true},
    {"Scale", true, {890, 440, 14, 22}, "rb", nullptr, "Zoom in and out", true},
    {"GridCanvas_select", true, {768, 440, 113, 22}, "rb", nullptr, "", true},
    {"TextPos", true, {638, 440, 118, 22}, "lb", "Top Left", "Canvas stats position", false},
    {"col_alpha", true, {661, 484, 145, 20}, "lb", "Numbers (row,col)",
     "Display tile IDs as numbers, or letters and numbers", true},
    {"CanvasText", true, {443, 440, 193, 22}, "lb", "", "Displays Canvas Name and Resolution", true},
    {"Label21", true, {414, 474, 52, 37}, "lb", "Drop\nShadow", "", true},
    {"dropShadow", true, {392, 482, 18, 20}, "lb", nullptr, "Add drop shadow to text", true},
    {"T_CanvasText", true, {365, 427, 76, 37}, "lb", "Transparent\nBackground", "", false},
    {"Label20", true, {338, 474, 42, 37}, "lb", "Text\nColour", "", true},
    {"T_Canvas", true, {342, 430, 22, 42}, "lb", nullptr, "Removes black background from canvas", false},
    {"ColorPicker", true, {308, 479, 26, 26}, "lb", nullptr, "", true},
    {"originText", true, {296, 427, 42, 37}, "lb", "Offset\nCursor", "", false},
    {"originCursor", true, {273, 430, 22, 42}, "lb", nullptr, "Display Top Left start point cursor and co-ordinates",
     false},
    {"Label19", true, {225, 474, 72, 37}, "lb", "Large\nGrid Names", "", true},
    {"statsText", true, {230, 427, 42, 37}, "lb", "Raster\nBox", "", false},
    {"alt_text", true, {202, 482, 18, 20}, "lb", nullptr, "Displays large grid name in centre of each grid", true},
    {"Rectangle3", true, {759, 430, 1, 34}, "rb", nullptr, "", true},
    {"Rectangle4", true, {20, 471, 970, 1}, "lrb", nullptr, "", true},
    {"Resizer2", true, {20, 400, 970, 16}, "ltr", nullptr, "", true},
    {"gridColourPopUp", true, {572, 484, 84, 20}, "lb", "Primary+Secondary", "Define Tile Edge Colours", true},
    {"gNlabel", true, {500, 474, 60, 37}, "lb", "Grid Numbers", "", false},
    {"gridNumbers", true, {478, 482, 18, 20}, "lt", nullptr, "", false},
    {"VerticalScrollBar", false, {980, 0, 15, 385}, "trb", nullptr, "", true},
    {"HorizontalScrollBar", false, {20, 386, 960, 15}, "lrb", nullptr, "", true},
    {"Hscroll", false, {438, 653, 20, 20}, "rb", nullptr, "Horizontal scrolling line", false},
    {"Vscroll", false, {510, 653, 20, 20}, "rb", nullptr, "Vertical scrolling line", false},
    {"SpeedSlide", false, {696, 653, 82, 23}, "rb", nullptr, "Adjust speed of cursor", false},
    {"Label13", false, {648, 653, 41, 20}, "rb", "Speed", "", false},
    {"SizeSlide", false, {814, 653, 82, 23}, "rb", nullptr, "Adjust size of cursor", false},
    {"Label15", false, {783, 653, 28, 20}, "rb", "Size", "", false},
    {"CursorColour", false, {582, 653, 20, 20}, "rb", nullptr, "Toggle live cursor colour", false},
    {"GridsList", false, {20, 514, 970, 132}, "lrb", nullptr, GridListTip, true},
    {"SaveAsCanvas", false, {156, 653, 126, 27}, "lb", "Save Canvas As..",
     "Save just the grid within the canvas if selected\notherwise save all grids within the canvas.", true},
    {"deselectLabel", false, {90, 679, 135, 20}, "lb", "De-select for all grids", "", false},
    {"Grid_Solo", false, {292, 653, 20, 20}, "lb", nullptr, "Mutes all other grids in canvas", false},
    {"MaskMode", false, {373, 653, 20, 20}, "lb", nullptr, "Turns all grids transparent on black background", false},
    {"LabelClass01", false, {309, 653, 62, 20}, "lb", "Grid Solo", "", false},
    {"LabelClass02", false, {392, 653, 41, 20}, "lb", "Mask", "", false},
    {"LabelClass03", false, {457, 653, 49, 20}, "rb", "H scroll", "", false},
    {"LabelClass04", false, {529, 653, 53, 20}, "rb", "V scroll", "", false},
    {"LabelClass05", false, {601, 653, 53, 20}, "rb", "Colour", "", false},
    {"LiveBtn", false, {906, 653, 84, 27}, "rb", "Live Output", "", true},
    {"Canvas1", false, {20, 1, 960, 385}, "ltrb", nullptr,
     "Click and drag, or trackpad to pan\nAlt mouse wheel to zoom\nAlt click to remove a tile\n"
     "CTRL click to replace tile",
     true},
    {"SaveAsGrid", false, {25, 653, 126, 27}, "lb", "Save All Grids As...",
     "Save just the grid if selected\notherwise save all grids.", true},
};

// Gives the text a control shows, whichever kind it is: the caption for buttons and check boxes,
// the chosen item for a pop-up. A control of another kind gives a null string, so its design row
// should have a null text.
QString controlText(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

// Where a control should stand after the content area grew by (dx, dy),
// reckoned from its design and locks alone.
QRect expectedAfterGrowth(const ControlDesign &d, int dx, int dy)
{
    // Example with growth (333, 121): Canvas1, locked on four sides, goes from 960 by 385 to 1293
    // by 506 and keeps its corner, while LiveBtn, locked right and bottom, keeps its size and
    // moves by (333, 121).
    const QString locks = QString::fromLatin1(d.locks);
    // The parent's growth: the window's, or the panel's (left, right, bottom:
    // as wide as the window grows, same height, moved down by dy).
    const int growW = dx;
    // The panel keeps its height, so a bottom lock inside it moves nothing. OutH with dy = 90 goes
    // from y 440 to 530 through the parent's shift alone; with dy here as well it would move
    // twice.
    const int growH = d.onPanel ? 0 : dy;
    const QPoint parentShift = d.onPanel ? QPoint(0, dy) : QPoint(0, 0);
    QRect r = d.rect;
    const bool l = locks.contains('l'), rt = locks.contains('r'), t = locks.contains('t'), b = locks.contains('b');
    // Locked left and right stretches, right alone moves. Left alone needs no branch, as the
    // control stays where it is.
    if (l && rt)
        r.setWidth(r.width() + growW);
    else if (rt)
        r.translate(growW, 0);
    if (t && b)
        r.setHeight(r.height() + growH);
    else if (b)
        r.translate(0, growH);
    // Applied whatever the locks are: gridNumbers, locked left and top, still goes down with the
    // panel.
    return r.translated(parentShift);
}

} // namespace

// All slots share one window, built and shown in initTestCase, and run in the order declared here.
// The first ones compare it with the design and so must come before any slot that selects, resizes
// or replaces rows. Slots that change the window's size, the splitter, the canvas settings or the
// message handler put them back for the next one; the rows are not put back, so a test that needs
// certain rows calls resetDocument().
class TestWindow1Form : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void windowSettings();
    void controls_data();
    void controls();
    void initialStates();
    void gridList();
    void locksOnResize_data();
    void locksOnResize();
    void sizeLimits();
    void splitterTradesHeight();
    void canvasSettingsFollowTheDocument();
    void controlsEditTheDocument();
    void canvasSizeFieldClamps();
    void indexesStayInsideTheList();
    void dragReorderKeepsBlanks();
    void deleteKeepsBlanksWithTheirGrid();
    void copyGridTakesNoBlanks();
    void viewMenuFollowsTheSwitch();
    void splitterLimits();
    void deleteRefusals_data();
    void deleteRefusals();

private:
    QWidget *control(const char *name) const;
    QRect windowRect(QWidget *w) const;
    void resetDocument(int rows);

    QTemporaryDir m_dir;
    Window1 *w = nullptr;
};

// Searches through all levels below the window, so it finds panel children as well. An unknown
// name gives null, which callers check before they use the result.
QWidget *TestWindow1Form::control(const char *name) const
{
    return w->findChild<QWidget *>(QString::fromLatin1(name));
}

// Measures from the form widget, the origin of the design table. This way a control on the panel
// and one directly on the form can be compared in the same coordinates.
QRect TestWindow1Form::windowRect(QWidget *c) const
{
    return QRect(c->mapTo(w->formWidget(), QPoint(0, 0)), c->size());
}

// Fills the document with copies of its first row, named G0, G1 and so on, and gives grid k one
// blanked tile in column k + 1. The column thus tells which grid a tile belonged to: after a move
// or a delete, a tile with column 3 must still point at the row named G2. The document must have
// at least one row beforehand.
void TestWindow1Form::resetDocument(int rows)
{
    QList<GridRow> list;
    for (int k = 0; k < rows; ++k) {
        // Reads the old document on each pass; it is not replaced until both lists are complete.
        GridRow r = w->document()->rowAt(0);
        r.text[ColName] = QStringLiteral("G%1").arg(k);
        list.append(r);
    }
    QList<Tile> blank;
    for (int k = 0; k < rows; ++k)
        blank.append({k, k + 1, 1, true});
    // The canvas settings are passed through unchanged.
    w->document()->replaceAll(list, blank, w->document()->canvas());
}

void TestWindow1Form::initTestCase()
{
    QVERIFY(m_dir.isValid());
    setDataFolderOverride(m_dir.path());
    Services::setDarkModeOverride(false);
    Services::setAltKeyOverride(false);
    // Answers each message at once, so that no message box waits for a user and stops the run.
    Services::setMessageHandler([](const MessageRequest &, QWidget *) { return MessageAnswer::Action; });
    w = Window1::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The rects in the design table hold for this size; with another one the comparisons further
    // down would mean nothing.
    QCOMPARE(w->formWidget()->size(), QSize(1010, 700));
}

void TestWindow1Form::windowSettings()
{
    QCOMPARE(w->windowTitle(), QStringLiteral("Editor"));
    QVERIFY(w->menuBar() != nullptr);
    // The limits sit on the form widget, so they bound the content area and leave the menu bar and
    // frame out of account.
    QCOMPARE(w->formWidget()->minimumSize(), QSize(1010, 700));
    QCOMPARE(w->formWidget()->maximumSize(), QSize(3840, 2160));
}

void TestWindow1Form::controls_data()
{
    QTest::addColumn<int>("index");
    // The data column carries the index into Design, since an int needs no meta type registration,
    // and the row takes the control's name so that a failure names it.
    for (int i = 0; i < int(std::size(Design)); ++i)
        QTest::newRow(Design[i].name) << i;
}

void TestWindow1Form::controls()
{
    QFETCH(int, index);
    const ControlDesign &d = Design[index];
    QWidget *c = control(d.name);
    QVERIFY2(c, d.name);
    // The cast gives both branches the same pointer type, which the conditional operator needs.
    QCOMPARE(c->parentWidget(), d.onPanel ? static_cast<QWidget *>(w->midControlsGroup) : w->formWidget());
    QCOMPARE(windowRect(c), d.rect);
    // The two scroll bars are judged by the picture: against the designed canvas height of 385, a
    // scaledHeight of 400 shows the vertical bar and one of 385 hides it.
    if (c == w->VerticalScrollBar)
        // The editor shows its bars only while the picture does not fit.
        QCOMPARE(c->isVisibleTo(w), w->scaledHeight > w->Canvas1->height());
    else if (c == w->HorizontalScrollBar)
        QCOMPARE(c->isVisibleTo(w), w->scaledWidth > w->Canvas1->width());
    else
        QCOMPARE(c->isVisibleTo(w), d.shown);
    // Rows with a null text skip this check.
    if (d.text)
        QCOMPARE(controlText(c), QString::fromUtf8(d.text));
    QCOMPARE(c->toolTip(), QString::fromUtf8(d.tooltip));
    // The flag and the letter are compared as equal truth values, so a lock too many fails just as
    // a missing one does.
    QCOMPARE(w->edgeLocks()->edges(c).testFlag(Qt::LeftEdge), QByteArray(d.locks).contains('l'));
    QCOMPARE(w->edgeLocks()->edges(c).testFlag(Qt::TopEdge), QByteArray(d.locks).contains('t'));
    QCOMPARE(w->edgeLocks()->edges(c).testFlag(Qt::RightEdge), QByteArray(d.locks).contains('r'));
    QCOMPARE(w->edgeLocks()->edges(c).testFlag(Qt::BottomEdge), QByteArray(d.locks).contains('b'));
}

// Looks at values regardless of visibility: originCursor, for one, is ticked although the Grid
// view hides it. Runs before any test that edits the document, since the controls follow the
// document's settings.
void TestWindow1Form::initialStates()
{
    // Check boxes.
    QVERIFY(w->stats->isChecked());
    QVERIFY(w->originCursor->isChecked());
    QVERIFY(!w->T_Canvas->isChecked());
    QVERIFY(w->alt_text->isChecked());
    QVERIFY(w->dropShadow->isChecked());
    QVERIFY(!w->gridNumbers->isChecked());
    QVERIFY(w->Hscroll->isChecked());
    QVERIFY(w->Vscroll->isChecked());
    QVERIFY(w->CursorColour->isChecked());
    QVERIFY(!w->Grid_Solo->isChecked());
    QVERIFY(!w->MaskMode->isChecked());

    // Pop-ups in order.
    auto items = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    // The order matters as much as the wording, because the document keeps the index:
    // canvasSettingsFollowTheDocument stores 6 for "None" here and 4 for "Sequential" in the tile
    // numbering.
    QCOMPARE(items(w->TextPos), (QStringList{"Top Left", "Top Centre", "Top Right", "Bottom Left", "Bottom Centre",
                                             "Bottom Right", "None"}));
    QCOMPARE(items(w->col_alpha), (QStringList{"Numbers (row,col)", "Numbers (col,row)", "Column Letters",
                                               "Row Letters", "Sequential"}));
    QCOMPARE(items(w->gridColourPopUp), (QStringList{"Primary+Secondary", "White", "Primary"}));
    QCOMPARE(w->TextPos->currentIndex(), 0);

    // The Grid/Canvas switch.
    QCOMPARE(w->GridCanvas_select->count(), 2);
    QCOMPARE(w->GridCanvas_select->segmentText(0), QStringLiteral("Grid"));
    QCOMPARE(w->GridCanvas_select->segmentText(1), QStringLiteral("Canvas"));
    QCOMPARE(w->GridCanvas_select->selectedIndex(), 0);

    // Sliders and scroll bars.
    QCOMPARE(w->SpeedSlide->value(), 1);
    QCOMPARE(w->SpeedSlide->minimum(), 1);
    QCOMPARE(w->SpeedSlide->maximum(), 5);
    QCOMPARE(w->SizeSlide->value(), 1);
    QCOMPARE(w->SizeSlide->maximum(), 10);
    // Larger than the slider's maximum, so one page step up from the starting 1 ends at 10.
    QCOMPARE(w->SizeSlide->pageStep(), 20);
    for (QScrollBar *bar : {w->VerticalScrollBar, w->HorizontalScrollBar}) {
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->minimum(), 0);
        // The range follows the shown picture from the editor's first paint on.
        const int excess = bar == w->VerticalScrollBar ? w->scaledHeight - w->Canvas1->height()
                                                       : w->scaledWidth - w->Canvas1->width();
        // A picture that fits gives a negative excess and so a range of 0. A scaledHeight of 400
        // over a canvas height of 385 gives a maximum of 15.
        QCOMPARE(bar->maximum(), std::max(excess, 0));
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->pageStep(), 20);
    }

    // Fields, swatch and colours.
    QCOMPARE(w->CanvasText->placeholderText(), QStringLiteral("Canvas Name..."));
    // The mask drops the vertical part of the alignment, which is of no interest here.
    QCOMPARE(w->OutH->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(w->ColorPicker->fillColor(), QColor(0xDC, 0xB4, 0x22));
    QCOMPARE(w->deselectLabel->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    // Not in dark mode: the labels are white on the window's own dark grey.
    QCOMPARE(w->Label10->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(w->formWidget()->palette().color(QPalette::Window), QColor(0x51, 0x53, 0x52));
    QVERIFY(w->formWidget()->autoFillBackground());
    QCOMPARE(w->midControlsGroup->fillColor(), QColor(0x51, 0x53, 0x52));
    QCOMPARE(w->Rectangle3->fillColor(), QColor(Qt::white));
    QCOMPARE(w->Rectangle4->borderColor(), QColor(Qt::white));

    // Timers.
    QCOMPARE(w->updateTime->interval(), 500);
    QVERIFY(w->updateTime->isSingleShot());
    QCOMPARE(w->optionTimer1->interval(), 200);
    // This timer has to keep running, as the state of the Alt key is picked up from its ticks.
    QVERIFY(w->optionTimer1->isActive());
    QVERIFY(!w->optionTimer1->isSingleShot());

    // Focus: painted buttons and the editor canvas take none.
    QCOMPARE(w->AddGrid->focusPolicy(), Qt::NoFocus);
    QCOMPARE(w->Canvas1->focusPolicy(), Qt::ClickFocus); // the arrow keys scroll it
}

// Checks the list's set-up and the row a new document starts with. It must run before the first
// resetDocument(), which replaces that row.
void TestWindow1Form::gridList()
{
    QTableView *list = w->GridsList;
    QCOMPARE(list->model(), static_cast<QAbstractItemModel *>(w->document()));
    QCOMPARE(list->model()->columnCount(), 19);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->dragDropMode(), QAbstractItemView::InternalMove);
    QVERIFY(!list->showDropIndicator());
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(list->focusPolicy(), Qt::ClickFocus);

    QHeaderView *header = list->horizontalHeader();
    // The -1 marks the stretching Name column, which has no width of its own.
    const int widths[19] = {42, 42, 42, 42, 52, 52, -1, 110, 40, 45, 40, 42, 45, 50, 40, 40, 40, 40, 65};
    // Adds up to 869, so a viewport 970 wide would leave 101 for the Name column.
    int fixed = 0;
    for (int c = 0; c < 19; ++c) {
        if (widths[c] < 0) {
            QCOMPARE(header->sectionResizeMode(c), QHeaderView::Stretch);
        } else {
            QCOMPARE(header->sectionSize(c), widths[c]);
            QCOMPARE(header->sectionResizeMode(c), QHeaderView::Interactive);
            fixed += widths[c];
        }
    }
    // The Name column takes what the others leave.
    QCOMPARE(header->sectionSize(ColName), list->viewport()->width() - fixed);

    // The first row, with no LED types loaded.
    const GridRow &first = w->document()->rowAt(0);
    QCOMPARE(w->document()->count(), 1);
    const QStringList texts = {"84", "168", "15", "4", "0", "0", "Screen One"};
    // The first seven columns hold plain text; background and type are fields of their own and are
    // checked separately.
    for (int c = 0; c < 7; ++c)
        QCOMPARE(first.text[size_t(c)], texts.at(c));
    QCOMPARE(first.background, QStringLiteral("25% Colour"));
    QCOMPARE(first.type, QStringLiteral("---"));
    // The check columns up to and including ColCB start ticked, the ones after it up to
    // LastCheckColumn unticked.
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        QCOMPARE(first.check(c), c <= ColCB);
}

void TestWindow1Form::locksOnResize_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("wider") << 150 << 0;
    QTest::newRow("taller") << 0 << 90;
    // Two different amounts, so that a mix-up of width and height cannot go unnoticed.
    QTest::newRow("both") << 333 << 121;
}

void TestWindow1Form::locksOnResize()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    const QSize start = w->size();
    // The growth is added to the whole window's size. With menu bar and frame unchanged, the form
    // widget has to take up all of it.
    w->resize(start.width() + dx, start.height() + dy);
    // The resize may take effect later, so the test waits for the size before it measures the
    // controls.
    QTRY_COMPARE(w->formWidget()->size(), QSize(1010 + dx, 700 + dy));
    for (const ControlDesign &d : Design) {
        QWidget *c = control(d.name);
        QVERIFY2(c, d.name);
        QCOMPARE(windowRect(c), expectedAfterGrowth(d, dx, dy));
    }
    // The extra width of the grid list goes to the Name column.
    QCOMPARE(w->GridsList->horizontalHeader()->sectionSize(ColName) + 0,
             w->GridsList->viewport()->width()
                 - (42 * 4 + 52 * 2 + 110 + 40 + 45 + 40 + 42 + 45 + 50 + 40 * 4 + 65));
    w->resize(start);
    QTRY_COMPARE(w->formWidget()->size(), QSize(1010, 700));
    // After growing and shrinking, the controls must be back to the exact pixel, so no rounding
    // may pile up in the locks.
    for (const ControlDesign &d : Design)
        QCOMPARE(windowRect(control(d.name)), d.rect);
}

void TestWindow1Form::sizeLimits()
{
    const QSize start = w->size();
    w->resize(500, 400);
    // A plain wait, because the expected size is also the present one: QTRY_COMPARE would pass at
    // once, before the resize had a chance to do harm.
    QTest::qWait(20);
    QCOMPARE(w->formWidget()->size(), QSize(1010, 700));
    w->resize(start);
    QTRY_COMPARE(w->formWidget()->size(), QSize(1010, 700));
}

void TestWindow1Form::splitterTradesHeight()
{
    const QRect canvas = w->Canvas1->geometry();
    const QRect list = w->GridsList->geometry();
    const QRect panel = w->midControlsGroup->geometry();
    // A point halfway down the 16-pixel strip, in the strip's own coordinates.
    const QPoint start(400, 8);
    QTest::mousePress(w->Resizer2, Qt::LeftButton, {}, start);
    // Built by hand so that the move reports the left button as held and has a global position
    // that matches the local one.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, 30)), w->Resizer2->mapToGlobal(QPointF(start + QPoint(0, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->Resizer2, &move);
    QTest::mouseRelease(w->Resizer2, Qt::LeftButton, {}, start + QPoint(0, 30));
    // What the canvas gains the list loses: 30 down makes the canvas 415 high and the list 102.
    // The panel between them moves and keeps its height.
    QCOMPARE(w->Canvas1->height(), canvas.height() + 30);
    QCOMPARE(w->VerticalScrollBar->height(), 385 + 30);
    QCOMPARE(w->midControlsGroup->y(), panel.y() + 30);
    QCOMPARE(w->GridsList->y(), list.y() + 30);
    QCOMPARE(w->GridsList->height(), list.height() - 30);

    // The locks hold from the new places: a taller window still grows the canvas.
    const QSize size = w->size();
    w->resize(size.width(), size.height() + 40);
    // 30 from the splitter and 40 from the window. The list has no top lock, so it moves down and
    // stays 102 high.
    QTRY_COMPARE(w->Canvas1->height(), canvas.height() + 70);
    QCOMPARE(w->GridsList->height(), list.height() - 30);
    w->resize(size);
    QTRY_COMPARE(w->formWidget()->size(), QSize(1010, 700));

    // Back to the design.
    QTest::mousePress(w->Resizer2, Qt::LeftButton, {}, start);
    // The strip has moved along with the first drag, so the same local point works again, now with
    // a step of 30 upwards.
    QMouseEvent back(QEvent::MouseMove, QPointF(start - QPoint(0, 30)), w->Resizer2->mapToGlobal(QPointF(start - QPoint(0, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->Resizer2, &back);
    QTest::mouseRelease(w->Resizer2, Qt::LeftButton, {}, start - QPoint(0, 30));
    QCOMPARE(w->Canvas1->geometry(), canvas);
    QCOMPARE(w->GridsList->geometry(), list);
}

// Changes the document and expects the controls to follow, the opposite direction to
// controlsEditTheDocument.
void TestWindow1Form::canvasSettingsFollowTheDocument()
{
    // Each value set below differs from the one the form starts with; a control that does not
    // follow would keep its old value and fail.
    CanvasSettings c = w->document()->canvas();
    c.outH = QStringLiteral("3840");
    c.outV = QStringLiteral("2160");
    c.canvasName = QStringLiteral("Main Wall");
    c.textColour = QColor(10, 20, 30);
    c.gridColour = 2;
    c.tileIdStyle = 4;
    c.TP = 6;
    c.raster = false;
    c.originCursor = false;
    c.transparentCanvas = true;
    c.largeText = false;
    c.dropShadow = false;
    c.gridNumbers = true;
    w->document()->setCanvas(c);
    QCOMPARE(w->OutH->text(), QStringLiteral("3840"));
    QCOMPARE(w->OutV->text(), QStringLiteral("2160"));
    QCOMPARE(w->CanvasText->text(), QStringLiteral("Main Wall"));
    QCOMPARE(w->ColorPicker->fillColor(), QColor(10, 20, 30));
    QCOMPARE(w->gridColourPopUp->currentIndex(), 2);
    QCOMPARE(w->col_alpha->currentIndex(), 4);
    QCOMPARE(w->TextPos->currentIndex(), 6);
    QCOMPARE(w->TP(), 6);
    // The names differ on the two sides: raster belongs to stats, and largeText to alt_text.
    QVERIFY(!w->stats->isChecked());
    QVERIFY(!w->originCursor->isChecked());
    QVERIFY(w->T_Canvas->isChecked());
    QVERIFY(!w->alt_text->isChecked());
    QVERIFY(!w->dropShadow->isChecked());
    QVERIFY(w->gridNumbers->isChecked());
    // Putting the document back puts the controls back.
    w->document()->setCanvas(CanvasSettings());
    QCOMPARE(w->OutH->text(), QStringLiteral("1920"));
    QVERIFY(w->dropShadow->isChecked());
    QCOMPARE(w->TextPos->currentIndex(), 0);
}

void TestWindow1Form::controlsEditTheDocument()
{
    w->document()->setCanvas(CanvasSettings());
    // The default settings have this box ticked, so one click must clear it in the document.
    QTest::mouseClick(w->dropShadow, Qt::LeftButton);
    QVERIFY(!w->document()->canvas().dropShadow);
    QTest::mouseClick(w->alt_text, Qt::LeftButton);
    QVERIFY(!w->document()->canvas().largeText);

    w->col_alpha->setCurrentIndex(3);
    // A change of index from code does not emit activated(), which Qt keeps for a choice by the
    // user; the test sends it to stand in for that choice.
    emit w->col_alpha->activated(3);
    QCOMPARE(w->document()->canvas().tileIdStyle, 3);

    // The default settings leave this field empty, so the typed words become the whole name.
    w->CanvasText->setFocus();
    w->activateWindow();
    QTest::keyClicks(w->CanvasText, QStringLiteral("Stage Left"));
    // The document is looked at after Return, the key that ends the entry.
    QTest::keyClick(w->CanvasText, Qt::Key_Return);
    QCOMPARE(w->document()->canvas().canvasName, QStringLiteral("Stage Left"));
    w->document()->setCanvas(CanvasSettings());
}

void TestWindow1Form::canvasSizeFieldClamps()
{
    QStringList messages;
    // The handler writes to a local list, so it is replaced at the end of the test.
    Services::setMessageHandler([&](const MessageRequest &r, QWidget *) {
        messages << r.message;
        return MessageAnswer::Action;
    });
    w->document()->setCanvas(CanvasSettings());
    // With the old text selected, typing replaces it; otherwise the digits would be added to 1920.
    w->OutH->selectAll();
    QTest::keyClicks(w->OutH, QStringLiteral("20000"));
    QTest::keyClick(w->OutH, Qt::Key_Return);
    QCOMPARE(messages, QStringList{"Too Big!"});
    // 20000 is brought down to 16000, in the field as well as in the document. At the other end, 0
    // becomes 1.
    QCOMPARE(w->OutH->text(), QStringLiteral("16000"));
    QCOMPARE(w->document()->canvas().outH, QStringLiteral("16000"));

    w->OutV->selectAll();
    QTest::keyClicks(w->OutV, QStringLiteral("0"));
    QTest::keyClick(w->OutV, Qt::Key_Return);
    // The whole list is compared, so an entry that raised its message twice would fail.
    QCOMPARE(messages, (QStringList{"Too Big!", "Too Small"}));
    QCOMPARE(w->document()->canvas().outV, QStringLiteral("1"));
    Services::setMessageHandler([](const MessageRequest &, QWidget *) { return MessageAnswer::Action; });
    w->document()->setCanvas(CanvasSettings());
}

void TestWindow1Form::indexesStayInsideTheList()
{
    resetDocument(5);
    w->row = 4;
    w->PicIndex = 4;
    w->prevListIndex = 3;
    // Takes out rows 2, 3 and 4 of five, which leaves 0 and 1. The indexes 4, 4 and 3 then lie
    // beyond the end and must come back to the last row, 1.
    QVERIFY(w->document()->removeRows(2, 3));
    QCOMPARE(w->row, 1);
    QCOMPARE(w->PicIndex, 1);
    QCOMPARE(w->prevListIndex, 1);

    // A load that leaves fewer rows.
    w->PicIndex = 1;
    w->row = 1;
    // The row is copied into the new list before the call starts, so it outlives the rows being
    // replaced.
    w->document()->replaceAll({w->document()->rowAt(0)}, {}, w->document()->canvas());
    QCOMPARE(w->row, 0);
    QCOMPARE(w->PicIndex, 0);
    // Any value up to 0 will do here, while row and PicIndex must be exactly 0.
    QVERIFY(w->prevListIndex <= 0);
}

void TestWindow1Form::dragReorderKeepsBlanks()
{
    resetDocument(4);
    auto *list = static_cast<GridListView *>(w->GridsList);
    list->clearSelection();
    // Rows 0 and 2 are chosen with a gap between them, so the move has to bring separate rows
    // together.
    list->selectionModel()->select(w->document()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(w->document()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Calls the move itself, without a mouse drag. The 4 is a place between rows, counted before
    // the move, here the one after the last row. G0 and G2 go there in their old order, behind G1
    // and G3.
    list->moveSelectedRowsTo(4);
    QStringList order;
    for (const GridRow &r : w->document()->rows())
        order << r.name();
    QCOMPARE(order, (QStringList{"G1", "G3", "G0", "G2"}));
    // Each grid kept its own blanked tile (grid k had column k+1).
    for (const Tile &t : w->document()->Blank())
        QCOMPARE(w->document()->rowAt(t.grid).name(), QStringLiteral("G%1").arg(t.col - 1));
    // Without this the loop above would also pass if the tiles had been lost.
    QCOMPARE(w->document()->Blank().size(), 4);
    // The first of the moved rows, G0, has landed at row 2, and the selection has gone with it.
    QCOMPARE(w->selectedRow(), 2);
}

void TestWindow1Form::deleteKeepsBlanksWithTheirGrid()
{
    resetDocument(3);
    w->GridsList->clearSelection();
    w->GridsList->selectRow(1);
    w->GridsList->setFocus();
    // Uses the key press in the list, so the way from the key to the delete is tested as well.
    QTest::keyClick(w->GridsList, Qt::Key_Delete);
    QCOMPARE(w->document()->count(), 2);
    // G2 moves up from row 2 to row 1, so the grid number in its blanked tile has to change from 2
    // to 1; the loop below finds it through that number.
    QCOMPARE(w->document()->rowAt(1).name(), QStringLiteral("G2"));
    // The tile of the deleted G1 has to go with it, or it would now point at G2.
    QCOMPARE(w->document()->Blank().size(), 2);
    for (const Tile &t : w->document()->Blank())
        QCOMPARE(w->document()->rowAt(t.grid).name(), QStringLiteral("G%1").arg(t.col - 1));
    // The row before the deleted one is selected and recorded.
    QCOMPARE(w->selectedRow(), 0);
    QCOMPARE(w->row, 0);
}

void TestWindow1Form::copyGridTakesNoBlanks()
{
    resetDocument(2);
    w->GridsList->clearSelection();
    w->GridsList->selectRow(0);
    // With a row selected the button copies that row and puts the copy at the end, so G0 appears
    // again at row 2.
    QTest::mouseClick(w->AddGrid, Qt::LeftButton);
    QCOMPARE(w->document()->count(), 3);
    QCOMPARE(w->document()->rowAt(2).name(), QStringLiteral("G0"));
    // The copy starts with its tiles complete, while the original keeps its blanked one.
    QVERIFY(w->document()->blanksOf(2).isEmpty());
    QCOMPARE(w->document()->blanksOf(0).size(), 1);
    QCOMPARE(w->AddGrid->text(), QStringLiteral("Copy Grid.."));
    QVERIFY(w->deselectLabel->isVisible());
    w->GridsList->clearSelection();
    // Two dots, where the form as designed has "Add Grid..." with three: a change of selection
    // rewrites the captions. controls() compares the designed text and therefore has to run before
    // any selection is made.
    QCOMPARE(w->AddGrid->text(), QStringLiteral("Add Grid.."));
    QCOMPARE(w->SaveAsGrid->text(), QStringLiteral("Save All Grids As.."));
    QVERIFY(!w->deselectLabel->isVisible());
}


// The View menu and the Grid/Canvas switch show the same view, whichever is used.
void TestWindow1Form::viewMenuFollowsTheSwitch()
{
    // Goes in through the menu action; the switch, the control visibility and the save caption
    // must follow without being touched.
    w->ViewCanvas()->trigger();
    QVERIFY(w->GorC);
    QCOMPARE(w->GridCanvas_select->selectedIndex(), 1);
    QVERIFY(w->originCursor->isVisibleTo(w));
    // The action for the view already shown is disabled.
    QVERIFY(!w->ViewCanvas()->isEnabled());
    QCOMPARE(w->saveGridCanvasMenu()->text(), QStringLiteral("Save Canvas as..."));

    w->ViewGrid()->trigger();
    QVERIFY(!w->GorC);
    QCOMPARE(w->GridCanvas_select->selectedIndex(), 0);
    QVERIFY(!w->originCursor->isVisibleTo(w));
    QCOMPARE(w->saveGridCanvasMenu()->text(), QStringLiteral("Save Grid as..."));

    // Pressing the segment as the user does goes the same way.
    w->GridCanvas_select->press(1);
    QVERIFY(w->GorC);
    QVERIFY(!w->ViewCanvas()->isEnabled());
    // Ends in the Grid view, the one the window opened with.
    w->GridCanvas_select->press(0);
    QVERIFY(!w->GorC);
}

namespace {
// One drag step of the splitter by dy points.
void dragSplitter(Window1 *w, int dy)
{
    // The step is counted from the point where the strip is held, in its own coordinates, so it is
    // relative to wherever the splitter stands; a negative dy moves it up. A refused step gives no
    // sign here, and callers compare splitterTop() instead.
    const QPoint start(400, 8);
    QTest::mousePress(w->Resizer2, Qt::LeftButton, {}, start);
    const QPoint to = start + QPoint(0, dy);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w->Resizer2->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->Resizer2, &move);
    QTest::mouseRelease(w->Resizer2, Qt::LeftButton, {}, to);
}

// The strip is a child of the panel and travels with it, so its own y() would not show the move;
// its place is taken relative to the form.
int splitterTop(Window1 *w)
{
    return w->Resizer2->mapTo(w->formWidget(), QPoint(0, 0)).y();
}
} // namespace

// The splitter's top stays between 179 and the window height less 226, and a
// step that would pass a limit is dropped whole.
void TestWindow1Form::splitterLimits()
{
    // The lower limit depends on this height: 700 less 226 is the 474 used below.
    QCOMPARE(w->formWidget()->height(), 700);
    const int design = splitterTop(w);
    // From 400 this would reach 150, beyond 179. The splitter must stay at 400 and not stop at the
    // limit.
    dragSplitter(w, -250);
    QCOMPARE(splitterTop(w), design);
    // Goes from 400 down to 180 in steps of 10; the next step would reach 170.
    while (splitterTop(w) - 10 >= 179)
        dragSplitter(w, -10);
    const int stopped = splitterTop(w);
    dragSplitter(w, -10);
    QCOMPARE(splitterTop(w), stopped);
    // A step of -1 from 180 lands exactly on the limit, which is allowed.
    dragSplitter(w, 179 - stopped);
    QCOMPARE(splitterTop(w), 179);
    dragSplitter(w, -1);
    QCOMPARE(splitterTop(w), 179);

    // 296 from 179 would reach 475, one too far, so nothing moves; the 295 that follows reaches
    // 474 and is taken.
    dragSplitter(w, 474 - 179 + 1);
    QCOMPARE(splitterTop(w), 179);
    dragSplitter(w, 474 - 179);
    QCOMPARE(splitterTop(w), 474);
    dragSplitter(w, 1);
    QCOMPARE(splitterTop(w), 474);

    // Back by 74 to the design's 400 for the tests that follow.
    dragSplitter(w, design - 474);
    QCOMPARE(splitterTop(w), design);
}

void TestWindow1Form::deleteRefusals_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("message");
    // With one row left the message is the same with or without a selection, so the row count
    // decides before the selection does.
    QTest::newRow("single row, not selected") << 1 << QList<int>{} << "Must have one grid";
    QTest::newRow("single row, selected") << 1 << QList<int>{0} << "Must have one grid";
    // Here there are rows enough, but deleting the whole selection would leave none.
    QTest::newRow("every row selected") << 3 << QList<int>{0, 1, 2} << "Must have one grid";
    QTest::newRow("nothing selected") << 3 << QList<int>{} << "Please select grid to Delete";
}

void TestWindow1Form::deleteRefusals()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, selected);
    QFETCH(QString, message);
    resetDocument(rows);
    w->GridsList->clearSelection();
    for (int r : selected)
        w->GridsList->selectionModel()->select(w->document()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QStringList shown;
    Services::setMessageHandler([&shown](const MessageRequest &r, QWidget *) {
        shown << r.message;
        return MessageAnswer::Action;
    });
    w->DeleteList();
    // Put back before the comparisons: a failed one returns from the function at once, and the
    // handler above refers to a local list.
    Services::setMessageHandler([](const MessageRequest &, QWidget *) { return MessageAnswer::Action; });
    QCOMPARE(shown, QStringList{message});
    // A refusal must leave the rows as they were, with none of the selected ones removed.
    QCOMPARE(w->document()->count(), rows);
}

// Creates a plain QApplication, which is enough here as these tests do not use App().
QTEST_MAIN(TestWindow1Form)
#include "tst_window1form.moc"
