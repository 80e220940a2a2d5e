// The live output's drawing without a window: the tick's rules for the bars,
// the pixels of one frame, and the worker's pause, resume and stop.
#include "liveoutput/livedraw.h"

#include <QTest>

#include <thread>

using namespace tessaly;

// QTest keeps column values as QVariants, so the struct must be a declared metatype before
// tickRules_data() can add a column of it and QFETCH can read it back.
Q_DECLARE_METATYPE(LiveGridCells)

namespace {

// The values are doubles because grid cells can hold fractions, such as 2.5 columns or an offset
// of 7.9; the tick rules do the cutting.
LiveGridCells cells(double tileX, double tileY, double cols, double rows, double ox = 0, double oy = 0)
{
    return LiveGridCells{tileX, tileY, cols, rows, ox, oy};
}

// A canvas of one colour, with a transparent square at (sx, sy) when asked.
QImage canvasOf(QSize size, QColor fill, QRect hole = QRect())
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    // QRect's bottom and right are inclusive, hence the <=. The default, null rectangle is not
    // valid and leaves the canvas opaque. A hole must lie inside the image, since setPixel() takes
    // no outside coordinates.
    for (int y = hole.top(); y <= hole.bottom() && hole.isValid(); ++y)
        for (int x = hole.left(); x <= hole.right(); ++x)
            img.setPixel(x, y, 0);
    return img;
}

// Frame, limits and window share one size, and no grid is selected, so the bars have the whole
// frame. Everything not set here keeps the defaults of LiveInputs.
LiveInputs inputsFor(const QImage &canvas, QSize frame)
{
    LiveInputs in;
    in.canvas = canvas;
    in.frameSize = frame;
    in.limits.frame = frame;
    in.limits.window = frame;
    return in;
}

QColor px(const QImage &img, int x, int y)
{
    return img.pixelColor(x, y);
}

} // namespace

// The tests up to undrawableSizeKeepsTheFrame() call applyTickRules() and drawLiveFrame() directly
// and can expect exact positions and pixels. The later ones run a LiveWorker on its own thread, so
// they poll with generous time limits and never count on a particular frame.
class TestLiveDraw : public QObject
{
    Q_OBJECT
private slots:
    void tickRules_data();
    void tickRules();
    void refreshAndPrevGrid_data();
    void refreshAndPrevGrid();
    void framePixels_data();
    void framePixels();
    void noTrailsOverTransparentParts();
    void stripsEqualAFreshFrame();
    void canvasScaledToTheFrame();
    void undrawableSizeKeepsTheFrame();
    void workerPauseAndResume();
    void workerNewCanvasWhilePaused();
    void workerRestartsBarsItself();
    void workerStopsWhateverItsState();
    void threadEndStopsOnlyItsWorkers();
};

void TestLiveDraw::tickRules_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<LiveGridCells>("cells");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<bool>("resetX");
    QTest::addColumn<bool>("resetY");

    const QSize w600(600, 400);
    const LiveGridCells none;
    // Without a grid, a bar starts again once its position reaches the frame's size: 599 stays and
    // 600 does not.
    QTest::newRow("no grid, x 599 stays") << false << none << w600 << 1 << 599 << 0 << QRect(0, 0, 600, 400)
                                          << false << false;
    QTest::newRow("no grid, x 600 starts again") << false << none << w600 << 1 << 600 << 0 << QRect(0, 0, 600, 400)
                                                 << true << false;
    QTest::newRow("no grid, y 399 stays, 400 not") << false << none << w600 << 1 << 0 << 400
                                                   << QRect(0, 0, 600, 400) << false << true;
    // With a grid, positions count from the area's edge, and the bar starts again when position
    // plus twice its size reaches the area's width. For 4 * 100 = 400 pixels and size 1, 397 + 2 =
    // 399 stays and 398 + 2 = 400 restarts; for size 5, 389 + 10 stays and 390 + 10 restarts.
    const LiveGridCells four = cells(100, 100, 4, 4, 20, 30);
    QTest::newRow("grid, x 397 stays") << true << four << QSize(1000, 800) << 1 << 397 << 397
                                       << QRect(20, 30, 400, 400) << false << false;
    QTest::newRow("grid, x 398 starts again") << true << four << QSize(1000, 800) << 1 << 398 << 398
                                              << QRect(20, 30, 400, 400) << true << true;
    QTest::newRow("grid, size 5: 389 stays") << true << four << QSize(1000, 800) << 5 << 389 << 390
                                             << QRect(20, 30, 400, 400) << false << true;
    // 2.5 tiles of 25 pixels make 62.5. The area is cut to 62, but the limit uses the uncut width:
    // 60 + 2 = 62 stays and 61 + 2 = 63 restarts. Measured against 62, the bar at 60 would restart
    // too.
    const LiveGridCells half = cells(25, 25, 2.5, 2.5);
    QTest::newRow("half tile, 60 stays") << true << half << w600 << 1 << 60 << 60 << QRect(0, 0, 62, 62) << false
                                         << false;
    QTest::newRow("half tile, 61 starts again") << true << half << w600 << 1 << 61 << 61 << QRect(0, 0, 62, 62)
                                                << true << true;
    // The area is 10,000 pixels wide, yet x restarts at 600: the frame's edge limits the bar even
    // where the grid goes on.
    QTest::newRow("grid wider than the frame") << true << cells(1000, 1000, 10, 10) << w600 << 1 << 600 << 399
                                               << QRect(0, 0, 10000, 10000) << true << false;
    // An area of no size is passed at once, as 0 + 2 is already beyond 0, so both bars start
    // again.
    QTest::newRow("cells that are no numbers") << true << cells(0, 0, 0, 0) << w600 << 1 << 0 << 0 << QRect(0, 0, 0, 0)
                                               << true << true;
    // 7.9 becomes 7 and -3.9 becomes -3; rounding down would give -4.
    QTest::newRow("offsets truncate toward zero") << true << cells(10, 10, 2, 2, 7.9, -3.9) << w600 << 1 << 0 << 0
                                                  << QRect(7, -3, 20, 20) << false << false;
}

void TestLiveDraw::tickRules()
{
    QFETCH(bool, selected);
    QFETCH(LiveGridCells, cells);
    QFETCH(QSize, frame);
    QFETCH(int, size);
    QFETCH(int, x);
    QFETCH(int, y);
    TickRuleInputs in;
    // Without a selection both fields keep their initial values, which is how "no grid" is told to
    // the rules.
    if (selected) {
        in.selected = cells;
        in.selectedRow = 0;
    }
    in.frame = in.window = frame;
    in.size = size;
    const TickRuleResult r = applyTickRules(in, x, y);
    QTEST(r.area, "area");
    QTEST(r.resetX, "resetX");
    QTEST(r.resetY, "resetY");
}

void TestLiveDraw::refreshAndPrevGrid_data()
{
    QTest::addColumn<QList<int>>("selections"); // -1: none
    QTest::addColumn<QList<bool>>("whole");
    QTest::addColumn<QList<int>>("prevGrid");
    QTest::newRow("kept selection repaints its rectangle")
        << QList<int>{2, 2, 2} << QList<bool>{true, false, false} << QList<int>{2, 2, 2};
    // The first tick with a different row repaints everything, so nothing of the old grid's bars
    // stays; after that its own rectangle is enough.
    QTest::newRow("another row repaints everything once")
        << QList<int>{1, 3, 3} << QList<bool>{true, true, false} << QList<int>{1, 3, 3};
    // A tick without a selection keeps prevGrid at 2. When row 2 comes back it equals prevGrid, so
    // the fourth tick does not repaint everything.
    QTest::newRow("no selection repaints everything, keeps prevGrid")
        << QList<int>{-1, 2, -1, 2} << QList<bool>{true, true, true, false} << QList<int>{-1, 2, 2, 2};
}

void TestLiveDraw::refreshAndPrevGrid()
{
    QFETCH(QList<int>, selections);
    QFETCH(QList<bool>, whole);
    QFETCH(QList<int>, prevGrid);
    int prev = -1;
    for (qsizetype i = 0; i < selections.size(); ++i) {
        TickRuleInputs in;
        in.frame = in.window = QSize(600, 400);
        if (selections[i] >= 0) {
            in.selected = cells(10, 10, 2, 2);
            in.selectedRow = selections[i];
        }
        // applyTickRules() gets the previous grid from its caller and returns the next one.
        // Without this hand-over from tick to tick, each tick with a selection would look like a
        // new grid.
        in.prevGrid = prev;
        const TickRuleResult r = applyTickRules(in, 0, 0);
        QCOMPARE(r.wholeRefresh, whole[i]);
        QCOMPARE(r.prevGrid, prevGrid[i]);
        prev = r.prevGrid;
    }
}

void TestLiveDraw::framePixels_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<bool>("hscroll");
    QTest::addColumn<bool>("vscroll");
    QTest::addColumn<QColor>("hcolour");
    QTest::addColumn<QColor>("vcolour");
    const QColor red(255, 0, 0), green(0, 255, 0), white(255, 255, 255);
    QTest::newRow("both, red and green") << 0 << true << true << red << green;
    QTest::newRow("both white") << 0 << true << true << white << white;
    QTest::newRow("vertical bar only") << 0 << true << false << red << green;
    QTest::newRow("horizontal bar only") << 0 << false << true << red << green;
    QTest::newRow("speed 3 moves before drawing") << 3 << true << true << red << green;
}

void TestLiveDraw::framePixels()
{
    QFETCH(int, speed);
    QFETCH(bool, hscroll);
    QFETCH(bool, vscroll);
    QFETCH(QColor, hcolour);
    QFETCH(QColor, vcolour);
    const QColor blue(0, 0, 200);
    LiveInputs in = inputsFor(canvasOf(QSize(300, 200), blue), QSize(300, 200));
    // The selected grid's area at (100, 50), 150 x 100; bars 5 thick.
    in.limits.selected = cells(50, 50, 3, 2, 100, 50);
    in.limits.selectedRow = 0;
    in.size = 5;
    in.speed = speed;
    // hscroll and hcolour belong to the vertical bar, which travels sideways; vscroll and vcolour
    // belong to the horizontal bar, which travels down.
    in.hscroll = hscroll;
    in.vscroll = vscroll;
    in.hcolour = hcolour;
    in.vcolour = vcolour;
    // drawLiveFrame() first moves the bars and then draws. Starting at 7 and 17 with speed 3
    // therefore ends at 10 and 20, just as speed 0 does from there, and all rows share the pixel
    // checks below.
    LivePositions pos{10 - speed, 20 - speed};
    LiveFrame frame;
    ScaledCanvas scaled;
    QVERIFY(drawLiveFrame(frame, in, pos, scaled));
    QCOMPARE(pos.xPos, 10);
    QCOMPARE(pos.yPos, 20);
    const QImage &f = frame.image;
    // Vertical bar: columns 115 to 119 (100 + 10 + 5), rows 50 to 149.
    const int midY = 100; // off the horizontal bar (rows 75 to 79)
    // A bar starts one thickness past its position, so it covers position + size up to position +
    // 2 * size - 1. The pixels on either side must be plain canvas.
    QCOMPARE(px(f, 114, midY), blue);
    for (int x = 115; x <= 119; ++x)
        QCOMPARE(px(f, x, midY), hscroll ? hcolour : blue);
    QCOMPARE(px(f, 120, midY), blue);
    // Rows 49 and 150 lie just outside the selected area, so the bar must be cut off there.
    QCOMPARE(px(f, 117, 49), blue);
    QCOMPARE(px(f, 117, 150), blue);
    // Horizontal bar: rows 75 to 79 (50 + 20 + 5), columns 100 to 249.
    const int midX = 200;
    QCOMPARE(px(f, midX, 74), blue);
    for (int y = 75; y <= 79; ++y)
        QCOMPARE(px(f, midX, y), vscroll ? vcolour : blue);
    QCOMPARE(px(f, midX, 80), blue);
    QCOMPARE(px(f, 99, 77), blue);
    QCOMPARE(px(f, 250, 77), blue);
    // Where they cross the horizontal bar lies on top.
    QCOMPARE(px(f, 117, 77), vscroll ? vcolour : (hscroll ? hcolour : blue));
}

void TestLiveDraw::noTrailsOverTransparentParts()
{
    // A canvas transparent on its left half: the bar passes over it.
    const QImage canvas = canvasOf(QSize(100, 50), QColor(0, 0, 200), QRect(0, 0, 50, 50));
    LiveInputs in = inputsFor(canvas, QSize(100, 50));
    in.hscroll = true;
    in.size = 2;
    in.speed = 4;
    // Positions start at 0. With speed 4 and size 2 the first frame moves to 4 and draws at 4 + 2
    // = 6, the second moves to 8 and draws at 10.
    LivePositions pos;
    LiveFrame frame;
    ScaledCanvas scaled;
    QVERIFY(drawLiveFrame(frame, in, pos, scaled)); // bar at 6..7
    QCOMPARE(px(frame.image, 6, 10), QColor(255, 0, 0));
    QVERIFY(drawLiveFrame(frame, in, pos, scaled)); // bar at 10..11
    QCOMPARE(px(frame.image, 10, 10), QColor(255, 0, 0));
    // The old bar's columns must be fully transparent again. Blending the canvas over them would
    // leave the red in place, since transparent pixels cover nothing; they have to be replaced.
    QCOMPARE(frame.image.pixelColor(6, 10).alpha(), 0);
    QCOMPARE(frame.image.pixelColor(7, 10).alpha(), 0);
}

void TestLiveDraw::stripsEqualAFreshFrame()
{
    // Frames drawn over the last one equal frames drawn from nothing, over
    // an opaque canvas and one with holes, as the bars move and the
    // settings change.
    QImage canvas(QSize(160, 90), QImage::Format_ARGB32_Premultiplied);
    // Blocks of 20 x 15 pixels, some of them transparent. In the others the colour depends on x
    // and y, so a strip restored from the wrong place shows up.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
            canvas.setPixelColor(x, y, (x / 20 + y / 15) % 3 == 0 ? QColor(0, 0, 0, 0) : QColor(x, y, 100));
    LiveInputs in = inputsFor(canvas, QSize(160, 90));
    in.hscroll = in.vscroll = true;
    in.size = 3;
    in.speed = 2;
    // Both sets of positions go through the same steps and restarts, so the only difference
    // between the two drawings is whether an earlier frame is there to draw over.
    LivePositions kept, freshPos;
    LiveFrame frame;
    ScaledCanvas scaled, scaled2;
    for (int step = 0; step < 40; ++step) {
        // Each change makes part of the last frame stale: a selection moves the bars into a
        // smaller area, switching one off must erase it, a new size widens the other, and a new
        // canvas replaces every pixel.
        if (step == 10)
            in.limits.selected = cells(20, 20, 4, 3, 30, 10);
        if (step == 20)
            in.hscroll = false;
        if (step == 25)
            in.size = 7;
        if (step == 30)
            in.canvas = canvasOf(QSize(160, 90), QColor(9, 9, 9));
        if (step % 7 == 6) {
            kept.xPos = 0; // a restart of the bars
            freshPos.xPos = 0;
        }
        QVERIFY(drawLiveFrame(frame, in, kept, scaled));
        // A new, empty LiveFrame in each step has nothing to keep, so it is drawn in full and
        // serves as the reference.
        LiveFrame fresh;
        QVERIFY(drawLiveFrame(fresh, in, freshPos, scaled2));
        QCOMPARE(frame.image, fresh.image);
    }
}

void TestLiveDraw::canvasScaledToTheFrame()
{
    QImage canvas = canvasOf(QSize(100, 50), QColor(0, 0, 200));
    // The colour changes at column 50. Doubled to 200 x 100 the edge falls between columns 99 and
    // 100, and both must have pure colours, so scaling may not blend across it.
    for (int y = 0; y < 50; ++y)
        for (int x = 50; x < 100; ++x)
            canvas.setPixelColor(x, y, QColor(200, 200, 0));
    LiveInputs in = inputsFor(canvas, QSize(200, 100));
    // frameSize already counts device pixels. The ratio is only attached to the image and does not
    // enlarge it.
    in.ratio = 2.0;
    LivePositions pos;
    LiveFrame frame;
    ScaledCanvas scaled;
    QVERIFY(drawLiveFrame(frame, in, pos, scaled));
    QCOMPARE(frame.image.size(), QSize(200, 100));
    QCOMPARE(frame.image.devicePixelRatio(), 2.0);
    QCOMPARE(px(frame.image, 99, 99), QColor(0, 0, 200));
    QCOMPARE(px(frame.image, 100, 0), QColor(200, 200, 0));
    QCOMPARE(px(frame.image, 199, 99), QColor(200, 200, 0));
}

void TestLiveDraw::undrawableSizeKeepsTheFrame()
{
    LiveInputs in = inputsFor(canvasOf(QSize(10, 10), Qt::blue), QSize(10, 10));
    LivePositions pos;
    LiveFrame frame;
    ScaledCanvas scaled;
    QVERIFY(drawLiveFrame(frame, in, pos, scaled));
    // A deep copy, independent of what the later calls do to frame.image.
    const QImage before = frame.image.copy();
    // Zero and negative sides are refused, and so is a side of 32768 or more. The last good frame
    // must survive each refusal, so there is still something to show.
    for (const QSize bad : {QSize(0, 10), QSize(10, 0), QSize(-5, 10), QSize(32768, 10), QSize(10, 40000)}) {
        in.frameSize = bad;
        QVERIFY(!drawLiveFrame(frame, in, pos, scaled));
        QCOMPARE(frame.image, before);
    }
}

namespace {
// Waits for the worker's next frame, up to half a minute (a loaded machine
// may hold its thread back that long).
bool nextFrame(LiveWorker &w, LiveFrame &shown)
{
    // 3000 tries 10 ms apart make the half minute.
    for (int i = 0; i < 3000; ++i) {
        if (w.takeFrame(shown))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

void TestLiveDraw::workerPauseAndResume()
{
    LiveInputs in = inputsFor(canvasOf(QSize(400, 300), Qt::blue), QSize(400, 300));
    in.hscroll = true;
    LiveWorker worker(in);
    LiveFrame shown;
    QVERIFY(nextFrame(worker, shown));
    // Lets the bar leave its start first; otherwise a position that was reset would look like one
    // that was held.
    QTRY_VERIFY(worker.positions().xPos > 3);

    // Both bars off: the bars stand still and no more frames come.
    // The canvas turns yellow with the pause, to tell the paused frame from
    // one drawn before it; once it is there, those are through.
    in.hscroll = false;
    in.paused = true;
    in.canvas = canvasOf(QSize(400, 300), Qt::yellow);
    worker.setInputs(in);
    // The comma expression takes a waiting frame, if there is one, and then looks at the pixel, so
    // each poll sees the latest image.
    QTRY_VERIFY_WITH_TIMEOUT((worker.takeFrame(shown), px(shown.image, 0, 150) == QColor(Qt::yellow)), 30000);
    // Read only after the yellow frame has come, because until then the worker may still be moving
    // the bars with the old inputs.
    const LivePositions held = worker.positions();
    QTest::qWait(120);
    QCOMPARE(worker.positions().xPos, held.xPos);
    QVERIFY(!worker.takeFrame(shown));
    // A paused frame has no bars.
    for (int x = 0; x < 400; x += 7)
        QCOMPARE(px(shown.image, x, 150), QColor(Qt::yellow));

    // One bar on again: they move on from where they stood.
    in.paused = false;
    in.vscroll = true;
    worker.setInputs(in);
    QVERIFY(nextFrame(worker, shown));
    QTRY_VERIFY(worker.positions().yPos > held.yPos + 2);
}

void TestLiveDraw::workerNewCanvasWhilePaused()
{
    LiveInputs in = inputsFor(canvasOf(QSize(200, 100), Qt::blue), QSize(200, 100));
    in.paused = true;
    LiveWorker worker(in);
    LiveFrame shown;
    QVERIFY(nextFrame(worker, shown));
    QCOMPARE(px(shown.image, 5, 5), QColor(Qt::blue));
    QTest::qWait(100);
    // One more frame is allowed here, but if it comes it must still show the old canvas.
    QVERIFY(!worker.takeFrame(shown) || px(shown.image, 5, 5) == QColor(Qt::blue));

    in.canvas = canvasOf(QSize(200, 100), Qt::yellow);
    worker.setInputs(in);
    QVERIFY(nextFrame(worker, shown));
    QCOMPARE(px(shown.image, 5, 5), QColor(Qt::yellow));
    // A new canvas is drawn during a pause without moving the bars.
    QCOMPARE(worker.positions().xPos, 0);

    // A new size makes a new frame too.
    in.frameSize = QSize(50, 40);
    worker.setInputs(in);
    QVERIFY(nextFrame(worker, shown));
    QCOMPARE(shown.image.size(), QSize(50, 40));
}

void TestLiveDraw::workerRestartsBarsItself()
{
    // A 20-pixel frame at 5 pixels a frame: the worker brings the bar back
    // within every second frame, so it never runs far past the edge.
    LiveInputs in = inputsFor(canvasOf(QSize(20, 20), Qt::blue), QSize(20, 20));
    in.hscroll = true;
    in.speed = 5;
    LiveWorker worker(in);
    std::int64_t highest = 0;
    bool restarted = false;
    std::int64_t last = 0;
    // Watched until the bar has come back a few times (up to half a minute
    // on a loaded machine).
    int restarts = 0;
    for (int i = 0; i < 6000 && restarts < 3; ++i) {
        const std::int64_t x = worker.positions().xPos;
        highest = std::max(highest, x);
        // This thread only samples the position. A value below the last one means the bar was sent
        // back; restarts between two samples can be missed, so the count is a lower bound.
        restarts += x < last ? 1 : 0;
        last = x;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    restarted = restarts > 0;
    QVERIFY(restarted);
    // A restart is due at 20, and the bound leaves room for two more steps of 5 pixels, 30 in all.
    QVERIFY2(highest <= 20 + 2 * 5, qPrintable(QString::number(highest)));
}

void TestLiveDraw::workerStopsWhateverItsState()
{
    for (const bool paused : {false, true}) {
        LiveInputs in = inputsFor(canvasOf(QSize(64, 64), Qt::blue), QSize(64, 64));
        in.paused = paused;
        // The running case keeps a bar moving, the paused case has nothing to do, so stop() is
        // tried on a busy worker and on an idle one.
        in.hscroll = !paused;
        auto worker = std::make_unique<LiveWorker>(in);
        QVERIFY(worker->running());
        QTest::qWait(30);
        worker->stop();
        QVERIFY(!worker->running());
        // The destructor of a running worker joins it too.
        auto other = std::make_unique<LiveWorker>(in);
        other.reset();
    }
}

// QImage needs no GUI application, so these tests run without a display.
QTEST_GUILESS_MAIN(TestLiveDraw)
#include "tst_livedraw.moc"

// A thread that made a worker and ends stops the workers it made, and no
// other: the live output of the main thread draws on.
void TestLiveDraw::threadEndStopsOnlyItsWorkers()
{
    LiveInputs in = inputsFor(canvasOf(QSize(64, 64), Qt::blue), QSize(64, 64));
    in.hscroll = true;
    LiveWorker mine(in);
    QTRY_VERIFY_WITH_TIMEOUT(mine.positions().xPos > 3, 30000);
    bool otherRan = false;
    // The result is carried out in otherRan and checked afterwards, since a failing QVERIFY in
    // here would only leave the lambda.
    std::thread other([&] {
        LiveWorker theirs(in);
        otherRan = theirs.running();
    });
    // join() returns after the thread has ended, its thread-local objects included, so whatever
    // that end does to workers has happened before the checks.
    other.join();
    QVERIFY(otherRan);
    QVERIFY(mine.running());
    // Compared for a difference, not for growth, because the bar may start again from the left in
    // the meantime.
    const std::int64_t x = mine.positions().xPos;
    QTRY_VERIFY_WITH_TIMEOUT(mine.positions().xPos != x, 30000);
}
