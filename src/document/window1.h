#pragma once
// The main editor window: holds the document (the grid list model, the
// blanked tiles and the canvas settings) and every piece of window-wide view
// state. The other windows and commands act on the document through it.
//
// Methods are implemented in the folder of the part of the program they
// belong to: the form and window events here, BuildGrid in render/, the
// composition, refresh path and view in canvas/, the grid list editing in
// gridlist/, files in files/, exports in exports/.

#include "document/griddocument.h"
#include "document/palette.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QScrollBar;
class QSlider;
class QTableView;
class QTimer;
class QPainter;

namespace tessaly {

class CanvasFieldKeys;
class EditorCanvas;
class LabelClass;
class medButton;
class optionTimer;
class SegmentedControl;
class UpDownArrows;
class ColourSwatch;
class ResizerGrip;
class RoundedRect;
class EdgeLocks;
class MainMenuBar;
struct RenderInputs;

class Window1 : public QMainWindow
{
    Q_OBJECT
public:
    // The one main window, created on first use.
    static Window1 *instance();
    static bool exists();
    ~Window1() override;

    GridDocument *document() const { return m_document; }

    // ---- State (window-wide; read and written by every part of the program) ----
    QString bgOveride = QStringLiteral("Normal");
    bool cellaction = false;
    int column = 0;
    bool GorC = false; // true: canvas view
    QImage icon;       // logo picture
    QString listState = QStringLiteral("normal");
    bool logoCenter = false;
    int maxsize = 32767;
    static constexpr int OpenedMaxSize = 16000; // maxsize once the window has opened
    int mHorizontalScrollBarLast = 0;
    int mVerticalScrollBarLast = 0;
    int mOldX = 0;
    int mOldY = 0;
    double mScale = 54.0;
    int mStartY = 0;
    int mXScroll = 0;
    int mYScroll = 0;
    QImage myBG;      // checkerboard backdrop of the editor canvas
    bool openApp = true;
    QImage OutCanvas; // the composed canvas
    bool OutputIsOpen = false;
    const PaletteTable *palette = nullptr;
    int PicIndex = 0;
    QString previous = QStringLiteral("Normal");
    int prevListIndex = 0;
    bool rebuild = false;
    int row = 0;
    int scaledWidth = 1;
    int scaledHeight = 1;
    int TextXPos = 0;
    int TextYPos = 0;
    bool win2Open = false;
    bool withGrids = false;
    std::array<int, 9> prevValues{};

    // The canvas text position; mirrors the document's canvas settings.
    int TP() const { return m_document->canvas().TP; }
    QColor gradStartCol() const { return m_document->canvas().gradStartCol; }
    const QList<Tile> &Blank() const { return m_document->Blank(); }

    // ---- Controls (created by the form) ----
    RoundedRect *midControlsGroup = nullptr;
    QLineEdit *OutH = nullptr;
    LabelClass *Label10 = nullptr;
    medButton *AddGrid = nullptr;
    medButton *DeleteGrid = nullptr;
    LabelClass *totYlabel1 = nullptr;
    QLineEdit *OutV = nullptr;
    LabelClass *totYlabel2 = nullptr;
    QCheckBox *stats = nullptr;
    LabelClass *zoom = nullptr;
    medButton *OnetoOnebtn = nullptr;
    medButton *FitVbutton = nullptr;
    medButton *FitHbutton = nullptr;
    UpDownArrows *Scale = nullptr;
    SegmentedControl *GridCanvas_select = nullptr;
    QComboBox *TextPos = nullptr;
    QComboBox *col_alpha = nullptr;
    QLineEdit *CanvasText = nullptr;
    LabelClass *Label21 = nullptr;
    QCheckBox *dropShadow = nullptr;
    LabelClass *T_CanvasText = nullptr;
    LabelClass *Label20 = nullptr;
    QCheckBox *T_Canvas = nullptr;
    ColourSwatch *ColorPicker = nullptr;
    LabelClass *originText = nullptr;
    QCheckBox *originCursor = nullptr;
    LabelClass *Label19 = nullptr;
    LabelClass *statsText = nullptr;
    QCheckBox *alt_text = nullptr;
    RoundedRect *Rectangle3 = nullptr;
    RoundedRect *Rectangle4 = nullptr;
    ResizerGrip *Resizer2 = nullptr;
    QComboBox *gridColourPopUp = nullptr;
    LabelClass *gNlabel = nullptr;
    QCheckBox *gridNumbers = nullptr;
    QScrollBar *VerticalScrollBar = nullptr;
    QScrollBar *HorizontalScrollBar = nullptr;
    QCheckBox *Hscroll = nullptr;
    QCheckBox *Vscroll = nullptr;
    QSlider *SpeedSlide = nullptr;
    LabelClass *Label13 = nullptr;
    QSlider *SizeSlide = nullptr;
    LabelClass *Label15 = nullptr;
    QCheckBox *CursorColour = nullptr;
    QTableView *GridsList = nullptr;
    medButton *SaveAsCanvas = nullptr;
    QLabel *deselectLabel = nullptr;
    QCheckBox *Grid_Solo = nullptr;
    QCheckBox *MaskMode = nullptr;
    QTimer *updateTime = nullptr;
    LabelClass *LabelClass01 = nullptr;
    LabelClass *LabelClass02 = nullptr;
    LabelClass *LabelClass03 = nullptr;
    LabelClass *LabelClass04 = nullptr;
    LabelClass *LabelClass05 = nullptr;
    medButton *LiveBtn = nullptr;
    EditorCanvas *Canvas1 = nullptr;
    medButton *SaveAsGrid = nullptr;
    optionTimer *optionTimer1 = nullptr;

    // The form: the window's content area, parent of the controls that are
    // not on the panel, and the edge locks that lay the controls out.
    QWidget *formWidget() const { return m_form; }
    EdgeLocks *edgeLocks() const { return m_locks; }

    // ---- Menu items of the window's menu bar ----
    // Any menu, submenu, item or separator of the window's menu bar by name.
    QAction *menuItem(const QString &name) const;
    QAction *FileClose() const { return menuItem(QStringLiteral("FileClose")); }
    QAction *ViewCanvas() const { return menuItem(QStringLiteral("ViewCanvas")); }
    QAction *ViewGrid() const { return menuItem(QStringLiteral("ViewGrid")); }
    QAction *saveGridCanvasMenu() const { return menuItem(QStringLiteral("saveGridCanvasMenu")); }

    // ---- Renderer (render/) ----
    // Renders row index's test pattern into the row's picture.
    void BuildGrid(int index);
    // Everything the render pass reads for row index (a valid row).
    RenderInputs renderInputs(int index) const;

    // ---- Composition and view (canvas/) ----
    void UpdateScreen(bool full);
    void OutCanvasUpdate(bool renderAll);
    void OutCursor();
    void OutMask();
    void canvasGridSelect(int view);
    void createBuffer();
    void bgGrid(int width, int height);
    void FitH();
    void FitV();
    void OnetoOne();
    void zoomIn();
    void zoomOut();
    void Canvas1_Paint(QPainter &g, const QRect &area);
    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_MouseDrag(int x, int y);
    void Canvas1_MouseUp(int x, int y, Qt::KeyboardModifiers modifiers);
    bool Canvas1_MouseWheel(int x, int y, int deltaX, int deltaY, bool altHeld);
    bool Canvas1_KeyDown(int key);
    void HorizontalScrollBar_ValueChanged();
    void VerticalScrollBar_ValueChanged();
    // The view state behind these methods (the composer with its kept
    // picture, the scrollbars' own numbers, what each grid picture was
    // rendered from), made on first use.
    class CanvasView *canvasView();
    class CanvasView *m_canvasView = nullptr;

    // ---- Grid list editing (gridlist/) ----
    void createGrid();
    void DeleteList();
    void hCenter();
    void vCenter();
    bool statsWarning();

    // ---- Files (files/) ----
    bool lastSaveOk = false; // set by SaveFileXml: true when the file was written
    bool lastLoadOk = false; // set by LoadFileXml and LoadFile: true when the file replaced the document
    void LoadFileXml(const QString &path = QString());
    void LoadFile(const QString &path = QString());
    void SaveFileXml(bool asDefault);
    void saveCanvas();
    void saveGrid();

    // ---- Exports (exports/) ----
    void AfterEffect(bool includeGrids);
    void ResolumeExport();
    void svgExport();

    // ---- Control handlers (gridlist/) ----
    // The text fields act when their edit ends (Return, Tab or leaving the field).
    void midControlsGroup_Opening();
    void OutH_KeyDown();
    void OutV_KeyDown();
    void CanvasText_KeyDown();
    void AddGrid_Action();
    void DeleteGrid_Action();
    void stats_ValueChanged();
    void OnetoOnebtn_Action();
    void FitVbutton_Action();
    void FitHbutton_Action();
    void Scale_DownPressed();
    void Scale_UpPressed();
    void GridCanvas_select_Action(int index);
    void TextPos_SelectionChanged(int index);
    void col_alpha_SelectionChanged(int index);
    void dropShadow_ValueChanged();
    void T_Canvas_ValueChanged();
    bool ColorPicker_MouseDown(int x, int y);
    void ColorPicker_MouseUp(int x, int y);
    void originCursor_ValueChanged();
    void alt_text_ValueChanged();
    bool Resizer2_MouseDown(int x, int y);
    void Resizer2_MouseDrag(int x, int y);
    void Resizer2_MouseEnter();
    void gridColourPopUp_SelectionChanged(int index);
    void gridNumbers_ValueChanged();
    void SpeedSlide_ValueChanged();
    void SizeSlide_ValueChanged();
    void GridsList_Opening();
    bool GridsList_CellPressed(int row, int column);
    void GridsList_SelectionChanged();
    void GridsList_DoublePressed();
    void GridsList_CellAction(int row, int column);
    bool GridsList_KeyDown(int key);
    void SaveAsCanvas_Action();
    void Grid_Solo_ValueChanged();
    void MaskMode_ValueChanged();
    void updateTime_Action();
    void LiveBtn_Action();
    void SaveAsGrid_Action();
    void optionTimer1_KeyDown();
    void optionTimer1_KeyUp();

    // ---- Grid list editor (gridlist/) ----
    // Tab (shift: Shift+Tab) or Return (shift: Shift held) in a cell editor:
    // moves the editor; false when the key is left to the list.
    bool GridsList_CellKeyDown(int row, int column, int key, bool shift);
    // Opens the in-place editor on a cell.
    void EditCellAt(int row, int column);
    // Presses on the Background and Type columns are the list editor's: true.
    bool GridsList_MouseDown(int x, int y);
    void GridsList_MouseUp(int x, int y);
    // The context menu at a point of the list's viewport.
    void GridsList_ContextMenu(int x, int y);
    bool GridsList_MouseWheel(int x, int y, int deltaX, int deltaY);
    void GridsList_MouseMove(int x, int y);
    bool VerticalScrollBar_MouseWheel(int x, int y, int deltaX, int deltaY);
    // The list's delegate and the key handling of the canvas fields.
    void setUpGridListEditor();
    // Ends an edit typed and not entered exactly as Return ends it: the
    // open cell editor of the grid list, and each canvas size or name field
    // whose text is not what the document holds. Every command of the menus
    // and of the window's buttons, and the window's closing, run this
    // first, so that they and the unsaved-changes question see the edit.
    void endPendingEdit();

    // The selected grid list rows, lowest first.
    QList<int> selectedRows() const;
    // The lowest selected grid list row, or -1.
    int selectedRow() const;
    // Keeps row, PicIndex, prevListIndex and column inside the list; run
    // whenever rows go away.
    void clampIndexes();

    // ---- Window events ----
    bool Event_CancelClosing();
    void Event_Closing();
    bool Event_KeyDown(const QString &key);
    void Event_KeyUp(const QString &key);
    void Event_Opening();
    void Event_Resized();
    void Event_Activated();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Window1();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void connectCanvasControls();
    // Canvas settings: controls to document and back.
    void storeCanvasControls();
    void showCanvasSettings();

    GridDocument *m_document = nullptr;
    QWidget *m_form = nullptr;
    EdgeLocks *m_locks = nullptr;
    MainMenuBar *m_menuBar = nullptr;
    CanvasFieldKeys *m_fieldKeys = nullptr;
    bool m_opened = false;
    bool m_showingCanvas = false;
};

} // namespace tessaly
