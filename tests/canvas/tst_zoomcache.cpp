// The kept scaled picture of the editor: what it shows, and what it scales
// again after a scroll, a change of an area, or a new picture.
#include "canvas/zoomcache.h"

#include <QPainter>
#include <QtTest>

#include <limits>

using namespace tessaly;

namespace {

// Plain colours far apart, so one pixel tells which half was drawn. Grey is the background of the
// view: where it remains, nothing was painted.
const QColor Navy(0, 0, 120);
const QColor Maroon(120, 0, 0);
const QColor Grey(128, 128, 128);

// 1000 x 600: navy left half, maroon right half.
QImage halves()
{
    QImage image(1000, 600, QImage::Format_ARGB32_Premultiplied);
    image.fill(Navy);
    // The temporary painter ends with this statement, so the image is no longer being painted on
    // when it is returned.
    QPainter(&image).fillRect(500, 0, 500, 600, Maroon);
    return image;
}

QImage view(qreal dpr = 1)
{
    // The image has 300 x 200 logical pixels and dpr times as many real ones per side: at 2 it is
    // 600 x 400. With the ratio set, painters on it still use logical coordinates.
    QImage image(QSize(300, 200) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Grey);
    return image;
}

// Draws picture at half size (500 x 300) at origin into a 300 x 200 view.
bool draw(ZoomCache &cache, QImage &target, const QImage &picture, QPoint origin = QPoint(0, 0))
{
    QPainter p(&target);
    // Only the part inside the view is asked for. An origin of (-100, 20) leaves x 0 to 299 and y
    // 20 to 199.
    const QRect visible = QRect(origin, QSize(500, 300)).intersected(QRect(0, 0, 300, 200));
    return cache.draw(p, picture, QSize(500, 300), origin, visible, target.devicePixelRatio());
}

} // namespace

// Drives the cache through the draw helper and judges it in two ways: by the pixels that reach the
// view and by lastScaled(), the region scaled during the latest draw, in coordinates of the scaled
// picture. The cache recognises a picture by its cacheKey(), so a repeated draw costs no scaling,
// while an edit has to be announced with the old and the new key before the next draw. When draw
// returns false, the caller has to paint the picture itself. Each slot starts with a cache of its
// own.
class TestZoomCache : public QObject
{
    Q_OBJECT
private slots:
    void showsThePictureScaled_data();
    void showsThePictureScaled();
    void unchangedPictureIsNotScaledAgain();
    void scrollScalesOnlyWhatCameIntoView();
    void changedAreaIsScaledAgain();
    void unknownPictureStartsAfresh();
    void refusals();
    void refusalLetsGoOfTheKeptPicture_data();
    void refusalLetsGoOfTheKeptPicture();
    void bandsScaleTheSamePixels_data();
    void bandsScaleTheSamePixels();
};

void TestZoomCache::showsThePictureScaled_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::newRow("device pixel ratio 1") << qreal(1);
    QTest::newRow("device pixel ratio 2") << qreal(2);
}

void TestZoomCache::showsThePictureScaled()
{
    QFETCH(qreal, dpr);
    ZoomCache cache;
    QImage target = view(dpr);
    const QImage picture = halves();
    QVERIFY(draw(cache, target, picture, QPoint(-100, 20)));
    // The border of the halves at 250 of the scaled picture: 150 in the view.
    const auto at = [&](int x, int y) { return target.pixelColor(QPoint(x, y) * dpr); };
    QCOMPARE(at(10, 100), Navy);
    // Three pixels to either side of the border, which keeps the check clear of any blending at
    // the border itself.
    QCOMPARE(at(147, 100), Navy);
    QCOMPARE(at(153, 100), Maroon);
    QCOMPARE(at(299, 199), Maroon);
    QCOMPARE(at(10, 10), Grey); // above the picture: what was there stays
}

void TestZoomCache::unchangedPictureIsNotScaledAgain()
{
    ZoomCache cache;
    QImage target = view();
    const QImage picture = halves();
    draw(cache, target, picture);
    QCOMPARE(cache.lastScaled().boundingRect(), QRect(0, 0, 300, 200));
    // Wiping the view makes sure the colours checked below come from the second draw and not from
    // the first.
    target.fill(Grey);
    QVERIFY(draw(cache, target, picture));
    QVERIFY(cache.lastScaled().isEmpty());
    QCOMPARE(target.pixelColor(100, 100), Navy);
    QCOMPARE(target.pixelColor(290, 100), Maroon);
}

void TestZoomCache::scrollScalesOnlyWhatCameIntoView()
{
    ZoomCache cache;
    QImage target = view();
    const QImage picture = halves();
    draw(cache, target, picture);
    target.fill(Grey);
    QVERIFY(draw(cache, target, picture, QPoint(-150, 0)));
    // The view now shows 150 to 449 of the scaled picture. 0 to 299 was kept from the first draw,
    // which leaves 150 new columns from 300 on.
    QCOMPARE(cache.lastScaled(), QRegion(300, 0, 150, 200));
    // View x 90 is 240 in the scaled picture, left of the border at 250; 110 is 260, right of it.
    QCOMPARE(target.pixelColor(90, 100), Navy);
    QCOMPARE(target.pixelColor(110, 100), Maroon);
    QCOMPARE(target.pixelColor(299, 100), Maroon);
}

void TestZoomCache::changedAreaIsScaledAgain()
{
    ZoomCache cache;
    QImage target = view();
    QImage picture = halves();
    draw(cache, target, picture);
    // The key has to be read before painting, because painting on the image gives it a new one.
    // The pair of keys links the edit to the picture the cache holds.
    const qint64 base = picture.cacheKey();
    const QRect changed(100, 100, 100, 100); // scaled: 50..99
    QPainter(&picture).fillRect(changed, Maroon);
    QVERIFY(picture.cacheKey() != base);
    cache.pictureChanged(base, picture.cacheKey(), changed);
    target.fill(Grey);
    QVERIFY(draw(cache, target, picture));
    const QRect again = cache.lastScaled().boundingRect();
    QVERIFY(again.contains(QRect(50, 50, 50, 50)));
    // Smooth scaling lets a changed pixel affect its neighbours, so the region may exceed 50..99,
    // but by no more than 6 pixels on each side: 44 to 105.
    QVERIFY(QRect(44, 44, 62, 62).contains(again));
    QCOMPARE(target.pixelColor(75, 75), Maroon);
    QCOMPARE(target.pixelColor(30, 30), Navy);
    QCOMPARE(target.pixelColor(120, 120), Navy);
    // A change announced for a picture the cache does not keep is ignored.
    QImage other = halves();
    // The old key belongs to another image, so the cache must keep its present key. Had it taken
    // the new one, the next draw would not recognise picture and would scale again.
    cache.pictureChanged(other.cacheKey(), picture.cacheKey() + 1, changed);
    QVERIFY(draw(cache, target, picture));
    QVERIFY(cache.lastScaled().isEmpty());
}

void TestZoomCache::unknownPictureStartsAfresh()
{
    ZoomCache cache;
    QImage target = view();
    draw(cache, target, halves());
    // Same size as the kept picture but never announced, so only the key tells them apart and the
    // whole visible part must be scaled.
    QImage plain(1000, 600, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Maroon);
    target.fill(Grey);
    QVERIFY(draw(cache, target, plain));
    QCOMPARE(cache.lastScaled().boundingRect(), QRect(0, 0, 300, 200));
    QCOMPARE(target.pixelColor(10, 10), Maroon);
    // Partly transparent: the cache keeps no earlier pixels beneath.
    QImage clear(1000, 600, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    target.fill(Grey);
    QVERIFY(draw(cache, target, clear));
    // Maroon here would mean that pixels of the previous picture were left under the transparent
    // one.
    QCOMPARE(target.pixelColor(10, 10), Grey);
}

void TestZoomCache::refusals()
{
    ZoomCache cache;
    QImage fractional = view(1.5);
    // A ratio of 1.5 is refused before anything is painted, so the caller can draw the whole
    // picture without mixing two results.
    QVERIFY(!draw(cache, fractional, halves()));
    QCOMPARE(fractional.pixelColor(10, 10), Grey); // nothing drawn
    QImage target = view();
    QVERIFY(!draw(cache, target, QImage()));
    // Larger than the kept maximum: drawn by the caller.
    QPainter p(&target);
    QVERIFY(!cache.draw(p, halves(), QSize(8192, 8192), QPoint(0, 0), QRect(0, 0, 300, 200), 1));
}

// One row for each reason to refuse; the other arguments of a row are acceptable, so the refusal
// has a single cause.
void TestZoomCache::refusalLetsGoOfTheKeptPicture_data()
{
    QTest::addColumn<QSize>("scaled");
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<bool>("noPicture");
    QTest::newRow("beyond the kept maximum") << QSize(8192, 8192) << qreal(1) << false;
    QTest::newRow("fractional pixel ratio") << QSize(300, 200) << qreal(1.5) << false;
    QTest::newRow("no picture") << QSize(300, 200) << qreal(1) << true;
}

void TestZoomCache::refusalLetsGoOfTheKeptPicture()
{
    QFETCH(QSize, scaled);
    QFETCH(qreal, dpr);
    QFETCH(bool, noPicture);
    ZoomCache cache;
    QImage target = view();
    QVERIFY(draw(cache, target, halves()));
    // Makes sure there is something to let go of; otherwise the last check would pass on an empty
    // cache.
    QVERIFY(cache.holdsPicture());
    // The painter inside the helper has ended by now, which matters because an image takes only
    // one active painter at a time.
    QPainter p(&target);
    QVERIFY(!cache.draw(p, noPicture ? QImage() : halves(), scaled, QPoint(0, 0), QRect(0, 0, 300, 200), dpr));
    QVERIFY(!cache.holdsPicture());
}

void TestZoomCache::bandsScaleTheSamePixels_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<int>("bandHeight");
    for (const qreal dpr : {1.0, 2.0}) {
        // Heights that do not divide the 200 rows of the view leave a shorter band at the end: 7
        // leaves 4 rows, 33 leaves 2 and 199 a single one.
        for (const int bandHeight : {1, 7, 33, 199})
            QTest::addRow("dpr %g, bands of %d", dpr, bandHeight) << dpr << bandHeight;
    }
}

// Scaled in bands of rows on several threads, the view shows pixel for
// pixel what scaling as a whole shows: the first view, a scroll, a changed
// area.
void TestZoomCache::bandsScaleTheSamePixels()
{
    QFETCH(qreal, dpr);
    QFETCH(int, bandHeight);
    // Fine detail: stripes of one pixel and a soft gradient, partly transparent.
    QImage picture(1000, 600, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        // The format has 32 bits per pixel, so a row can be written as QRgb values. They must be
        // premultiplied, since the format stores colours already multiplied by alpha.
        QRgb *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] = qPremultiply(qRgba((x * 37) & 0xFF, (y * 53) & 0xFF, ((x ^ y) & 1) ? 0xFF : 0x20,
                                         x < 200 ? 128 + (y & 0x7F) : 255));
    }
    ZoomCache banded, whole;
    banded.setBandHeight(bandHeight);
    // A band height beyond any picture means one single band, which serves as the reference.
    whole.setBandHeight(std::numeric_limits<int>::max());
    // QVERIFY, QCOMPARE and QFAIL return only from this lambda. The slot would carry on after a
    // failure, hence the currentTestFailed() checks between the calls.
    const auto both = [&](QPoint origin) {
        QImage a = view(dpr), b = view(dpr);
        QVERIFY(draw(banded, a, picture, origin));
        QVERIFY(draw(whole, b, picture, origin));
        // Each call has to cause some scaling, or the comparison would only cover pixels kept from
        // before.
        QVERIFY(!banded.lastScaled().isEmpty());
        QCOMPARE(banded.lastScaled(), whole.lastScaled());
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is %3, scaled whole %4")
                                         .arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16)));
            }
        }
    };
    both(QPoint(-37, 0));
    if (QTest::currentTestFailed())
        return;
    // The view moves from 37..336 by 0..199 to 180..479 by 61..260 in the scaled picture. The
    // overlap is kept, so the new part is an L shape and not one rectangle.
    both(QPoint(-180, -61)); // scrolled: the new part only
    if (QTest::currentTestFailed())
        return;
    const qint64 base = picture.cacheKey();
    // At half size the area is 150..234 by 75..119, and the view starts at 180, so the change is
    // cut by the left edge of the view.
    QPainter(&picture).fillRect(QRect(300, 150, 170, 90), QColor(0, 90, 0, 200));
    banded.pictureChanged(base, picture.cacheKey(), QRect(300, 150, 170, 90));
    whole.pictureChanged(base, picture.cacheKey(), QRect(300, 150, 170, 90));
    both(QPoint(-180, -61));
}

QTEST_MAIN(TestZoomCache)
#include "tst_zoomcache.moc"
