/*
 * Builds the editor window and keeps its controls and the grid document in step. The constructor
 * makes the document and the edge locks first, since the controls need both, then builds the form,
 * links signals to handlers and starts the timers. A change in a canvas control goes through
 * storeCanvasControls() into the document, and a document change comes back through
 * showCanvasSettings(); m_showingCanvas keeps the one from setting off the other. The first show
 * event runs the opening work, later resizes remake the backdrop, and closing first ends a pending
 * edit and asks whether it may go on.
 */
#include "document/window1.h"

#include "canvas/editorcanvas.h"
#include "commands/mainmenubar.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/edgelocks.h"
#include "document/formcontrols.h"
#include "gridlist/gridlistview.h"
#include "liveoutput/window2.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

namespace tessaly {

namespace {

Window1 *&theWindow()
{
    static Window1 *w = nullptr;
    return w;
}

// The form's design: the content area and the panel, in points.
constexpr QSize FormSize(1010, 700);
constexpr QSize FormMaximum(3840, 2160);
// Has to equal the rectangle midControlsGroup is placed at in _CreateControls0(), because
// FormBuilder::place() takes this top-left corner off the positions of the panel's controls.
constexpr QRect PanelRect(20, 401, 970, 113);

constexpr Qt::Edges LB = Qt::LeftEdge | Qt::BottomEdge;
constexpr Qt::Edges RB = Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges LRB = Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges LT = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges LTR = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges TRB = Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges LTRB = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

QString lines(std::initializer_list<const char *> parts)
{
    QStringList out;
    for (const char *p : parts)
        out.append(QString::fromUtf8(p));
    return out.join(QLatin1Char('\n'));
}

void setFieldLook(QLineEdit *field, Qt::Alignment alignment)
{
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    field->setPalette(pal);
    field->setAlignment(alignment | Qt::AlignVCenter);
}


// Builds the form's controls: each at its design rectangle (window
// coordinates, also for the controls on the panel) with its edge locks.
class FormBuilder
{
public:
    FormBuilder(QWidget *form, EdgeLocks *locks)
        : m_form(form)
        , m_locks(locks)
    {
    }

    void place(QWidget *w, const char *name, int l, int t, int wd, int h, Qt::Edges edges) const
    {
        w->setObjectName(QString::fromLatin1(name));
        QRect r(l, t, wd, h);
        // A widget on the panel needs coordinates relative to the panel. OutH, designed at (77,
        // 440) in the window, ends up at (77 - 20, 440 - 401) = (57, 39). A parent other than the
        // form is taken to be the panel, so this suits only direct children of those two.
        if (w->parentWidget() != m_form)
            r.translate(-PanelRect.topLeft());
        m_locks->add(w, r, edges);
    }

    LabelClass *label(QWidget *parent, const QString &text, const char *name, int l, int t, int wd, int h,
                      Qt::Edges edges) const
    {
        auto *lab = new LabelClass(text, parent);
        place(lab, name, l, t, wd, h, edges);
        return lab;
    }

    QCheckBox *check(QWidget *parent, const char *name, int l, int t, int wd, int h, Qt::Edges edges,
                     const QString &tip, bool checked) const
    {
        auto *box = new QCheckBox(parent);
        place(box, name, l, t, wd, h, edges);
        box->setToolTip(tip);
        // Set before connectCanvasControls() runs, so the initial state reaches no handler.
        box->setChecked(checked);
        return box;
    }

    medButton *button(QWidget *parent, const QString &caption, const char *name, int l, int t, int wd, int h,
                      Qt::Edges edges) const
    {
        auto *b = new medButton(parent);
        b->setText(caption);
        place(b, name, l, t, wd, h, edges);
        return b;
    }

private:
    QWidget *m_form;
    EdgeLocks *m_locks;
};

} // namespace

Window1 *Window1::instance()
{
    // The pointer is set only when the constructor has returned. Until then exists() is false, and
    // a call of instance() from construction code would start building another window.
    if (!theWindow())
        theWindow() = new Window1();
    return theWindow();
}

bool Window1::exists()
{
    return theWindow() != nullptr;
}

Window1::Window1()
{
    // Both come before CreateControls(): the list takes the document as its model,
    // showCanvasSettings() reads it, and each placed control is registered with the locks.
    m_document = new GridDocument(this);
    m_locks = new EdgeLocks(this);
    CreateControls();

    // No index the window keeps may point past the list.
    connect(m_document, &QAbstractItemModel::rowsRemoved, this, &Window1::clampIndexes);
    connect(m_document, &QAbstractItemModel::modelReset, this, &Window1::clampIndexes);
    // A reset (a load) takes the selected rows away. The selection model
    // would forget them without a word; dropping them first runs the list's
    // selection handling, as removing the rows one by one would.
    connect(m_document, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (GridsList->selectionModel() && GridsList->selectionModel()->hasSelection())
            GridsList->clearSelection();
    });
    connect(m_document, &GridDocument::canvasChanged, this, &Window1::showCanvasSettings);
    // Waits for the locks rather than the resize event, since Canvas1 has its new size only after
    // they are applied. Layout of the panel is left out, and so is layout before the first show,
    // for which Event_Opening() does the same work.
    connect(m_locks, &EdgeLocks::applied, this, [this](QWidget *parent) {
        if (parent == m_form && m_opened)
            Event_Resized();
    });

    // The controls' own opening handlers run before the window's.
    midControlsGroup_Opening();
    GridsList_Opening();
    setUpGridListEditor();
    // The timers start last and report through the event loop, so neither handler runs inside this
    // constructor.
    updateTime->start();
    optionTimer1->start();
}

Window1::~Window1()
{
    // Clears the shared pointer so that exists() turns false and a later instance() builds a new
    // window instead of returning a deleted one.
    if (theWindow() == this)
        theWindow() = nullptr;
}

// ---- Form ----

void Window1::CreateControls()
{
    // Window settings.
    setWindowTitle(QStringLiteral("Editor"));
    m_menuBar = new MainMenuBar(this);
    setMenuBar(m_menuBar);
    m_form = new QWidget(this);
    m_form->setObjectName(QStringLiteral("form"));
    m_form->setMinimumSize(FormSize);
    m_form->setMaximumSize(FormMaximum);
    setCentralWidget(m_form);
    m_locks->setDesignSize(m_form, FormSize);
    // The design sizes count the content area only, so the menu bar's height is added to each
    // window limit. With a bar 22 high, the window would be at least 1010 by 722.
    const int menuHeight = m_menuBar->sizeHint().height();
    setMinimumSize(FormSize.width(), FormSize.height() + menuHeight);
    setMaximumSize(FormMaximum.width(), FormMaximum.height() + menuHeight);
    resize(FormSize.width(), FormSize.height() + menuHeight);

    // The order matters: the first step makes the panel that the second puts controls on, and the
    // third connects controls of both. Only then are the canvas controls connected and the design
    // defaults replaced by the document's values.
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    connectCanvasControls();
    showCanvasSettings();
}

void Window1::_CreateControls0()
{
    FormBuilder f(m_form, m_locks);

    midControlsGroup = new RoundedRect(m_form);
    f.place(midControlsGroup, "midControlsGroup", 20, 401, 970, 113, LRB);
    midControlsGroup->setFillColor(QColor(0x7B, 0x7B, 0x80));
    midControlsGroup->setBorderColor(Qt::black);
    midControlsGroup->setBorderThickness(0);
    midControlsGroup->setCornerSize(16);
    m_locks->setDesignSize(midControlsGroup, PanelRect.size());
    QWidget *panel = midControlsGroup;

    OutH = new QLineEdit(QStringLiteral("1920"), panel);
    f.place(OutH, "OutH", 77, 440, 46, 22, LB);
    setFieldLook(OutH, Qt::AlignHCenter);
    Label10 = f.label(panel, QStringLiteral("Canvas"), "Label10", 27, 440, 47, 22, LB);
    AddGrid = f.button(panel, QStringLiteral("Add Grid..."), "AddGrid", 25, 478, 76, 27, LB);
    AddGrid->setToolTip(QStringLiteral("If selected; copy grid, otherwise copy last grid"));
    DeleteGrid = f.button(panel, QStringLiteral("Delete Grid"), "DeleteGrid", 106, 478, 88, 27, LB);
    DeleteGrid->setToolTip(QStringLiteral("Remove slected grid"));
    totYlabel1 = f.label(panel, QStringLiteral("H"), "totYlabel1", 124, 440, 12, 22, LB);
    OutV = new QLineEdit(QStringLiteral("1080"), panel);
    f.place(OutV, "OutV", 135, 440, 46, 22, LB);
    setFieldLook(OutV, Qt::AlignHCenter);
    totYlabel2 = f.label(panel, QStringLiteral("V"), "totYlabel2", 184, 440, 14, 22, LB);
    stats = f.check(panel, "stats", 206, 430, 22, 42, LB, QStringLiteral("Display raster box on canvas"), true);
    // Starts hidden but still counts: storeCanvasControls() reads its state as the document's
    // raster setting, as it does with the other hidden setting controls.
    stats->hide();
    zoom = f.label(panel, QStringLiteral("54%"), "zoom", 906, 440, 39, 22, RB);
    zoom->setAlignment(Qt::AlignCenter);
    OnetoOnebtn = f.button(panel, QStringLiteral("1:1"), "OnetoOnebtn", 946, 440, 39, 22, RB);
    FitVbutton = f.button(panel, QStringLiteral("Fit V"), "FitVbutton", 946, 416, 39, 22, RB);
    FitHbutton = f.button(panel, QStringLiteral("Fit H"), "FitHbutton", 905, 416, 39, 22, RB);
    Scale = new UpDownArrows(panel);
    f.place(Scale, "Scale", 890, 440, 14, 22, RB);
    Scale->setToolTip(QStringLiteral("Zoom in and out"));
    GridCanvas_select = new SegmentedControl(panel);
    f.place(GridCanvas_select, "GridCanvas_select", 768, 440, 113, 22, RB);
    GridCanvas_select->addSegment(QStringLiteral("Grid"), 56);
    GridCanvas_select->addSegment(QStringLiteral("Canvas"), 56);
    GridCanvas_select->setSelectedIndex(0);
    TextPos = new QComboBox(panel);
    f.place(TextPos, "TextPos", 638, 440, 118, 22, LB);
    // The item's index is the value stored as CanvasSettings::TP, 0 to 5 for a place and 6 for
    // None, so reordering the items would change what a document's stored number means. The same
    // holds for col_alpha and tileIdStyle.
    TextPos->addItems({QStringLiteral("Top Left"), QStringLiteral("Top Centre"), QStringLiteral("Top Right"),
                       QStringLiteral("Bottom Left"), QStringLiteral("Bottom Centre"),
                       QStringLiteral("Bottom Right"), QStringLiteral("None")});
    TextPos->setCurrentIndex(0);
    TextPos->setToolTip(QStringLiteral("Canvas stats position"));
    TextPos->hide();
    col_alpha = new QComboBox(panel);
    f.place(col_alpha, "col_alpha", 661, 484, 145, 20, LB);
    col_alpha->addItems({QStringLiteral("Numbers (row,col)"), QStringLiteral("Numbers (col,row)"),
                         QStringLiteral("Column Letters"), QStringLiteral("Row Letters"),
                         QStringLiteral("Sequential")});
    col_alpha->setCurrentIndex(0);
    col_alpha->setToolTip(QStringLiteral("Display tile IDs as numbers, or letters and numbers"));
    CanvasText = new QLineEdit(panel);
    f.place(CanvasText, "CanvasText", 443, 440, 193, 22, LB);
    setFieldLook(CanvasText, Qt::AlignLeft);
    CanvasText->setPlaceholderText(QStringLiteral("Canvas Name..."));
    CanvasText->setToolTip(QStringLiteral("Displays Canvas Name and Resolution"));
    Label21 = f.label(panel, QStringLiteral("Drop\nShadow"), "Label21", 414, 474, 52, 37, LB);
    dropShadow = f.check(panel, "dropShadow", 392, 482, 18, 20, LB, QStringLiteral("Add drop shadow to text"), true);
    T_CanvasText = f.label(panel, QStringLiteral("Transparent\nBackground"), "T_CanvasText", 365, 427, 76, 37, LB);
    T_CanvasText->hide();
    Label20 = f.label(panel, QStringLiteral("Text\nColour"), "Label20", 338, 474, 42, 37, LB);
    T_Canvas = f.check(panel, "T_Canvas", 342, 430, 22, 42, LB, QStringLiteral("Removes black background from canvas"),
                     false);
    T_Canvas->hide();
    ColorPicker = new ColourSwatch(panel);
    f.place(ColorPicker, "ColorPicker", 308, 479, 26, 26, LB);
    // The fill is more than decoration: storeCanvasControls() takes the canvas text colour from
    // it. This start value equals the default in CanvasSettings.
    ColorPicker->setFillColor(QColor(0xDC, 0xB4, 0x22));
    ColorPicker->setBorderColor(Qt::black);
    ColorPicker->setBorderThickness(0);
    ColorPicker->setCornerSize(2);
    originText = f.label(panel, QStringLiteral("Offset\nCursor"), "originText", 296, 427, 42, 37, LB);
    originText->hide();
    originCursor = f.check(panel, "originCursor", 273, 430, 22, 42, LB,
                         QStringLiteral("Display Top Left start point cursor and co-ordinates"), true);
    originCursor->hide();
    Label19 = f.label(panel, QStringLiteral("Large\nGrid Names"), "Label19", 225, 474, 72, 37, LB);
    statsText = f.label(panel, QStringLiteral("Raster\nBox"), "statsText", 230, 427, 42, 37, LB);
    statsText->hide();
}

void Window1::_CreateControls1()
{
    FormBuilder f(m_form, m_locks);
    QWidget *panel = midControlsGroup;

    alt_text = f.check(panel, "alt_text", 202, 482, 18, 20, LB,
                     QStringLiteral("Displays large grid name in centre of each grid"), true);
    Rectangle3 = new RoundedRect(panel);
    f.place(Rectangle3, "Rectangle3", 759, 430, 1, 34, RB);
    Rectangle4 = new RoundedRect(panel);
    f.place(Rectangle4, "Rectangle4", 20, 471, 970, 1, LRB);
    for (RoundedRect *line : {Rectangle3, Rectangle4}) {
        line->setBorderColor(Qt::black);
        line->setFillColor(Qt::white);
        line->setBorderThickness(1);
        line->setCornerSize(16);
    }
    Resizer2 = new ResizerGrip(panel);
    // Starts one pixel above the panel: 400 - 401 gives y = -1 in panel coordinates. Qt clips a
    // child to its parent, so that top row of pixels is not seen.
    f.place(Resizer2, "Resizer2", 20, 400, 970, 16, LTR);
    gridColourPopUp = new QComboBox(panel);
    f.place(gridColourPopUp, "gridColourPopUp", 572, 484, 84, 20, LB);
    // The index goes into gridColour, so the order has to match the values listed there: 0
    // Primary+Secondary, 1 White, 2 Primary.
    gridColourPopUp->addItems(
        {QStringLiteral("Primary+Secondary"), QStringLiteral("White"), QStringLiteral("Primary")});
    gridColourPopUp->setCurrentIndex(0);
    gridColourPopUp->setToolTip(QStringLiteral("Define Tile Edge Colours"));
    gNlabel = f.label(panel, QStringLiteral("Grid Numbers"), "gNlabel", 500, 474, 60, 37, LB);
    gNlabel->setWordWrap(true);
    gNlabel->hide();
    gridNumbers = f.check(panel, "gridNumbers", 478, 482, 18, 20, LT, QString(), false);
    gridNumbers->hide();

    VerticalScrollBar = new QScrollBar(Qt::Vertical, m_form);
    f.place(VerticalScrollBar, "VerticalScrollBar", 980, 0, 15, 385, TRB);
    HorizontalScrollBar = new QScrollBar(Qt::Horizontal, m_form);
    f.place(HorizontalScrollBar, "HorizontalScrollBar", 20, 386, 960, 15, LRB);
    for (QScrollBar *bar : {VerticalScrollBar, HorizontalScrollBar}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setSingleStep(1);
        bar->setPageStep(20);
        bar->setTracking(true);
    }

    Hscroll = f.check(m_form, "Hscroll", 438, 653, 20, 20, RB, QStringLiteral("Horizontal scrolling line"), true);
    Vscroll = f.check(m_form, "Vscroll", 510, 653, 20, 20, RB, QStringLiteral("Vertical scrolling line"), true);
    SpeedSlide = new QSlider(Qt::Horizontal, m_form);
    f.place(SpeedSlide, "SpeedSlide", 696, 653, 82, 23, RB);
    SpeedSlide->setRange(1, 5);
    SpeedSlide->setToolTip(QStringLiteral("Adjust speed of cursor"));
    Label13 = f.label(m_form, QStringLiteral("Speed"), "Label13", 648, 653, 41, 20, RB);
    SizeSlide = new QSlider(Qt::Horizontal, m_form);
    f.place(SizeSlide, "SizeSlide", 814, 653, 82, 23, RB);
    SizeSlide->setRange(1, 10);
    SizeSlide->setToolTip(QStringLiteral("Adjust size of cursor"));
    for (QSlider *s : {SpeedSlide, SizeSlide}) {
        s->setValue(1);
        s->setSingleStep(1);
        // Larger than either slider's range, so a page step goes straight to an end: from 1 the
        // speed would reach 21 and is held at 5.
        s->setPageStep(20);
        s->setTracking(true);
        s->setTickPosition(QSlider::NoTicks);
    }
    Label15 = f.label(m_form, QStringLiteral("Size"), "Label15", 783, 653, 28, 20, RB);
    CursorColour = f.check(m_form, "CursorColour", 582, 653, 20, 20, RB, QStringLiteral("Toggle live cursor colour"),
                         true);

    auto *list = new GridListView(this, m_form);
    GridsList = list;
    f.place(GridsList, "GridsList", 20, 514, 970, 132, LRB);
    // Setting the model creates the list's selection model and its header sections. The column
    // widths below and the selectionModel() connection in _CreateControls2() rely on that; a later
    // setModel() would bring a new selection model without the connection.
    GridsList->setModel(m_document);
    GridsList->setToolTip(lines({"x#t for tile offset", "x#g for grid offset",
                                 "<alt> + mouse wheel scroll offset values <shift + alt> 10x",
                                 "\\n grid name new line", "> ignore grid name",
                                 "<r,g,b,c,m,y> live mode flash ovveride colour background"}));
    GridsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridsList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridsList->setDragEnabled(true);
    GridsList->setAcceptDrops(true);
    // Dragging moves rows within this list only. With overwrite mode off, a drop inserts rows
    // instead of replacing the cells under it.
    GridsList->setDragDropMode(QAbstractItemView::InternalMove);
    GridsList->setDefaultDropAction(Qt::MoveAction);
    GridsList->setDragDropOverwriteMode(false);
    GridsList->setDropIndicatorShown(false);
    GridsList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    GridsList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridsList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // A row's position carries meaning: Tile::grid and the window's row and prevListIndex are row
    // indexes, so a click on a header must not reorder the list.
    GridsList->setSortingEnabled(false);
    GridsList->setFocusPolicy(Qt::ClickFocus);
    GridsList->verticalHeader()->hide();
    GridsList->setWordWrap(false);
    {
        QHeaderView *header = GridsList->horizontalHeader();
        header->setSortIndicatorShown(false);
        header->setHighlightSections(false);
        header->setMinimumSectionSize(20);
        // One width per GridColumn, in enum order; -1 marks the Name column, which takes what is
        // left. The fixed widths add up to 869, leaving about 100 of the list's 970 for the name
        // at the design size. The horizontal scroll bar is off, so wider columns could push the
        // last ones out of reach.
        static const int widths[GridColumnCount] = {42, 42, 42, 42, 52, 52, -1, 110, 40, 45,
                                                    40, 42, 45, 50, 40, 40, 40, 40, 65};
        for (int c = 0; c < GridColumnCount; ++c) {
            if (widths[c] < 0) {
                header->setSectionResizeMode(c, QHeaderView::Stretch);
            } else {
                header->setSectionResizeMode(c, QHeaderView::Interactive);
                header->resizeSection(c, widths[c]);
            }
        }
    }

    SaveAsCanvas = f.button(m_form, QStringLiteral("Save Canvas As.."), "SaveAsCanvas", 156, 653, 126, 27, LB);
    SaveAsCanvas->setToolTip(
        lines({"Save just the grid within the canvas if selected", "otherwise save all grids within the canvas."}));
    deselectLabel = new QLabel(QStringLiteral("De-select for all grids"), m_form);
    f.place(deselectLabel, "deselectLabel", 90, 679, 135, 20, LB);
    {
        QPalette pal = deselectLabel->palette();
        pal.setColor(QPalette::WindowText, QColor(0xFF, 0, 0));
        deselectLabel->setPalette(pal);
    }
    deselectLabel->hide();
    Grid_Solo = f.check(m_form, "Grid_Solo", 292, 653, 20, 20, LB, QStringLiteral("Mutes all other grids in canvas"),
                      false);
    Grid_Solo->hide();
    MaskMode = f.check(m_form, "MaskMode", 373, 653, 20, 20, LB,
                     QStringLiteral("Turns all grids transparent on black background"), false);
    MaskMode->hide();
    updateTime = new QTimer(this);
    updateTime->setObjectName(QStringLiteral("updateTime"));
    // Starting the timer again while it runs begins the 500 ms anew, so a burst of starts ends in
    // one timeout.
    updateTime->setInterval(500);
    updateTime->setSingleShot(true);
    LabelClass01 = f.label(m_form, QStringLiteral("Grid Solo"), "LabelClass01", 309, 653, 62, 20, LB);
    LabelClass01->hide();
    LabelClass02 = f.label(m_form, QStringLiteral("Mask"), "LabelClass02", 392, 653, 41, 20, LB);
    LabelClass02->hide();
    LabelClass03 = f.label(m_form, QStringLiteral("H scroll"), "LabelClass03", 457, 653, 49, 20, RB);
    LabelClass04 = f.label(m_form, QStringLiteral("V scroll"), "LabelClass04", 529, 653, 53, 20, RB);
    LabelClass05 = f.label(m_form, QStringLiteral("Colour"), "LabelClass05", 601, 653, 53, 20, RB);
    LiveBtn = f.button(m_form, QStringLiteral("Live Output"), "LiveBtn", 906, 653, 84, 27, RB);
    Canvas1 = new EditorCanvas(this, m_form);
    // Fills the space up to the scroll bars: 20 + 960 = 980 is the vertical bar's left edge, and 1
    // + 385 = 386 is the horizontal bar's top.
    f.place(Canvas1, "Canvas1", 20, 1, 960, 385, LTRB);
    Canvas1->setFocusPolicy(Qt::ClickFocus); // the arrow keys scroll it
    Canvas1->setToolTip(lines({"Click and drag, or trackpad to pan", "Alt mouse wheel to zoom",
                               "Alt click to remove a tile", "CTRL click to replace tile"}));
    SaveAsGrid = f.button(m_form, QStringLiteral("Save All Grids As..."), "SaveAsGrid", 25, 653, 126, 27, LB);
    SaveAsGrid->setToolTip(lines({"Save just the grid if selected", "otherwise save all grids."}));

    // The live-output controls show only while the live output is open.
    for (QWidget *w : std::initializer_list<QWidget *>{Hscroll, Vscroll, SpeedSlide, SizeSlide, Label13, Label15,
                                                      CursorColour, LabelClass03, LabelClass04, LabelClass05})
        w->hide();

    // The splitter lies at the panel's top edge; keep it above the panel's
    // other controls and the editor canvas below the panel's neighbours.
    Resizer2->raise();
    Canvas1->lower();
}

void Window1::_CreateControls2()
{
    optionTimer1 = new optionTimer(this);
    optionTimer1->setObjectName(QStringLiteral("optionTimer1"));
    optionTimer1->setInterval(200);
    optionTimer1->setSingleShot(false);

    // A button's command sees an edit typed and not entered ended first:
    // connected before the buttons' handlers, so it runs before them.
    for (medButton *button : m_form->findChildren<medButton *>())
        connect(button, &medButton::Action, this, &Window1::endPendingEdit);
    // Events of the controls to their handlers.
    connect(AddGrid, &medButton::Action, this, &Window1::AddGrid_Action);
    connect(DeleteGrid, &medButton::Action, this, &Window1::DeleteGrid_Action);
    connect(OnetoOnebtn, &medButton::Action, this, &Window1::OnetoOnebtn_Action);
    connect(FitVbutton, &medButton::Action, this, &Window1::FitVbutton_Action);
    connect(FitHbutton, &medButton::Action, this, &Window1::FitHbutton_Action);
    connect(Scale, &UpDownArrows::UpPressed, this, &Window1::Scale_UpPressed);
    connect(Scale, &UpDownArrows::DownPressed, this, &Window1::Scale_DownPressed);
    connect(GridCanvas_select, &SegmentedControl::Action, this, &Window1::GridCanvas_select_Action);
    connect(ColorPicker, &ColourSwatch::MouseDown, this, &Window1::ColorPicker_MouseDown);
    connect(ColorPicker, &ColourSwatch::MouseUp, this, &Window1::ColorPicker_MouseUp);
    connect(Resizer2, &ResizerGrip::MouseDown, this, &Window1::Resizer2_MouseDown);
    connect(Resizer2, &ResizerGrip::MouseDrag, this, &Window1::Resizer2_MouseDrag);
    connect(Resizer2, &ResizerGrip::MouseEnter, this, &Window1::Resizer2_MouseEnter);
    // The bars and sliders got their start values before these connections, so building the form
    // runs none of their handlers.
    connect(VerticalScrollBar, &QScrollBar::valueChanged, this, &Window1::VerticalScrollBar_ValueChanged);
    connect(HorizontalScrollBar, &QScrollBar::valueChanged, this, &Window1::HorizontalScrollBar_ValueChanged);
    connect(SpeedSlide, &QSlider::valueChanged, this, &Window1::SpeedSlide_ValueChanged);
    connect(SizeSlide, &QSlider::valueChanged, this, &Window1::SizeSlide_ValueChanged);
    connect(GridsList, &QTableView::pressed, this,
            [this](const QModelIndex &i) { GridsList_CellPressed(i.row(), i.column()); });
    connect(GridsList, &QTableView::doubleClicked, this, &Window1::GridsList_DoublePressed);
    connect(GridsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Window1::GridsList_SelectionChanged);
    connect(SaveAsCanvas, &medButton::Action, this, &Window1::SaveAsCanvas_Action);
    connect(SaveAsGrid, &medButton::Action, this, &Window1::SaveAsGrid_Action);
    connect(LiveBtn, &medButton::Action, this, &Window1::LiveBtn_Action);
    connect(updateTime, &QTimer::timeout, this, &Window1::updateTime_Action);
    connect(optionTimer1, &optionTimer::KeyDown, this, &Window1::optionTimer1_KeyDown);
    connect(optionTimer1, &optionTimer::KeyUp, this, &Window1::optionTimer1_KeyUp);
}

// The canvas-setting controls edit the document; each user change is stored
// in the document first, then its handler runs.
void Window1::connectCanvasControls()
{
    // Wraps a handler so that the control states are in the document before it runs; otherwise a
    // handler reading the document would see the old value. The returned lambda takes no argument,
    // so the bool that toggled() sends is dropped.
    auto stored = [this](auto handler) {
        return [this, handler] {
            storeCanvasControls();
            (this->*handler)();
        };
    };
    // editingFinished comes on Enter or when the field loses focus, not on each typed character,
    // and Enter sends it even if the text is unchanged. These three handlers are connected without
    // the stored() wrapper.
    connect(OutH, &QLineEdit::editingFinished, this, &Window1::OutH_KeyDown);
    connect(OutV, &QLineEdit::editingFinished, this, &Window1::OutV_KeyDown);
    connect(CanvasText, &QLineEdit::editingFinished, this, &Window1::CanvasText_KeyDown);
    connect(stats, &QCheckBox::toggled, this, stored(&Window1::stats_ValueChanged));
    connect(dropShadow, &QCheckBox::toggled, this, stored(&Window1::dropShadow_ValueChanged));
    connect(T_Canvas, &QCheckBox::toggled, this, stored(&Window1::T_Canvas_ValueChanged));
    connect(originCursor, &QCheckBox::toggled, this, stored(&Window1::originCursor_ValueChanged));
    connect(alt_text, &QCheckBox::toggled, this, stored(&Window1::alt_text_ValueChanged));
    connect(gridNumbers, &QCheckBox::toggled, this, stored(&Window1::gridNumbers_ValueChanged));
    connect(Grid_Solo, &QCheckBox::toggled, this, stored(&Window1::Grid_Solo_ValueChanged));
    connect(MaskMode, &QCheckBox::toggled, this, stored(&Window1::MaskMode_ValueChanged));
    // activated comes only when the user picks an item, not from setCurrentIndex(). The check
    // boxes' toggled comes from setChecked() as well, which is why showCanvasSettings() has to
    // block signals.
    connect(TextPos, &QComboBox::activated, this, [this](int i) {
        storeCanvasControls();
        TextPos_SelectionChanged(i);
    });
    connect(col_alpha, &QComboBox::activated, this, [this](int i) {
        storeCanvasControls();
        col_alpha_SelectionChanged(i);
    });
    connect(gridColourPopUp, &QComboBox::activated, this, [this](int i) {
        storeCanvasControls();
        gridColourPopUp_SelectionChanged(i);
    });
}

void Window1::storeCanvasControls()
{
    // The flag is up while the controls are being filled. Storing at that moment would write a mix
    // of old and new control states back into the document.
    if (m_showingCanvas)
        return;
    // Starts from the document's current settings, so that fields without a control here, such as
    // gradStartCol, keep their values.
    CanvasSettings c = m_document->canvas();
    c.outH = OutH->text();
    c.outV = OutV->text();
    c.canvasName = CanvasText->text();
    c.textColour = ColorPicker->fillColor();
    c.gridColour = gridColourPopUp->currentIndex();
    c.tileIdStyle = col_alpha->currentIndex();
    c.TP = TextPos->currentIndex();
    c.raster = stats->isChecked();
    c.originCursor = originCursor->isChecked();
    c.transparentCanvas = T_Canvas->isChecked();
    c.largeText = alt_text->isChecked();
    c.dropShadow = dropShadow->isChecked();
    c.gridNumbers = gridNumbers->isChecked();
    c.gridSolo = Grid_Solo->isChecked();
    c.maskMode = MaskMode->isChecked();
    // setCanvas() can lead back to showCanvasSettings() through canvasChanged. With the flag up,
    // that call returns without touching the controls.
    m_showingCanvas = true;
    m_document->setCanvas(c);
    m_showingCanvas = false;
}

void Window1::showCanvasSettings()
{
    if (m_showingCanvas)
        return;
    m_showingCanvas = true;
    const CanvasSettings &c = m_document->canvas();
    // The blockers hold until the function returns. Without them setChecked() would emit toggled
    // and run the box's handler as if the user had clicked it.
    const QSignalBlocker b1(OutH), b2(OutV), b3(CanvasText), b4(gridColourPopUp), b5(col_alpha), b6(TextPos),
        b7(stats), b8(originCursor), b9(T_Canvas), b10(alt_text), b11(dropShadow), b12(gridNumbers),
        b13(Grid_Solo), b14(MaskMode);
    // setText() moves the text cursor and clears the field's undo history, so it is called only
    // for a text that differs.
    if (OutH->text() != c.outH)
        OutH->setText(c.outH);
    if (OutV->text() != c.outV)
        OutV->setText(c.outV);
    if (CanvasText->text() != c.canvasName)
        CanvasText->setText(c.canvasName);
    ColorPicker->setFillColor(c.textColour);
    // An index beyond the items would leave the box with no item chosen. With three items a stored
    // 5 shows as 2; the document keeps its 5 until the next storeCanvasControls() writes the 2.
    gridColourPopUp->setCurrentIndex(std::clamp(c.gridColour, 0, gridColourPopUp->count() - 1));
    col_alpha->setCurrentIndex(std::clamp(c.tileIdStyle, 0, col_alpha->count() - 1));
    TextPos->setCurrentIndex(std::clamp(c.TP, 0, TextPos->count() - 1));
    stats->setChecked(c.raster);
    originCursor->setChecked(c.originCursor);
    T_Canvas->setChecked(c.transparentCanvas);
    alt_text->setChecked(c.largeText);
    dropShadow->setChecked(c.dropShadow);
    gridNumbers->setChecked(c.gridNumbers);
    Grid_Solo->setChecked(c.gridSolo);
    MaskMode->setChecked(c.maskMode);
    m_showingCanvas = false;
}

// ---- Indexes ----

QList<int> Window1::selectedRows() const
{
    QList<int> rows;
    // A call made before the list has its model reads as no selection.
    if (!GridsList || !GridsList->selectionModel())
        return rows;
    for (const QModelIndex &i : GridsList->selectionModel()->selectedRows())
        rows.append(i.row());
    // Qt gives the rows in the order of its selection ranges, not from top to bottom. Picking row
    // 4 and then row 1 has to give 1, 4, because selectedRow() takes the first entry as the
    // topmost row and returns -1 for an empty list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int Window1::selectedRow() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void Window1::clampIndexes()
{
    // With no grids count() - 1 is -1, and std::clamp is undefined when the upper bound lies below
    // the lower, so last stays at 0. row and PicIndex are then 0 although no such row exists. With
    // three grids, a row of 5 becomes 2.
    const int last = std::max(0, m_document->count() - 1);
    row = std::clamp(row, 0, last);
    PicIndex = std::clamp(PicIndex, 0, last);
    // prevListIndex holds a selection; -1 means none.
    prevListIndex = std::clamp(prevListIndex, -1, m_document->count() - 1);
    column = std::clamp(column, 0, GridColumnCount - 1);
}

// ---- Menu items ----

namespace {
// Searches depth first and returns the first match, or null. A menu can be found by the name of
// its action or of the QMenu itself; either way the result is the action that opens it. Two items
// with the same object name would hide the later one.
QAction *findAction(const QList<QAction *> &actions, const QString &name)
{
    for (QAction *a : actions) {
        if (a->objectName() == name)
            return a;
        if (QMenu *m = a->menu()) {
            if (m->objectName() == name)
                return a;
            if (QAction *found = findAction(m->actions(), name))
                return found;
        }
    }
    return nullptr;
}
} // namespace

QAction *Window1::menuItem(const QString &name) const
{
    if (!m_menuBar)
        return nullptr;
    return findAction(m_menuBar->actions(), name);
}

// ---- Window events ----

void Window1::Event_Opening()
{
    maxsize = OpenedMaxSize;
    createBuffer();
    bgGrid(Canvas1->width(), Canvas1->height());
    if (!Services::isDarkMode()) {
        QPalette pal = m_form->palette();
        pal.setColor(QPalette::Window, QColor(0x51, 0x53, 0x52));
        m_form->setPalette(pal);
        // A plain child widget paints no background of its own by default, so the new Window
        // colour would not show without this.
        m_form->setAutoFillBackground(true);
        midControlsGroup->setFillColor(QColor(0x51, 0x53, 0x52));
        for (RoundedRect *line : {Rectangle3, Rectangle4}) {
            line->setFillColor(Qt::white);
            line->setBorderColor(Qt::white);
        }
    }
    if (const QList<QScreen *> screens = QGuiApplication::screens(); !screens.isEmpty())
        move(screens.first()->geometry().left(), y());
    rebuild = true;
    // Points at the shared static table, which the window does not own and must not delete.
    palette = &PaletteTable::standard();
}

void Window1::Event_Resized()
{
    createBuffer();
    bgGrid(Canvas1->width(), Canvas1->height());
}

void Window1::Event_Activated()
{
    if (QAction *close = FileClose())
        close->setVisible(false);
}

namespace {
QString overrideFor(const QString &key)
{
    // Only the first character counts, and only in lower case: "R" gives Normal, as does the empty
    // text of a key such as Shift. The six colour names are entries of PaletteTable::standard();
    // Normal is not one and stands for no override.
    switch (key.isEmpty() ? 0 : key.at(0).unicode()) {
    case 'r':
        return QStringLiteral("Red");
    case 'g':
        return QStringLiteral("Green");
    case 'b':
        return QStringLiteral("Blue");
    case 'c':
        return QStringLiteral("Cyan");
    case 'm':
        return QStringLiteral("Magenta");
    case 'y':
        return QStringLiteral("Yellow");
    default:
        return QStringLiteral("Normal");
    }
}
} // namespace

bool Window1::Event_KeyDown(const QString &key)
{
    bgOveride = overrideFor(key);
    // previous holds the override of the last key event. Holding r sends repeated presses, but
    // only the first differs from previous and redraws. A key without a colour gives Normal and so
    // ends a running override.
    if (bgOveride != previous) {
        UpdateScreen(true);
        qDebug().noquote() << bgOveride;
    }
    previous = bgOveride;
    return true;
}

void Window1::Event_KeyUp(const QString &key)
{
    // Releasing a key without a colour leaves the override alone. Releasing a colour key ends it,
    // whichever key set it: with r and then g held, letting go of r turns Green into Normal.
    if (overrideFor(key) != QLatin1String("Normal"))
        bgOveride = QStringLiteral("Normal");
    if (bgOveride != previous) {
        UpdateScreen(true);
        qDebug().noquote() << bgOveride;
    }
    previous = bgOveride;
}

bool Window1::Event_CancelClosing()
{
    TessalyApp *app = App();
    // True means stay open, the reverse of checkChanges(), whose true lets the closing go on. With
    // no application object the window closes without asking.
    return app ? !app->checkChanges() : false;
}

void Window1::Event_Closing()
{
    if (QAction *close = FileClose())
        close->setVisible(false);
    // The live output closes first; its own closing stops its drawing.
    if (OutputIsOpen && Window2::exists())
        Window2::instance()->close();
    QCoreApplication::quit();
}

void Window1::closeEvent(QCloseEvent *event)
{
    // An edit still open has to be ended before the check for changes, or that check could miss
    // what was typed.
    endPendingEdit();
    if (Event_CancelClosing()) {
        // Ignoring a close event keeps the window open, so this has to be settled before
        // Event_Closing() closes the live output and quits.
        event->ignore();
        return;
    }
    Event_Closing();
    event->accept();
}

void Window1::keyPressEvent(QKeyEvent *event)
{
    if (Event_KeyDown(event->text()))
        event->accept();
    else
        QMainWindow::keyPressEvent(event);
}

void Window1::keyReleaseEvent(QKeyEvent *event)
{
    // A held key can make Qt send pairs of release and press. Letting those releases through would
    // switch r from Red to Normal and back at each repeat, with two redraws every time.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    Event_KeyUp(event->text());
    event->accept();
}

void Window1::resizeEvent(QResizeEvent *event)
{
    // The form's controls follow through their edge locks; the backdrop is
    // remade once they have (connected in the constructor).
    QMainWindow::resizeEvent(event);
}

void Window1::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The event comes on both gaining and losing activation; only the gain counts here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activated();
}

void Window1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Show events come again when the window is hidden and shown once more, so the flag keeps the
    // opening work to one run. It is set first, so a layout of the form during Event_Opening()
    // already counts as a resize.
    if (!m_opened) {
        m_opened = true;
        Event_Opening();
    }
}

} // namespace tessaly
