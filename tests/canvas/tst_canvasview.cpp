// The main window's view: the refresh path's calls, zoom, fit and 1:1, the
// paint with its scrollbars and checkerboard, panning, the wheel and keys,
// blanking tiles by mouse, the view switch, the export pictures and the
// faults that must not crash.
#include "canvas/canvasview.h"
#include "canvas/checkerboard.h"
#include "canvas/composer.h"
#include "canvas/editorcanvas.h"
#include "core/debuglog.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "render/busycursor.h"
#include "render/renderer.h"

#include <QCheckBox>
#include <QTableView>
#include <QScopeGuard>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

#include <limits>

#include "canvasfixture.h"

using namespace tessaly;
using tessaly::testing::solidGrid;


class TestCanvasView : public QObject
{
    Q_OBJECT
private:
    Window1 *w = nullptr;
    CanvasView *cv = nullptr;

    void addRows(const QList<GridRow> &rows)
    {
        for (const GridRow &r : rows)
            w->document()->appendRow(r);
    }
    QImage paint()
    {
        QImage image(w->Canvas1->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter p(&image);
        w->Canvas1_Paint(p, image.rect());
        return image;
    }
    void record()
    {
        cv->calls.clear();
        cv->recording = true;
    }
    void mouse(QEvent::Type type, QPoint pos, Qt::KeyboardModifiers modifiers = {})
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(pos), w->Canvas1->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
        QApplication::sendEvent(w->Canvas1, &event);
    }
    void click(QPoint pos, Qt::KeyboardModifiers modifiers)
    {
        mouse(QEvent::MouseButtonPress, pos, modifiers);
        mouse(QEvent::MouseButtonRelease, pos, modifiers);
    }
    void wheel(QPoint angle)
    {
        QWheelEvent event(QPointF(100, 100), w->Canvas1->mapToGlobal(QPointF(100, 100)), QPoint(), angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w->Canvas1, &event);
    }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refreshPath_data();
    void refreshPath();
    void refreshRendersOnlyChangedGrids();
    void fullRefreshMatchesOneByOne();
    void longRefreshShowsTheWaitCursor_data();
    void longRefreshShowsTheWaitCursor();
    void randomGridsRenderAtEveryFullRefresh();
    void onlyPreferencesTheRendererReadsRenderAgain();
    void onlyViewValuesThatDrawRenderAgain_data();
    void onlyViewValuesThatDrawRenderAgain();
    void gridViewRebuildIsConsumedByPaint();
    void failedRenderEndsTheRebuild_data();
    void failedRenderEndsTheRebuild();
    void emptyListRefreshesNothing();
    void zoomSteps();
    void zoomOutToZero();
    void fitAndOneToOne();
    void fitUsesTheCanvasInCanvasView();
    void fitWithoutPicture();
    void paintSetsScrollbars();
    void paintShowsCheckerboard_data();
    void paintShowsCheckerboard();
    void paintDrawsTheVisiblePartAtTheZoom();
    void canvasPaintFollowsChangedGrids();
    void zoomCacheKeptOnlyBelow100();
    void dragPans();
    void dragKeepsTheGrabbedPointPastALimit();
    void paintLineWithNothingInView();
    void canvasTakesFocusOnClick();
    void scrollbarMovesThePicture();
    void wheelScrollsAndZooms();
    void arrowKeys();
    void blankingByMouse();
    void blankingWithZoomAndScroll();
    void blankingActsOnShownGrid();
    void blankingRefusals();
    void blankingPastTheDrawnTiles();
    void halfTileSidesReadAlike_data();
    void halfTileSidesReadAlike();
    void viewSwitch();
    void cursorAndMaskPictures();
    void refusedCanvasSizeKeepsPicture();
    void faultsDoNotCrash();
};

void TestCanvasView::initTestCase()
{
    w = Window1::instance();
    cv = w->canvasView();
    if (!w->HorizontalScrollBar) {
        w->HorizontalScrollBar = new QScrollBar(Qt::Horizontal, w);
        connect(w->HorizontalScrollBar, &QScrollBar::valueChanged, w, [this] { w->HorizontalScrollBar_ValueChanged(); });
    }
    if (!w->VerticalScrollBar) {
        w->VerticalScrollBar = new QScrollBar(Qt::Vertical, w);
        connect(w->VerticalScrollBar, &QScrollBar::valueChanged, w, [this] { w->VerticalScrollBar_ValueChanged(); });
    }
    if (!w->zoom)
        w->zoom = new LabelClass(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->Canvas1->setFixedSize(960, 385);
    QCoreApplication::processEvents();
    QCOMPARE(w->Canvas1->size(), QSize(960, 385));
}

void TestCanvasView::init()
{
    QCoreApplication::processEvents();
    w->document()->removeAllRows();
    w->document()->clearBlank();
    CanvasSettings c;
    c.raster = false;
    c.originCursor = false;
    w->document()->setCanvas(c);
    w->GorC = false;
    w->mScale = 54;
    w->PicIndex = 0;
    w->row = 0;
    w->OutputIsOpen = false;
    w->rebuild = false;
    w->openApp = false;
    w->OutCanvas = QImage();
    w->mXScroll = w->mYScroll = 0;
    cv->hBar = ScrollAxis{};
    cv->vBar = ScrollAxis{};
    cv->composer.reset();
    cv->recording = false;
    cv->calls.clear();
    App()->newChanges = false;
    Services::setAltKeyOverride(std::nullopt);
    Services::setDarkModeOverride(std::nullopt);
}

void TestCanvasView::cleanup()
{
    cv->recording = false;
}

void TestCanvasView::refreshPath_data()
{
    QTest::addColumn<bool>("canvasView");
    QTest::addColumn<bool>("outputOpen");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QStringList>("calls");
    const QStringList canvasCalls{"compose", "repaint editor"};
    QTest::newRow("canvas view") << true << false << false << canvasCalls;
    QTest::newRow("canvas view, full") << true << false << true << canvasCalls;
    QTest::newRow("canvas view, live output: composed once")
        << true << true << true << QStringList{"compose", "repaint editor", "repaint output"};
    QTest::newRow("grid view") << false << false << false << QStringList{"repaint editor"};
    QTest::newRow("grid view, full") << false << false << true << QStringList{"repaint editor"};
    QTest::newRow("grid view, live output")
        << false << true << false << QStringList{"repaint editor", "compose", "repaint output"};
}

void TestCanvasView::refreshPath()
{
    QFETCH(bool, canvasView);
    QFETCH(bool, outputOpen);
    QFETCH(bool, full);
    addRows({solidGrid(10, 10, "4", "4"), solidGrid(10, 10, "4", "4", "50", "0")});
    w->GorC = canvasView;
    w->OutputIsOpen = outputOpen;
    QSignalSpy outputRepaints(cv, &CanvasView::liveOutputRepaintRequested);
    record();
    w->UpdateScreen(full);
    QTEST(cv->calls, "calls");
    QCOMPARE(w->rebuild, full);
    QCOMPARE(outputRepaints.count(), outputOpen ? 1 : 0);
    if (canvasView || outputOpen) {
        QCOMPARE(w->OutCanvas.size(), QSize(1920, 1080));
        QCOMPARE(w->OutCanvas.pixelColor(55, 5), QColor(0, 0, 120));
    }
}

void TestCanvasView::refreshRendersOnlyChangedGrids()
{
    addRows({solidGrid(10, 10, "4", "4"), solidGrid(10, 10, "4", "4", "50", "0"), solidGrid(10, 10, "4", "4", "100", "0")});
    w->GorC = true;
    w->UpdateScreen(true); // the pictures in place are taken as current
    record();
    w->document()->setCellText(1, ColName, QStringLiteral("Changed"));
    w->UpdateScreen(true);
    QCOMPARE(cv->calls, (QStringList{"render 1", "compose", "repaint editor"}));
    record();
    w->UpdateScreen(true);
    QCOMPARE(cv->calls, (QStringList{"compose", "repaint editor"}));
    // A blanked tile changes that grid only.
    record();
    w->document()->addBlank(Tile{2, 1, 1, true});
    w->UpdateScreen(true);
    QCOMPARE(cv->calls, (QStringList{"render 2", "compose", "repaint editor"}));
    // A window-wide setting of the renderer changes every grid.
    record();
    CanvasSettings c = w->document()->canvas();
    c.dropShadow = !c.dropShadow;
    w->document()->setCanvas(c);
    w->UpdateScreen(true);
    QCOMPARE(cv->calls, (QStringList{"render 0", "render 1", "render 2", "compose", "repaint editor"}));
    // Mask mode and solo mode draw no rendered grid.
    record();
    c.maskMode = true;
    w->document()->setCanvas(c);
    w->document()->setCellText(0, ColName, QStringLiteral("Again"));
    w->UpdateScreen(true);
    QCOMPARE(cv->calls, (QStringList{"compose", "repaint editor"}));
}

// A full refresh renders its grids together and composes the canvas in
// bands: the grid pictures and the canvas are, pixel for pixel, those of
// rendering each grid alone on this thread and composing them with one
// painter. Grids large enough to be painted in bands and a small one,
// overlapping, partly transparent, one partly off the canvas.
void TestCanvasView::fullRefreshMatchesOneByOne()
{
    DebugLog::instance().setEnabled(false);
    CanvasSettings c = w->document()->canvas();
    c.outH = QStringLiteral("1400");
    c.outV = QStringLiteral("900");
    c.raster = true;
    c.originCursor = true;
    c.canvasName = QStringLiteral("Wall");
    c.TP = 5;
    c.gridNumbers = true;
    w->document()->setCanvas(c);
    const auto row = [](const QStringList &text, const QString &background) {
        GridRow g;
        std::copy_n(text.begin(), 7, g.text.begin());
        g.background = background;
        g.checks.fill(true);
        return g;
    };
    addRows({row({"100", "100", "6", "5", "0", "0", "Left"}, QStringLiteral("25% Colour")),
             row({"80", "80", "8", "6.5", "500", "300", "Middle"}, QStringLiteral("Transparent")),
             row({"60", "60", "3", "2", "1300", "-40", "Off"}, QStringLiteral("Rainbow")),
             row({"50", "50", "4", "4", "200", "150", "Small"}, QStringLiteral("Full RGB")),
             row({"120", "90", "5", "6", "850", "350", "Right"}, QStringLiteral("Freedom Flag"))});
    w->document()->addBlank(Tile{1, 2, 2, true});
    w->GorC = true;
    w->mScale = 54;
    const int n = w->document()->count();
    for (const bool shadow : {false, true}) {
        c.dropShadow = shadow; // every grid renders again
        w->document()->setCanvas(c);
        record();
        w->UpdateScreen(true);
        QCOMPARE(cv->calls.count(QStringLiteral("compose")), 1);
        QCOMPARE(cv->calls.filter(QStringLiteral("render ")).size(), n);
        for (int i = 0; i < n; ++i) {
            RenderInputs in = w->renderInputs(i);
            in.painting = RenderInputs::Painting::Single;
            const RenderResult alone = renderGrid(in);
            QCOMPARE(alone.outcome, RenderResult::Outcome::Rendered);
            QCOMPARE(w->document()->rowAt(i).picture, alone.picture);
        }
        CanvasComposer whole;
        whole.setBandHeight(std::numeric_limits<int>::max());
        QImage canvas;
        QVERIFY(whole.compose(currentCompositionInputs(w), canvas).ok);
        QCOMPARE(w->OutCanvas.size(), QSize(1400, 900));
        QCOMPARE(w->OutCanvas, canvas);
    }
    // Partly transparent: the canvas shows through the transparent grid.
    QCOMPARE(qAlpha(w->OutCanvas.pixel(505, 305)), 255);
}

void TestCanvasView::longRefreshShowsTheWaitCursor_data()
{
    QTest::addColumn<QString>("tiles"); // columns and rows of 1 px tiles of the second grid
    QTest::addColumn<bool>("waits");
    QTest::newRow("two small grids") << QStringLiteral("40") << false;
    QTest::newRow("a grid of a million tiles among them") << QStringLiteral("1000") << true;
}

// Grids rendered together in a refresh: the wait cursor is shown while
// one of them is likely to take long, and taken back after.
void TestCanvasView::longRefreshShowsTheWaitCursor()
{
    QFETCH(QString, tiles);
    QFETCH(bool, waits);
    DebugLog::instance().setEnabled(false);
    GridRow small;
    small.text = {"20", "20", "4", "4", "0", "0", "Small"};
    small.background = QStringLiteral("25% Colour");
    GridRow many = small;
    many.text = {"1", "1", tiles, tiles, "100", "0", "Many"};
    many.setCheck(ColGrid, true);
    addRows({small, many});
    w->GorC = true;
    record();
    const int before = BusyCursor::timesShown();
    w->UpdateScreen(true);
    QCOMPARE(cv->calls.filter(QStringLiteral("render ")).size(), 2);
    QCOMPARE(BusyCursor::timesShown() - before, waits ? 1 : 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(!w->document()->rowAt(1).picture.isNull());
}

void TestCanvasView::randomGridsRenderAtEveryFullRefresh()
{
    // A "Random" grid draws new colours at every pass: a full refresh renders
    // it again (nothing of it is kept), the other grids stay as they are.
    GridRow random = solidGrid(10, 10, "4", "4", "50", "0");
    random.background = QStringLiteral("Random");
    addRows({solidGrid(10, 10, "4", "4"), random});
    w->GorC = true;
    w->UpdateScreen(true);
    for (int pass = 0; pass < 2; ++pass) {
        record();
        w->UpdateScreen(true);
        QCOMPARE(cv->calls, (QStringList{"render 1", "compose", "repaint editor"}));
    }
    // A refresh that is not full renders nothing.
    record();
    w->UpdateScreen(false);
    QVERIFY(!cv->calls.contains(QStringLiteral("render 1")));
}

void TestCanvasView::onlyPreferencesTheRendererReadsRenderAgain()
{
    PreferencesModule::Initialize(QStringLiteral("TessalyTest"));
    const auto dropStore = qScopeGuard([] { PreferencesModule::Reset(); });
    Prefs *prefs = PreferencesModule::Preferences();
    addRows({solidGrid(10, 10, "4", "4"), solidGrid(10, 10, "4", "4", "50", "0")});
    w->GorC = true;
    w->UpdateScreen(true);
    record();
    prefs->Set(QStringLiteral("AEframerate"), QStringLiteral("30"));
    prefs->Set(QStringLiteral("someNewKey"), true);
    w->UpdateScreen(true);
    QCOMPARE(cv->calls, (QStringList{"compose", "repaint editor"}));
    record();
    prefs->Set(QStringLiteral("omitWeight"), false);
    w->UpdateScreen(true);
    QCOMPARE(cv->calls, (QStringList{"render 0", "render 1", "compose", "repaint editor"}));
    // The same value in another form reads the same.
    record();
    prefs->Set(QStringLiteral("omitWeight"), 0);
    w->UpdateScreen(true);
    QCOMPARE(cv->calls, (QStringList{"compose", "repaint editor"}));
}

void TestCanvasView::onlyViewValuesThatDrawRenderAgain_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("gridNumbers");
    QTest::addColumn<QString>("overrideColour"); // the colour key held
    QTest::addColumn<bool>("liveOutput");
    QTest::addColumn<bool>("rendersAgain");
    QTest::newRow("to grid view") << "view" << false << "Normal" << false << false;
    QTest::newRow("to grid view, grid numbers") << "view" << true << "Normal" << false << true;
    QTest::newRow("selection") << "selection" << false << "Normal" << true << false;
    QTest::newRow("selection, colour key without live output") << "selection" << false << "Red" << false << false;
    QTest::newRow("selection, colour key, live output") << "selection" << false << "Red" << true << true;
}

// The view values the renderer reads draw something only in some cases:
// the canvas view's grid number prefixes with grid numbers on, the colour
// key's fill on the selected grid while the live output is open. Where they
// draw nothing, a change of them keeps the picture (a grid list loaded at
// the start is rendered in the canvas view and shown in the grid view).
void TestCanvasView::onlyViewValuesThatDrawRenderAgain()
{
    QFETCH(QString, change);
    QFETCH(bool, gridNumbers);
    QFETCH(QString, overrideColour);
    QFETCH(bool, liveOutput);
    QFETCH(bool, rendersAgain);
    DebugLog::instance().setEnabled(false);
    CanvasSettings c = w->document()->canvas();
    c.gridNumbers = gridNumbers;
    w->document()->setCanvas(c);
    GridRow g;
    g.text = {"10", "10", "4", "4", "0", "0", "Ids"};
    g.background = QStringLiteral("25% Colour");
    g.setCheck(ColIDs, true);
    GridRow h = g;
    h.text[ColOffsetX] = QStringLiteral("50");
    addRows({g, h});
    const auto restore = qScopeGuard([this] {
        w->bgOveride = QStringLiteral("Normal");
        w->win2Open = false;
        w->GridsList->clearSelection();
    });
    w->bgOveride = overrideColour;
    w->win2Open = liveOutput;
    w->GridsList->selectRow(0);
    w->GorC = true;
    renderGrids(w, {0, 1});
    QVERIFY(rowPictureIsCurrent(w, 0));
    if (change == "view")
        w->canvasGridSelect(0);
    else
        w->GridsList->selectRow(1);
    QCOMPARE(rowPictureIsCurrent(w, 0), !rendersAgain);
    record();
    w->PicIndex = 0;
    w->openApp = true; // the first paint renders the shown grid unless it is current
    paint();
    QCOMPARE(cv->calls.contains(QStringLiteral("render 0")), rendersAgain);
}

void TestCanvasView::gridViewRebuildIsConsumedByPaint()
{
    addRows({solidGrid(10, 10, "4", "4")});
    w->UpdateScreen(true);
    QVERIFY(w->rebuild);
    paint();
    QVERIFY(!w->rebuild);
}

void TestCanvasView::failedRenderEndsTheRebuild_data()
{
    QTest::addColumn<bool>("canvasView");
    QTest::addColumn<QString>("cols");
    // The canvas renders both grids at once, the grid view the shown one.
    QTest::newRow("grid view, no columns") << false << "0";
    QTest::newRow("grid view, too wide") << false << "99999";
    QTest::newRow("canvas view, no columns") << true << "0";
    QTest::newRow("canvas view, too wide") << true << "99999";
}

// A render that fails leaves no picture and no render pending: the next
// paints do not try again.
void TestCanvasView::failedRenderEndsTheRebuild()
{
    QFETCH(bool, canvasView);
    QFETCH(QString, cols);
    addRows({solidGrid(10, 10, "4", "4"), solidGrid(10, 10, "4", "4", "50", "0")});
    w->GorC = canvasView;
    w->UpdateScreen(true); // the pictures in place are taken as current
    paint();
    w->document()->setCellText(0, ColCols, cols);
    w->document()->setCellText(1, ColCols, cols);
    record();
    w->UpdateScreen(true);
    paint();
    paint();
    QVERIFY(!w->rebuild);
    QCOMPARE(cv->calls.filter(QStringLiteral("render ")).size(), canvasView ? 2 : 1);
    QVERIFY(w->document()->rowAt(0).picture.isNull());
}

void TestCanvasView::emptyListRefreshesNothing()
{
    w->GorC = true;
    w->OutputIsOpen = true;
    w->rebuild = true;
    record();
    w->UpdateScreen(false);
    QVERIFY(cv->calls.isEmpty());
    QVERIFY(w->rebuild);
    QVERIFY(w->OutCanvas.isNull());
}

void TestCanvasView::zoomSteps()
{
    addRows({solidGrid(100, 100, "10", "6")}); // 1000 x 600
    w->zoomIn();
    QCOMPARE(w->mScale, 55.0);
    QCOMPARE(QSize(w->scaledWidth, w->scaledHeight), QSize(550, 330));
    QCOMPARE(w->zoom->text(), QStringLiteral("55%"));
    w->mScale = 37.8;
    w->zoomOut();
    QCOMPARE(w->mScale, 30.0);
    QCOMPARE(w->zoom->text(), QStringLiteral("30%"));
    // In canvas view the step takes the grid's picture; the paint the canvas.
    w->GorC = true;
    w->OutCanvasUpdate(false);
    w->zoomIn();
    QCOMPARE(w->scaledWidth, 350);
    paint();
    QCOMPARE(QSize(w->scaledWidth, w->scaledHeight), QSize(672, 378));
}

void TestCanvasView::zoomOutToZero()
{
    addRows({solidGrid(100, 100, "10", "6")});
    w->mScale = 5;
    record();
    w->zoomOut();
    QCOMPARE(w->mScale, 0.0);
    QCOMPARE(QSize(w->scaledWidth, w->scaledHeight), QSize(0, 0));
    QCOMPARE(cv->calls, QStringList{"repaint editor"});
    paint(); // nothing to draw at zoom 0, and no crash
    record();
    w->zoomOut();
    QVERIFY(cv->calls.isEmpty());
    QCOMPARE(w->zoom->text(), QStringLiteral("0%"));
    w->zoomIn();
    QCOMPARE(w->mScale, 5.0);
}

void TestCanvasView::fitAndOneToOne()
{
    addRows({solidGrid(192, 108, "10", "10")}); // 1920 x 1080
    w->FitH();
    QCOMPARE(w->mScale, 50.0);
    QCOMPARE(QSize(w->scaledWidth, w->scaledHeight), QSize(960, 540));
    QCOMPARE(w->zoom->text(), QStringLiteral("50%"));
    record();
    w->FitH(); // already as wide: only the label
    QVERIFY(cv->calls.isEmpty());
    w->FitV();
    QCOMPARE(w->mScale, 385.0 / 1080.0 * 100.0);
    QCOMPARE(QSize(w->scaledWidth, w->scaledHeight), QSize(684, 384));
    QCOMPARE(w->zoom->text(), QStringLiteral("36%"));
    w->OnetoOne();
    QCOMPARE(w->mScale, 100.0);
    QCOMPARE(QSize(w->scaledWidth, w->scaledHeight), QSize(1920, 1080));
    QCOMPARE(w->zoom->text(), QStringLiteral("100%"));
}

void TestCanvasView::fitUsesTheCanvasInCanvasView()
{
    addRows({solidGrid(100, 100, "10", "6")});
    CanvasSettings c = w->document()->canvas();
    c.outH = QStringLiteral("3840");
    c.outV = QStringLiteral("2160");
    w->document()->setCanvas(c);
    w->canvasGridSelect(1);
    w->FitH();
    QCOMPARE(w->mScale, 25.0);
    QCOMPARE(QSize(w->scaledWidth, w->scaledHeight), QSize(960, 540));
}

void TestCanvasView::fitWithoutPicture()
{
    addRows({solidGrid(0, 100, "10", "6")}); // tile width 0: no picture
    w->mScale = 54;
    w->FitH();
    w->FitV();
    QCOMPARE(w->mScale, 54.0);
    QCOMPARE(w->zoom->text(), QStringLiteral("54%"));
    w->PicIndex = 7; // stale index
    w->OnetoOne();
    QCOMPARE(w->mScale, 54.0);
}

void TestCanvasView::paintSetsScrollbars()
{
    addRows({solidGrid(192, 108, "10", "10")}); // 1920 x 1080 at 54%: 1036 x 583
    paint();
    QCOMPARE(QSize(w->scaledWidth, w->scaledHeight), QSize(1036, 583));
    QCOMPARE(cv->hBar.maximum, 76);
    QCOMPARE(cv->vBar.maximum, 198);
    QVERIFY(cv->hBar.visible && cv->vBar.visible);
    QCOMPARE(w->HorizontalScrollBar->maximum(), 76);
    QCOMPARE(w->VerticalScrollBar->maximum(), 198);
    QVERIFY(!w->HorizontalScrollBar->isHidden());
    // Scrolled, then zoomed out until the picture fits: bars hidden, offsets 0.
    w->Canvas1_KeyDown(Qt::Key_Right);
    QCOMPARE(w->mXScroll, -8);
    w->mScale = 35;
    paint();
    QVERIFY(!cv->hBar.visible && !cv->vBar.visible);
    QCOMPARE(cv->hBar.maximum, 672 - 960);
    QCOMPARE(w->mXScroll, 0);
    QVERIFY(w->HorizontalScrollBar->isHidden());
    // In again: the bar comes back from 0.
    w->mScale = 100;
    paint();
    QVERIFY(cv->hBar.visible);
    QCOMPARE(cv->hBar.value, 0);
    QCOMPARE(w->mXScroll, 0);
}

void TestCanvasView::paintShowsCheckerboard_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark mode") << true;
    QTest::newRow("light mode") << false;
}

void TestCanvasView::paintShowsCheckerboard()
{
    QFETCH(bool, dark);
    Services::setDarkModeOverride(dark);
    addRows({solidGrid(100, 100, "4", "2")}); // 400 x 200 at 54%: 216 x 108
    w->createBuffer();
    w->bgGrid(960, 385);
    const QImage shown = paint();
    QCOMPARE(shown.pixelColor(10, 10), QColor(0, 0, 120));
    QCOMPARE(shown.pixelColor(215, 107), QColor(0, 0, 120));
    QCOMPARE(shown.pixelColor(210, 130), Checkerboard::firstColour(dark));  // square (10, 6)
    QCOMPARE(shown.pixelColor(230, 130), Checkerboard::secondColour());     // square (11, 6)
    QCOMPARE(shown.pixelColor(959, 384), Checkerboard::firstColour(dark));  // square (47, 19)
    QCOMPARE(shown.pixelColor(959, 364), Checkerboard::secondColour());     // square (47, 18)
    // No picture: the checkerboard alone.
    w->PicIndex = 3;
    const QImage bare = paint();
    QCOMPARE(bare.pixelColor(10, 10), Checkerboard::firstColour(dark));
}

void TestCanvasView::paintDrawsTheVisiblePartAtTheZoom()
{
    // Navy up to x 500 of the picture, maroon after: at 100% scrolled by 80
    // the border sits at x 420 of the canvas.
    GridRow g = solidGrid(100, 100, "20", "5");
    QPainter(&g.picture).fillRect(500, 0, 1500, 500, QColor(120, 0, 0));
    addRows({g});
    w->mScale = 100;
    paint();
    for (int i = 0; i < 10; ++i)
        w->Canvas1_KeyDown(Qt::Key_Right); // 80
    QCOMPARE(w->mXScroll, -40 + -40);
    const QImage shown = paint();
    QCOMPARE(shown.pixelColor(419, 10), QColor(0, 0, 120));
    QCOMPARE(shown.pixelColor(420, 10), QColor(120, 0, 0));
    QCOMPARE(shown.pixelColor(959, 10), QColor(120, 0, 0));
}

// Below 100% the editor keeps the scaled canvas: after a change of one grid
// it shows the change and scales again only around that grid.
void TestCanvasView::canvasPaintFollowsChangedGrids()
{
    // 1920 x 1080 canvas at 54%: 1036 x 583. Grid 2 at 400..800 -> 216..432.
    addRows({solidGrid(100, 100, "4", "2"), solidGrid(100, 100, "4", "2", "400", "0")});
    w->GorC = true;
    w->UpdateScreen(false);
    QImage shown = paint();
    QCOMPARE(shown.pixelColor(100, 54), QColor(0, 0, 120));
    QCOMPARE(shown.pixelColor(324, 54), QColor(0, 0, 120));

    QImage maroon(400, 200, QImage::Format_ARGB32_Premultiplied);
    maroon.fill(QColor(120, 0, 0));
    w->document()->setPicture(1, maroon);
    w->UpdateScreen(false);
    QCOMPARE(cv->composer.lastWork(), CanvasComposer::Work::Partial);
    shown = paint();
    QCOMPARE(shown.pixelColor(324, 54), QColor(120, 0, 0));
    QCOMPARE(shown.pixelColor(100, 54), QColor(0, 0, 120));
    QVERIFY(!cv->zoomCache.lastScaled().isEmpty());
    QVERIFY(!cv->zoomCache.lastScaled().contains(QPoint(100, 54)));

    // Scrolled: the picture moves, what came into view is scaled.
    for (int i = 0; i < 5; ++i)
        w->Canvas1_KeyDown(Qt::Key_Right); // 40
    shown = paint();
    QCOMPARE(shown.pixelColor(284, 54), QColor(120, 0, 0));
    QCOMPARE(shown.pixelColor(60, 54), QColor(0, 0, 120));
    QCOMPARE(cv->zoomCache.lastScaled().boundingRect(), QRect(960, 0, 40, 385));
}

void TestCanvasView::zoomCacheKeptOnlyBelow100()
{
    addRows({solidGrid(100, 100, "10", "6")});
    w->mScale = 50;
    paint();
    QVERIFY(cv->zoomCache.holdsPicture());
    w->mScale = 100;
    QCOMPARE(paint().pixelColor(10, 10), QColor(0, 0, 120));
    QVERIFY(!cv->zoomCache.holdsPicture());
    w->mScale = 45;
    paint();
    QVERIFY(cv->zoomCache.holdsPicture());
    w->document()->removeAllRows();
    paint();
    QVERIFY(!cv->zoomCache.holdsPicture());
}

void TestCanvasView::dragPans()
{
    addRows({solidGrid(300, 200, "10", "10")}); // 3000 x 2000 at 54%: 1620 x 1080
    paint();
    mouse(QEvent::MouseButtonPress, QPoint(500, 200));
    mouse(QEvent::MouseMove, QPoint(450, 180));
    QCOMPARE(cv->hBar.value, 50);
    QCOMPARE(cv->vBar.value, 20);
    QCOMPARE(w->mXScroll, -50);
    QCOMPARE(w->mYScroll, -20);
    QCOMPARE(w->HorizontalScrollBar->value(), 50);
    // Past the left edge: the picture stops at 0.
    mouse(QEvent::MouseMove, QPoint(600, 180));
    QCOMPARE(cv->hBar.value, 0);
    QCOMPARE(w->mXScroll, 0);
    // Past the far end: stops at the maximum.
    mouse(QEvent::MouseMove, QPoint(-2000, -2000));
    QCOMPARE(cv->hBar.value, 660);
    QCOMPARE(cv->vBar.value, 695);
    QCOMPARE(w->mXScroll, -660);
    QCOMPARE(w->mYScroll, -695);
    mouse(QEvent::MouseButtonRelease, QPoint(-2000, -2000));
    QVERIFY(!App()->newChanges); // a pan changes no document
    // A move without a press does not pan.
    mouse(QEvent::MouseMove, QPoint(0, 0));
    QCOMPARE(cv->hBar.value, 660);
}

void TestCanvasView::dragKeepsTheGrabbedPointPastALimit()
{
    // The part of a drag a limit refuses is carried, per axis, so the
    // picture moves again only once the pointer is back where it grabbed.
    addRows({solidGrid(300, 200, "10", "10")}); // 1620 x 1080 at 54%
    paint();
    mouse(QEvent::MouseButtonPress, QPoint(500, 200));
    mouse(QEvent::MouseMove, QPoint(600, 150)); // 100 right refused at 0; 50 up taken
    QCOMPARE(cv->hBar.value, 0);
    QCOMPARE(cv->vBar.value, 50);
    mouse(QEvent::MouseMove, QPoint(550, 140)); // still right of the grabbed point
    QCOMPARE(cv->hBar.value, 0);
    QCOMPARE(cv->vBar.value, 60);
    mouse(QEvent::MouseMove, QPoint(470, 160)); // 30 left of it
    QCOMPARE(cv->hBar.value, 30);
    QCOMPARE(cv->vBar.value, 40);
    mouse(QEvent::MouseButtonRelease, QPoint(470, 160));
}

void TestCanvasView::paintLineWithNothingInView()
{
    // The paint's finishing line is written whenever a picture exists, even
    // when none of it is drawn (zoomed out to nothing).
    addRows({solidGrid(300, 200, "10", "10")});
    DebugLog::instance().setEnabled(true);
    const auto logOff = qScopeGuard([] { DebugLog::instance().setEnabled(false); });
    for (const double scale : {0.0, 54.0}) {
        DebugLog::instance().clear();
        w->mScale = scale;
        paint();
        bool finished = false;
        for (const QString &line : DebugLog::instance().lines())
            finished = finished || line.contains(QStringLiteral("Paint Finished ("));
        QVERIFY2(finished, qPrintable(QString::number(scale)));
    }
}

void TestCanvasView::canvasTakesFocusOnClick()
{
    addRows({solidGrid(300, 200, "10", "10")});
    paint();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    w->GridsList->setFocus();
    QVERIFY(!w->Canvas1->hasFocus());
    // A click as the window system delivers it, which moves the focus.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->Canvas1->mapTo(w, QPoint(100, 100)));
    QVERIFY(w->Canvas1->hasFocus());
    QTest::keyClick(w->Canvas1, Qt::Key_Right);
    QCOMPARE(cv->hBar.value, 8);
}

void TestCanvasView::scrollbarMovesThePicture()
{
    addRows({solidGrid(300, 200, "10", "10")});
    paint();
    w->HorizontalScrollBar->setValue(30);
    QCOMPARE(w->mXScroll, -30);
    QCOMPARE(cv->hBar.value, 30);
    w->VerticalScrollBar->setValue(12);
    QCOMPARE(w->mYScroll, -12);
}

void TestCanvasView::wheelScrollsAndZooms()
{
    addRows({solidGrid(300, 200, "10", "10")});
    paint();
    wheel(QPoint(0, -120)); // one notch toward the user: 3 lines down
    QCOMPARE(cv->vBar.value, 7);
    wheel(QPoint(0, -120));
    QCOMPARE(cv->vBar.value, 14); // 7 + 7.5, the sum truncated
    wheel(QPoint(0, 120));
    QCOMPARE(cv->vBar.value, 6);
    wheel(QPoint(-120, 0));
    QCOMPARE(cv->hBar.value, 7);
    wheel(QPoint(0, 40)); // a third of a notch: one line
    QCOMPARE(cv->vBar.value, 3);
    wheel(QPoint(0, 120));
    QCOMPARE(cv->vBar.value, 0); // not above the top
    QCOMPARE(w->mYScroll, 0);

    Services::setAltKeyOverride(true);
    wheel(QPoint(0, -120));
    QCOMPARE(w->mScale, 55.0);
    wheel(QPoint(0, 120));
    QCOMPARE(w->mScale, 50.0);
    wheel(QPoint(120, 0)); // sideways with Alt: nothing
    QCOMPARE(w->mScale, 50.0);
    QCOMPARE(cv->hBar.value, 7);
}

void TestCanvasView::arrowKeys()
{
    addRows({solidGrid(300, 200, "10", "10")});
    paint();
    QTest::keyClick(w->Canvas1, Qt::Key_Right);
    QTest::keyClick(w->Canvas1, Qt::Key_Down);
    QTest::keyClick(w->Canvas1, Qt::Key_Down);
    QCOMPARE(cv->hBar.value, 8);
    QCOMPARE(cv->vBar.value, 16);
    QTest::keyClick(w->Canvas1, Qt::Key_Up);
    QCOMPARE(cv->vBar.value, 8);
    QTest::keyClick(w->Canvas1, Qt::Key_Left);
    QTest::keyClick(w->Canvas1, Qt::Key_Left);
    QCOMPARE(cv->hBar.value, 0);
    QVERIFY(w->Canvas1_KeyDown(Qt::Key_A));
    QCOMPARE(cv->hBar.value, 0);
}

void TestCanvasView::blankingByMouse()
{
    addRows({solidGrid(100, 100, "5", "3")});
    w->mScale = 50;
    paint();
    click(QPoint(120, 30), Qt::AltModifier);
    QCOMPARE(w->Blank(), (QList<Tile>{Tile{0, 3, 1, true}}));
    QVERIFY(App()->newChanges);
    QVERIFY(w->rebuild);
    // The same tile again is no change.
    App()->newChanges = false;
    click(QPoint(130, 40), Qt::AltModifier);
    QCOMPARE(w->Blank().size(), 1);
    QVERIFY(!App()->newChanges);
    // Ctrl puts it back; Alt wins over Ctrl.
    click(QPoint(10, 10), Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(w->Blank().size(), 2);
    click(QPoint(120, 30), Qt::ControlModifier);
    QCOMPARE(w->Blank(), (QList<Tile>{Tile{0, 1, 1, true}}));
    App()->newChanges = false;
    click(QPoint(120, 30), Qt::ControlModifier); // nothing to remove
    QVERIFY(!App()->newChanges);
    // A plain click changes nothing.
    click(QPoint(10, 10), Qt::NoModifier);
    QCOMPARE(w->Blank().size(), 1);
    QVERIFY(!App()->newChanges);
}

void TestCanvasView::blankingWithZoomAndScroll()
{
    addRows({solidGrid(100, 100, "10", "6")}); // 1000 x 600
    w->mScale = 100;
    paint();
    mouse(QEvent::MouseButtonPress, QPoint(200, 200));
    mouse(QEvent::MouseMove, QPoint(160, 100));
    mouse(QEvent::MouseButtonRelease, QPoint(160, 100));
    QCOMPARE(w->mXScroll, -40);
    QCOMPARE(w->mYScroll, -100);
    click(QPoint(10, 10), Qt::AltModifier); // picture point 50, 110
    click(QPoint(70, 10), Qt::AltModifier); // picture point 110, 110
    QCOMPARE(w->Blank(), (QList<Tile>{Tile{0, 1, 2, true}, Tile{0, 2, 2, true}}));
    // Zoomed to 200: the same tile under twice the distance.
    w->document()->clearBlank();
    w->mScale = 200;
    paint();
    click(QPoint(10, 10), Qt::AltModifier); // (10 + 40) / 2 = 25, (10 + 100) / 2 = 55
    QCOMPARE(w->Blank(), (QList<Tile>{Tile{0, 1, 1, true}}));
}

void TestCanvasView::blankingActsOnShownGrid()
{
    addRows({solidGrid(100, 100, "5", "3"), solidGrid(50, 50, "10", "10")});
    w->row = 0;     // last pressed
    w->PicIndex = 1; // shown
    w->mScale = 100;
    paint();
    click(QPoint(120, 30), Qt::AltModifier);
    QCOMPARE(w->Blank(), (QList<Tile>{Tile{1, 3, 1, true}}));
    // Ctrl removes only that grid's entry.
    w->document()->addBlank(Tile{0, 3, 1, true});
    click(QPoint(120, 30), Qt::ControlModifier);
    QCOMPARE(w->Blank(), (QList<Tile>{Tile{0, 3, 1, true}}));
}

void TestCanvasView::blankingRefusals()
{
    addRows({solidGrid(100, 100, "5", "3"), solidGrid(0, 100, "5", "3")});
    w->mScale = 100;
    paint();
    click(QPoint(500, 10), Qt::AltModifier); // just past the grid's right edge
    click(QPoint(10, 300), Qt::AltModifier); // below it
    QVERIFY(w->Blank().isEmpty());
    w->mScale = 0; // zoomed out to nothing
    click(QPoint(10, 10), Qt::AltModifier);
    w->mScale = 100;
    w->PicIndex = 1; // tile width 0
    click(QPoint(10, 10), Qt::AltModifier);
    w->PicIndex = 9; // stale
    click(QPoint(10, 10), Qt::AltModifier);
    w->PicIndex = 0;
    w->GorC = true; // canvas view: clicks change nothing
    click(QPoint(10, 10), Qt::AltModifier);
    QVERIFY(w->Blank().isEmpty());
    QVERIFY(!App()->newChanges);
}

void TestCanvasView::blankingPastTheDrawnTiles()
{
    // 4.25 columns (a count only a file gives): four tiles are drawn and a
    // strip of a quarter tile past them is not. A click in the strip blanks
    // nothing; one on tile 4 blanks it.
    addRows({solidGrid(100, 100, "4.25", "2.25")}); // 425 x 225
    w->mScale = 100;
    paint();
    click(QPoint(410, 50), Qt::AltModifier);
    click(QPoint(50, 210), Qt::AltModifier);
    click(QPoint(424, 224), Qt::AltModifier);
    QVERIFY(w->Blank().isEmpty());
    QVERIFY(!App()->newChanges);
    click(QPoint(399, 199), Qt::AltModifier);
    QCOMPARE(w->Blank(), (QList<Tile>{Tile{0, 4, 2, true}}));
}

void TestCanvasView::halfTileSidesReadAlike_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: no preference store
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("bottom");
    QTest::newRow("no store: left and bottom") << QVariant() << false << true;
    QTest::newRow("true") << QVariant(true) << true << true;
    QTest::newRow("1") << QVariant(1) << true << true;
    QTest::newRow("\"1\"") << QVariant(QStringLiteral("1")) << true << true;
    QTest::newRow("\"True\"") << QVariant(QStringLiteral("True")) << true << true;
    QTest::newRow("false") << QVariant(false) << false << false;
    QTest::newRow("0") << QVariant(0) << false << false;
    QTest::newRow("\"False\"") << QVariant(QStringLiteral("False")) << false << false;
    QTest::newRow("empty") << QVariant(QString()) << false << false;
}

// The renderer and the mouse read the half tile sides alike, whatever form
// the stored value takes.
void TestCanvasView::halfTileSidesReadAlike()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, right);
    QFETCH(bool, bottom);
    QVERIFY(!PreferencesModule::Preferences());
    if (stored.isValid()) {
        PreferencesModule::Initialize(QStringLiteral("TessalyTest"));
        PreferencesModule::Preferences()->Set(QStringLiteral("halfTileCol"), stored);
        PreferencesModule::Preferences()->Set(QStringLiteral("halfTilePos"), stored);
    }
    const auto dropStore = qScopeGuard([] { PreferencesModule::Reset(); });

    addRows({solidGrid(100, 100, "2.5", "1.5")});
    const RenderInputs in = w->renderInputs(0);
    QCOMPARE(in.halfTileCol, right);
    QCOMPARE(in.halfTilePos, bottom);
    // A point 75 pixels in lies in the first tile when the half tile sits
    // right or bottom, in the second behind a half tile left or top.
    w->mScale = 100;
    paint();
    click(QPoint(75, 75), Qt::AltModifier);
    QCOMPARE(w->Blank(), (QList<Tile>{Tile{0, right ? 1 : 2, bottom ? 1 : 2, true}}));
}

void TestCanvasView::viewSwitch()
{
    addRows({solidGrid(100, 100, "10", "6")});
    record();
    w->canvasGridSelect(1);
    QVERIFY(w->GorC);
    QCOMPARE(cv->calls, (QStringList{"compose", "repaint editor"}));
    if (w->MaskMode)
        QVERIFY(!w->MaskMode->isHidden());
    record();
    w->canvasGridSelect(1); // already shown
    w->canvasGridSelect(7);
    QVERIFY(cv->calls.isEmpty());
    w->scaledWidth = w->scaledHeight = 1;
    w->canvasGridSelect(0);
    QVERIFY(!w->GorC);
    QCOMPARE(QSize(w->scaledWidth, w->scaledHeight), QSize(540, 324));
    QCOMPARE(cv->calls, QStringList{"repaint editor"});
    if (w->MaskMode)
        QVERIFY(w->MaskMode->isHidden());
}

void TestCanvasView::cursorAndMaskPictures()
{
    addRows({solidGrid(100, 100, "4", "2", "100", "50")});
    CanvasSettings c = w->document()->canvas();
    c.outH = QStringLiteral("640");
    c.outV = QStringLiteral("360");
    w->document()->setCanvas(c);
    w->OutCursor();
    QCOMPARE(w->OutCanvas.size(), QSize(640, 360));
    QCOMPARE(w->OutCanvas.pixelColor(200, 100).alpha(), 0);
    w->OutMask();
    QCOMPARE(w->OutCanvas.size(), QSize(640, 360));
    QCOMPARE(w->OutCanvas.pixelColor(200, 100).alpha(), 0);
    QCOMPARE(w->OutCanvas.pixelColor(20, 20), QColor(0, 0, 0));
    w->OutCanvasUpdate(false);
    QCOMPARE(w->OutCanvas.pixelColor(200, 100), QColor(0, 0, 120));
}

void TestCanvasView::refusedCanvasSizeKeepsPicture()
{
    addRows({solidGrid(100, 100, "4", "2")});
    w->OutCanvasUpdate(false);
    const qint64 before = w->OutCanvas.cacheKey();
    for (const QString &side : {QStringLiteral("0"), QStringLiteral("40000"), QStringLiteral("x")}) {
        CanvasSettings c = w->document()->canvas();
        c.outH = side;
        w->document()->setCanvas(c);
        w->OutCanvasUpdate(false);
        QCOMPARE(w->OutCanvas.cacheKey(), before);
        w->OutCursor();
        w->OutMask();
        QCOMPARE(w->OutCanvas.cacheKey(), before);
    }
}

void TestCanvasView::faultsDoNotCrash()
{
    // No rows at all.
    w->GorC = true;
    w->openApp = true;
    paint();
    w->zoomIn();
    w->FitH();
    w->OutCanvasUpdate(true);
    w->OutCursor();
    w->OutMask();
    click(QPoint(10, 10), Qt::AltModifier);
    // A grid without a picture, shown in grid view at zoom 0.
    w->GorC = false;
    addRows({solidGrid(0, 0, "0", "0")});
    w->mScale = 0;
    w->rebuild = true;
    paint();
    w->UpdateScreen(true);
    w->canvasGridSelect(1);
    paint();
    QVERIFY(!w->OutCanvas.isNull());
}

int main(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    TestCanvasView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_canvasview.moc"
