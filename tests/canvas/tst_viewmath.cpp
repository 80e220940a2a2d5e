// The view's arithmetic: zoom steps, the scaled size rule, fit, the
// scrollbars after a paint, panning, the wheel and the tile under a point.
#include "canvas/viewmath.h"

#include <QtTest>

using namespace tessaly;

// Checks the arithmetic of the view with plain numbers in and plain numbers out. Qt Test calls
// each _data slot first and then runs the slot of the same name once per row, where QFETCH and
// QTEST look the columns up by name. No slot leaves state behind, so their order does not matter.
// Zoom is a percentage throughout: 50 draws at half size. The rows spell out their results, which
// pins the direction of rounding and the behaviour at the limits along with the formula.
class TestViewMath : public QObject
{
    Q_OBJECT
private slots:
    void zoomSteps_data();
    void zoomSteps();
    void zoomHasNoUpperBound();
    void scaledSizeRule_data();
    void scaledSizeRule();
    void fit_data();
    void fit();
    void fitRefusesEmptyPicture();
    void axisAfterPaint_data();
    void axisAfterPaint();
    void panning_data();
    void panning();
    void wheel_data();
    void wheel();
    void tileAtPoint_data();
    void tileAtPoint();
};

// Zooming in goes to the next multiple of 5 above the value. Zooming out drops to the multiple of
// 5 at or below it and then takes 5 more off: 54 gives 55 and 45, 37.8 gives 40 and 30.
void TestViewMath::zoomSteps_data()
{
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::addColumn<bool>("outChanges");
    QTest::newRow("start value 54") << 54.0 << 55.0 << 45.0 << true;
    QTest::newRow("55") << 55.0 << 60.0 << 50.0 << true;
    QTest::newRow("after a fit 37.8") << 37.8 << 40.0 << 30.0 << true;
    QTest::newRow("5") << 5.0 << 10.0 << 0.0 << true;
    // Below 5 there is no full step left: the zoom comes back as 0 and the step reports no change.
    // From exactly 5 the step also ends at 0, but counts as a change.
    QTest::newRow("3.2") << 3.2 << 5.0 << 0.0 << false;
    QTest::newRow("0") << 0.0 << 5.0 << 0.0 << false;
}

void TestViewMath::zoomSteps()
{
    QFETCH(double, before);
    QFETCH(double, in);
    QFETCH(double, out);
    QFETCH(bool, outChanges);
    QCOMPARE(zoomInStep(before).zoom, in);
    QCOMPARE(zoomOutStep(before).zoom, out);
    QCOMPARE(zoomOutStep(before).changed, outChanges);
    // A step in ends on a multiple of 5, so the cast to int drops nothing.
    QCOMPARE(zoomStepLabel(zoomInStep(before).zoom), QString::number(int(in)) + "%");
}

void TestViewMath::zoomHasNoUpperBound()
{
    // 995 to 1000 and 1000 to 1005 show that the step stays 5 and does not stop at a round limit.
    QCOMPARE(zoomInStep(995).zoom, 1000.0);
    QCOMPARE(zoomInStep(1000).zoom, 1005.0);
    // A fitted zoom is rarely a whole number. Its label rounds to the nearest, so 35.648 reads
    // 36%, where cutting off the fraction would read 35%.
    QCOMPARE(zoomRoundedLabel(35.648148148148145), QStringLiteral("36%"));
    QCOMPARE(zoomRoundedLabel(50), QStringLiteral("50%"));
}

// Each side is multiplied by zoom / 100 and loses its fraction: 1920 x 0.54 = 1036.8 becomes 1036,
// and 1080 x 0.54 = 583.2 becomes 583.
void TestViewMath::scaledSizeRule_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("scaled");
    QTest::newRow("1920x1080 at 54") << QSize(1920, 1080) << 54.0 << QSize(1036, 583);
    // Pins the order of operations. 57 / 100 is taken first and is not exact in a double, so times
    // 100 it falls just short of 57 and truncates to 56; 100 * 57 / 100 would give 57.
    QTest::newRow("factor first: 100 at 57") << QSize(100, 100) << 57.0 << QSize(56, 56);
    QTest::newRow("1000x600 at 54") << QSize(1000, 600) << 54.0 << QSize(540, 324);
    QTest::newRow("zoom 0") << QSize(1920, 1080) << 0.0 << QSize(0, 0);
    QTest::newRow("empty picture") << QSize(0, 0) << 54.0 << QSize(0, 0);
    // The zoom that fits a height of 1080 into 385 comes out a hair under 385 once multiplied
    // back, so the scaled picture is 384 high, one pixel less than the view.
    QTest::newRow("fit height 385/1080") << QSize(1920, 1080) << 385.0 / 1080.0 * 100.0 << QSize(684, 384);
}

void TestViewMath::scaledSizeRule()
{
    QFETCH(QSize, picture);
    QFETCH(double, zoom);
    QFETCH(QSize, scaled);
    QCOMPARE(scaledSize(picture, zoom), scaled);
}

// The fitting zoom is view / picture * 100 and keeps its fraction: 385 / 1080 gives 35.648..., not
// a whole percent.
void TestViewMath::fit_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("picture");
    QTest::addColumn<double>("zoom");
    QTest::newRow("960 over 1920") << 960 << 1920 << 50.0;
    QTest::newRow("960 over 1000") << 960 << 1000 << 96.0;
    QTest::newRow("385 over 1080") << 385 << 1080 << 35.648148148148145;
}

void TestViewMath::fit()
{
    QFETCH(int, view);
    QFETCH(int, picture);
    QFETCH(double, zoom);
    const auto z = fitZoom(view, picture);
    // On failure QVERIFY returns from the slot, so the dereference below is not reached with an
    // empty optional.
    QVERIFY(z.has_value());
    QCOMPARE(*z, zoom);
}

void TestViewMath::fitRefusesEmptyPicture()
{
    // A picture side of 0 would be the divisor, so the answer is no zoom at all.
    QVERIFY(!fitZoom(960, 0).has_value());
}

// The new maximum is scaled - view, and the bar shows only when that is above 0: 1036 - 960 = 76.
// A visible bar keeps its value as far as the new maximum allows.
void TestViewMath::axisAfterPaint_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("scaled");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("newValue");
    QTest::addColumn<int>("newMaximum");
    QTest::addColumn<bool>("newVisible");
    QTest::newRow("1036 in 960 stays visible") << 30 << true << 1036 << 960 << 30 << 76 << true;
    QTest::newRow("583 in 385") << 0 << true << 583 << 385 << 0 << 198 << true;
    // The limit case: equal sizes leave a maximum of 0, so the bar hides and the old value 30 goes
    // back to 0.
    QTest::newRow("exactly as wide fits") << 30 << true << 960 << 960 << 0 << 0 << false;
    // The maximum is not clamped: 500 - 960 stays -460. Code that reads it has to expect a
    // negative number on a hidden bar.
    QTest::newRow("smaller: hidden, negative maximum") << 10 << true << 500 << 960 << 0 << -460 << false;
    QTest::newRow("newly shown starts at 0") << 0 << false << 2000 << 960 << 0 << 1040 << true;
    QTest::newRow("smaller maximum pulls the value back") << 300 << true << 1100 << 960 << 140 << 140 << true;
}

void TestViewMath::axisAfterPaint()
{
    QFETCH(int, value);
    QFETCH(bool, visible);
    QFETCH(int, scaled);
    QFETCH(int, view);
    // The old maximum of 500 differs from the new one in every row, so a result that merely kept
    // it would fail.
    ScrollAxis axis{value, 500, visible};
    // The namespace is needed here: inside the class the bare name finds the test slot, not the
    // function under test.
    const ScrollAxis after = tessaly::axisAfterPaint(axis, scaled, view);
    QTEST(after.value, "newValue");
    QTEST(after.maximum, "newMaximum");
    QTEST(after.visible, "newVisible");
}

// A drag moves the picture with the pointer, so the scroll value changes by the opposite sign and
// is held between 0 and the maximum: 10 - (-5) = 15, while 70 - (-20) = 90 stops at 76.
void TestViewMath::panning_data()
{
    QTest::addColumn<int>("hValue");
    QTest::addColumn<int>("hMax");
    QTest::addColumn<int>("vValue");
    QTest::addColumn<int>("vMax");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("newH");
    QTest::addColumn<int>("newV");
    QTest::newRow("drag left and up moves both") << 10 << 76 << 10 << 198 << -5 << -3 << 15 << 13;
    QTest::newRow("drag right at 0 stays at 0") << 0 << 76 << 10 << 198 << 5 << 0 << 0 << 10;
    QTest::newRow("drag past the end stops at the maximum") << 70 << 76 << 0 << 198 << -20 << 0 << 76 << 0;
    // A picture lower than the view has a negative vertical maximum. Its value stays 0, not -100,
    // and the horizontal move still happens.
    QTest::newRow("hidden vertical bar does not block horizontal") << 10 << 76 << 0 << -100 << -5 << 2 << 15 << 0;
}

void TestViewMath::panning()
{
    QFETCH(int, hValue);
    QFETCH(int, hMax);
    QFETCH(int, vValue);
    QFETCH(int, vMax);
    QFETCH(int, dx);
    QFETCH(int, dy);
    const auto step = panStep(ScrollAxis{hValue, hMax, true}, ScrollAxis{vValue, vMax, vMax > 0}, dx, dy);
    QVERIFY(step.has_value());
    QTEST(step->hValue, "newH");
    QTEST(step->vValue, "newV");
}

// The rows fit a move of 7.5 for a delta of 3, with the fraction cut from the sum: 27.5 gives 27
// and 12.5 gives 12. Truncating the move first would give 13 in the second row.
void TestViewMath::wheel_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("result");
    QTest::newRow("20 + 3") << 20 << 3 << 27;
    QTest::newRow("20 - 3") << 20 << -3 << 12;
    // -7.5 is cut towards zero to -7. The result may be negative, so the range of the bar is not
    // applied here.
    QTest::newRow("0 - 3: the sum is truncated") << 0 << -3 << -7;
}

void TestViewMath::wheel()
{
    QFETCH(int, value);
    QFETCH(int, delta);
    QTEST(wheelScrollValue(value, delta), "result");
}

// Tiles count from 1. The point less the scroll offset, divided by the zoomed tile size, gives the
// tile: 120 / 50 = 2.4 lies in column 3.
void TestViewMath::tileAtPoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("xScroll");
    QTest::addColumn<int>("yScroll");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("tileW");
    QTest::addColumn<int>("tileH");
    QTest::addColumn<double>("cols");
    QTest::addColumn<double>("rows");
    QTest::addColumn<bool>("halfRight");
    QTest::addColumn<bool>("halfBottom");
    QTest::addColumn<int>("col"); // 0: no tile
    QTest::addColumn<int>("row");
    QTest::newRow("zoom 50, 5x3 tiles of 100") << QPoint(120, 30) << 0 << 0 << 50.0 << 100 << 100 << 5.0 << 3.0
                                               << false << true << 3 << 1;
    // The scroll is the picture's position and so negative: (120 + 200) / 50 = 6.4 is column 7,
    // (30 + 100) / 50 = 2.6 is row 3.
    QTest::newRow("scrolled: the offset counts") << QPoint(120, 30) << -200 << -100 << 50.0 << 100 << 100 << 10.0
                                                 << 3.0 << false << true << 7 << 3;
    QTest::newRow("scrolled past the grid") << QPoint(120, 30) << -400 << 0 << 50.0 << 100 << 100 << 10.0 << 3.0
                                            << false << true << 0 << 0;
    QTest::newRow("zoom 100 x 499 last column") << QPoint(499, 0) << 0 << 0 << 100.0 << 100 << 100 << 5.0 << 3.0
                                                << false << true << 5 << 1;
    // Five columns of 100 cover 0 to 499, so 500 is the first pixel outside.
    QTest::newRow("zoom 100 x 500 is off the grid") << QPoint(500, 0) << 0 << 0 << 100.0 << 100 << 100 << 5.0 << 3.0
                                                    << false << true << 0 << 0;
    // With 5.5 columns and the half one at the left, column 1 is only 50 pixels wide and column 2
    // starts at 50. The half counts as a column, making six.
    QTest::newRow("half column at the left: first 50 pixels") << QPoint(49, 0) << 0 << 0 << 100.0 << 100 << 100 << 5.5
                                                              << 3.0 << false << true << 1 << 1;
    QTest::newRow("half column at the left: next tile") << QPoint(50, 0) << 0 << 0 << 100.0 << 100 << 100 << 5.5
                                                        << 3.0 << false << true << 2 << 1;
    QTest::newRow("half column at the left: last tile") << QPoint(549, 0) << 0 << 0 << 100.0 << 100 << 100 << 5.5
                                                        << 3.0 << false << true << 6 << 1;
    QTest::newRow("half column at the right: last half") << QPoint(549, 0) << 0 << 0 << 100.0 << 100 << 100 << 5.5
                                                         << 3.0 << true << true << 6 << 1;
    // The same point tells the two layouts apart: with the half row on top, 60 is past its 50
    // pixels and in row 2; with it at the bottom, 60 is still in the full row 1.
    QTest::newRow("half row at the top") << QPoint(0, 60) << 0 << 0 << 100.0 << 100 << 100 << 5.0 << 2.5 << false
                                         << false << 1 << 2;
    QTest::newRow("half row at the bottom") << QPoint(0, 60) << 0 << 0 << 100.0 << 100 << 100 << 5.0 << 2.5 << false
                                            << true << 1 << 1;
    // -1 / 100 truncates to 0 and would pass for column 1, so negative points need a check of
    // their own.
    QTest::newRow("negative point") << QPoint(-1, 10) << 0 << 0 << 100.0 << 100 << 100 << 5.0 << 3.0 << false << true
                                    << 0 << 0;
    // Zoom 0 and tile width 0 would both make the divisor 0; they must give no tile.
    QTest::newRow("zoom 0") << QPoint(10, 10) << 0 << 0 << 0.0 << 100 << 100 << 5.0 << 3.0 << false << true << 0 << 0;
    QTest::newRow("tile width 0") << QPoint(10, 10) << 0 << 0 << 100.0 << 0 << 100 << 5.0 << 3.0 << false << true << 0
                                  << 0;
    QTest::newRow("no columns") << QPoint(10, 10) << 0 << 0 << 100.0 << 100 << 100 << 0.0 << 3.0 << false << true << 0
                                << 0;
}

void TestViewMath::tileAtPoint()
{
    QFETCH(QPoint, point);
    QFETCH(int, xScroll);
    QFETCH(int, yScroll);
    QFETCH(double, zoom);
    QFETCH(int, col);
    QFETCH(int, row);
    TileLayout layout;
    QFETCH(int, tileW);
    QFETCH(int, tileH);
    QFETCH(double, cols);
    QFETCH(double, rows);
    QFETCH(bool, halfRight);
    QFETCH(bool, halfBottom);
    layout = {tileW, tileH, cols, rows, halfRight, halfBottom};
    const auto hit = tessaly::tileAtPoint(point, xScroll, yScroll, zoom, layout);
    // Column 0 cannot be a real hit, so it marks the rows that expect none; their row number is
    // not compared.
    if (col == 0) {
        QVERIFY(!hit.has_value());
    } else {
        QVERIFY(hit.has_value());
        QCOMPARE(hit->col, col);
        QCOMPARE(hit->row, row);
    }
}

QTEST_APPLESS_MAIN(TestViewMath)
#include "tst_viewmath.moc"
