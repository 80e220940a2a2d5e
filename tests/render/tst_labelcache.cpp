// The pass's shortcuts change no pixel: with texts laid out once and kept,
// fills written straight into the picture and covered tile IDs left out,
// the benchmark's grids and grids of small tiles come out as without them
// (cold and warm cache, in bands and on the calling thread); the IDs of
// large grids, counted from character advances, wrap as measured; a kept text
// draws as drawText draws it; and the cache stays within its capacity
// however many texts pass through it.
#include "core/platform.h"
#include "render/labelcache.h"
#include "render/bandpainting.h"
#include "render/paintcontext.h"
#include "renderfixture.h"

#include <QPainter>
#include <QTest>

using namespace tessaly;
using namespace tessaly::testing;

Q_DECLARE_METATYPE(tessaly::RenderInputs)

namespace {

// The benchmark's grids: every overlay on, tile IDs shown.
RenderInputs everyOption(int tileX, int tileY, double cols, double rows, const QString &name)
{
    return everyBox(tileX, tileY, QString::number(cols, 'g', 17), QString::number(rows, 'g', 17), name);
}

QString firstDifference(const QImage &a, const QImage &b)
{
    return testing::firstDifference(a, b, QStringLiteral("without the cache"));
}

// Draws text as drawText draws it: what the cache must draw.
void drawWithDrawText(QImage &on, const QString &text, double size, bool bold, const QColor &colour,
                      const QPointF &at)
{
    QPainter p(&on);
    p.setFont(programFont(size, bold));
    p.setPen(colour);
    p.drawText(at, text);
}

// A picture of upright stripes in many colours and alphas, over which
// every blend of a text shows.
QImage stripes(int width, int height, int alphaStep)
{
    QImage picture = PaintContext::newPicture(width, height);
    QPainter p(&picture);
    for (int i = 0; i * 50 < width; ++i)
        p.fillRect(QRect(i * 50, 0, 50, height), QColor::fromHsv(i * 47 % 360, 255, 60 + i * 6, 255 - i * alphaStep));
    return picture;
}

struct CacheGuard
{
    ~CacheGuard()
    {
        PaintContext::setShortcuts(true);
        LabelCache::instance().setCapacity(LabelCache::DefaultCapacity);
    }
};

} // namespace

class TestLabelCache : public QObject
{
    Q_OBJECT

private slots:
    void cacheDrawsTheSamePixels_data()
    {
        QTest::addColumn<RenderInputs>("in");
        for (const bool gradient : {false, true}) {
            const char *fill = gradient ? "gradient" : "plain fills";
            RenderInputs in = everyOption(84, 84, 1920.0 / 84, 1080.0 / 84, "Benchmark Wall");
            in.row.setCheck(ColGrad, gradient);
            QTest::addRow("1920x1080, 84 px tiles, %s", fill) << in;
            in = everyOption(84, 84, 3840.0 / 84, 2160.0 / 84, "Benchmark Wall");
            in.row.setCheck(ColGrad, gradient);
            QTest::addRow("3840x2160, 84 px tiles, %s", fill) << in;
            in = everyOption(120, 120, 32, 18, "Benchmark Wall");
            in.row.setCheck(ColGrad, gradient);
            QTest::addRow("3840x2160, 120 px tiles, %s", fill) << in;
        }
        {
            RenderInputs in = everyOption(84, 168, 15.5, 4.5, "Main Wall");
            in.canvas.largeText = false;
            in.halfTileCol = true;
            in.halfTilePos = false;
            in.canvas.tileIdStyle = IdColumnLetters;
            in.canvas.gridNumbers = true;
            in.canvasView = true;
            in.rowIndex = 12;
            QTest::newRow("compact label, letters, grid numbers") << in;
        }
        {
            RenderInputs in = everyOption(37, 23, 12.5, 11.5, "Fractional\\nplaces");
            in.canvas.tileIdStyle = IdSequential;
            QTest::newRow("odd tile sides, sequential IDs, two-line name") << in;
        }
        {
            RenderInputs in = everyOption(8, 8, 60, 40, "Small tiles");
            QTest::newRow("8 px tiles: IDs wrap below their tiles") << in;
        }
        {
            RenderInputs in = everyOption(16, 16, 40, 30, "Stats off");
            in.row.setCheck(ColStats, false);
            QTest::newRow("16 px tiles") << in;
        }
        {
            RenderInputs in = everyOption(1, 1, 300, 200, "One pixel");
            QTest::newRow("1 px tiles") << in;
        }
        {
            RenderInputs in = everyOption(2, 3, 300, 250, "Many tiles");
            QTest::newRow("75000 tiles of 2 x 3 px: IDs measured on several threads") << in;
        }
        {
            RenderInputs in = everyOption(9, 7, 280.5, 250.7, "Many halves");
            in.halfTileCol = true;
            in.canvas.gridNumbers = true;
            in.canvasView = true;
            in.rowIndex = 2;
            QTest::newRow("70000 tiles, half column, picture taller than its tiles, grid numbers") << in;
        }
        {
            RenderInputs in = everyOption(8, 8, 60.7, 40.3, "Uncovered edges");
            in.canvas.tileIdStyle = IdColRow;
            QTest::newRow("8 px tiles, picture wider and taller than its tiles") << in;
        }
        {
            RenderInputs in = everyOption(6, 5, 70.5, 45.5, "Halves");
            in.halfTileCol = true;
            in.canvas.gridNumbers = true;
            in.canvasView = true;
            in.rowIndex = 7;
            QTest::newRow("6 x 5 px tiles, half tiles, grid numbers") << in;
        }
        {
            RenderInputs in = everyOption(8, 8, 50, 30, "Flag");
            in.row.background = QStringLiteral("Freedom Flag");
            QTest::newRow("8 px tiles, flag") << in;
        }
        {
            RenderInputs in = everyOption(8, 8, 50, 30, "See-through");
            in.row.background = QStringLiteral("Transparent");
            QTest::newRow("8 px tiles, transparent fills") << in;
        }
        {
            RenderInputs in = everyOption(8, 8, 50, 30, "Gradient");
            in.row.setCheck(ColGrad, true);
            in.gradStartCol = QColor(10, 20, 30, 100);
            QTest::newRow("8 px tiles, see-through gradient") << in;
        }
        {
            RenderInputs in = everyOption(8, 8, 50, 30, "Override");
            in.bgOveride = QStringLiteral("Cyan");
            in.selectedRow = 0;
            in.win2Open = true;
            QTest::newRow("8 px tiles, live colour override") << in;
        }
        {
            RenderInputs in = everyOption(84, 84, 12, 6, QStringLiteral("Gr\u00F6\u00DFe \u6771\u4EAC"));
            QTest::newRow("name beyond ASCII") << in;
        }
        // Tiles at most two pixels across take their edge as one fill of the
        // whole tile, which then replaces the tile's own fill.
        for (const int mode : {0, 1, 2, 3}) {
            RenderInputs in = everyOption(2, 5, 150.5, 60.5, "Thin tiles");
            in.canvas.gridColour = mode;
            in.halfTilePos = mode % 2 == 0;
            in.halfTileCol = mode < 2;
            QTest::addRow("2 x 5 px tiles, half tiles, edges mode %d", mode) << in;
        }
        {
            RenderInputs in = everyOption(3, 3, 120.5, 90.5, "Odd halves");
            in.row.background = QStringLiteral("White");
            in.canvas.gridColour = 1;
            QTest::newRow("3 px tiles on white: half tiles 1 px across, black edges") << in;
        }
        {
            RenderInputs in = everyOption(1, 2, 250, 150, "Gradient under edges");
            in.row.setCheck(ColGrad, true);
            in.gradStartCol = QColor(200, 20, 30);
            QTest::newRow("1 x 2 px gradient tiles under edges") << in;
        }
        {
            RenderInputs in = everyOption(2, 2, 150, 100, "Flag under edges");
            in.row.background = QStringLiteral("Freedom Flag");
            QTest::newRow("2 px tiles, flag under edges") << in;
        }
        {
            RenderInputs in = everyOption(5, 4, 290.5, 230.5, "Many letters");
            in.canvas.tileIdStyle = IdRowLetters;
            in.canvas.gridNumbers = true;
            in.canvasView = true;
            in.rowIndex = 31;
            in.halfTileCol = true;
            QTest::newRow("67000 tiles, half tiles, row letters, grid numbers: IDs counted on several threads") << in;
        }
        {
            RenderInputs in = everyOption(18, 9, 100, 100.5, "Near the wrap");
            in.canvas.tileIdStyle = IdSequential;
            QTest::newRow("10050 tiles, sequential IDs of four digits fitting, of five wrapping") << in;
        }
    }
    void cacheDrawsTheSamePixels()
    {
        QFETCH(RenderInputs, in);
        CacheGuard guard;
        LabelCache &cache = LabelCache::instance();
        for (const auto painting : {RenderInputs::Painting::Single, RenderInputs::Painting::Bands}) {
            in.painting = painting;
            PaintContext::setShortcuts(false);
            const QImage without = renderGrid(in).picture;
            QVERIFY(!without.isNull());
            PaintContext::setShortcuts(true);
            cache.clear();
            // Cold (texts met), then warming (laid out on the way), then
            // warm (every text kept).
            for (const char *state : {"cold", "warming", "warm"}) {
                const QString diff = firstDifference(without, renderGrid(in).picture);
                if (!diff.isEmpty())
                    QFAIL(qPrintable(QStringLiteral("%1 cache, %2: %3")
                                         .arg(QLatin1String(state),
                                              painting == RenderInputs::Painting::Single ? "single" : "bands", diff)));
                QVERIFY(cache.size() > 0); // the texts went through the cache
            }
        }
    }

    void idLinesCountAsMeasured_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<bool>("bold");
        for (const int tile : {1, 8, 16, 45, 84, 120, 333}) {
            for (const bool bold : {false, true})
                QTest::addRow("%d px tiles%s", tile, bold ? ", bold" : "") << tile << bold;
        }
    }
    void idLinesCountAsMeasured()
    {
        // The IDs of a grid of more tiles than the cache holds are counted
        // from the font's character advances: the lines they take at wrap
        // widths at, just around and well off their width are those
        // measured with the font.
        QFETCH(int, tile);
        QFETCH(bool, bold);
        CacheGuard guard;
        const double size = tileIdTextSize(20, 20 * tile, tile, tile);
        QImage probe = PaintContext::newPicture(1, 1);
        PaintRecording unused;
        PaintContext ctx(&probe, &unused);
        ctx.setTextSize(size);
        ctx.setBold(bold);
        ctx.setKeepTexts(false);
        QStringList texts;
        for (const int style : {IdRowCol, IdColRow, IdColumnLetters, IdRowLetters, IdSequential}) {
            for (const auto &[r, c] : {std::pair<qint64, qint64>{1, 1}, {7, 12}, {45, 130}, {999, 3001}})
                texts << tileLabel(style, r, c, 4000);
        }
        texts << QStringLiteral("12.45,7") << QStringLiteral("3.A,100") << QStringLiteral("1E+15");
        for (const QString &text : texts) {
            PaintContext::setShortcuts(false);
            const double width = ctx.stringWidth(text);
            QVERIFY(width > 0);
            QList<double> wraps{width / 4, width / 2, width - 2, width + 2, double(tile), double(tile) - 1};
            for (const double near : {1.0 / 64, 1.0 / 32, 1.0 / 16, 1.0 / 8, 0.5, 1.0})
                wraps << width - near << width + near;
            wraps << width;
            for (const double wrap : wraps) {
                PaintContext::setShortcuts(false);
                const int measured = ctx.lineCount(text, wrap);
                PaintContext::setShortcuts(true);
                const int counted = ctx.lineCount(text, wrap);
                if (counted != measured)
                    QFAIL(qPrintable(QStringLiteral("\"%1\" at %2 (width %3): %4 lines, measured %5")
                                         .arg(text).arg(wrap, 0, 'g', 17).arg(width, 0, 'g', 17)
                                         .arg(counted).arg(measured)));
            }
        }
    }

    void keptTextDrawsAsDrawText()
    {
        // Fractional places, sizes drawn from the glyph cache and as
        // outlines (large text), bold, see-through colours, kerned pairs.
        CacheGuard guard;
        LabelCache::instance().clear();
        QImage expected = PaintContext::newPicture(900, 700);
        expected.fill(QColor(40, 90, 160));
        QImage actual = expected.copy();
        const QStringList texts{"1,1", "15,4", "Benchmark Wall 3840x2160 P2.6 45 tiles", "AV,To 11", "Wg.yj"};
        int k = 0;
        for (const double size : {8.0, 9.6, 16.8, 26.0, 70.0, 250.0}) {
            for (const bool bold : {false, true}) {
                for (const QString &text : texts) {
                    const QPointF at(3 + std::fmod(k * 71.37, 800.0), 20 + std::fmod(k * 13.71, 660.0));
                    const QColor colour = QColor::fromHsv(k * 37 % 360, 200, 255, k % 3 ? 255 : 127);
                    ++k;
                    drawWithDrawText(expected, text, size, bold, colour, at);
                    QPainter a(&actual);
                    a.setFont(programFont(size, bold));
                    a.setPen(colour);
                    // Left to drawText the first time; laid out and kept the second.
                    QVERIFY(!LabelCache::instance().draw(a, text, size, bold, at));
                    QVERIFY(LabelCache::instance().draw(a, text, size, bold, at));
                }
            }
        }
        QCOMPARE(firstDifference(expected, actual), QString());
    }

    void largeTextPictureDrawsAsDrawText()
    {
        // Text above the glyph cache's limit, filled once into a picture of
        // its own and that picture drawn, over a background of many colours
        // (so that every blend shows): opaque and see-through colours,
        // fractional places, bold, kerned pairs, descenders.
        CacheGuard guard;
        LabelCache &cache = LabelCache::instance();
        cache.clear();
        QImage expected = stripes(1500, 1100, 5);
        QImage actual = expected.copy();
        const QStringList texts{"Benchmark Wall", "AV,To Wg.yj", "1,1"};
        int k = 0;
        for (const double size : {64.5, 65.0, 90.3, 180.0, 250.0}) {
            for (const bool bold : {false, true}) {
                for (const QString &text : texts) {
                    QVERIFY(LabelCache::drawsAsOutlines(size));
                    const QPointF at(std::fmod(k * 97.37, 700.0), size + std::fmod(k * 23.71, 1100.0 - 1.5 * size));
                    const QColor colour = k % 3 ? QColor::fromHsv(k * 37 % 360, 200, 255)
                                                : colourFromValue(0x7F000000u); // the drop shadow
                    ++k;
                    drawWithDrawText(expected, text, size, bold, colour, at);
                    // Twice: made, then kept.
                    for (int pass = 0; pass < 2; ++pass) {
                        QPoint corner;
                        const QImage picture = cache.textPicture(text, size, bold, colour, at, actual.dotsPerMeterX(),
                                                                 actual.dotsPerMeterY(), &corner);
                        QVERIFY2(!picture.isNull(), qPrintable(text));
                        if (pass == 1) {
                            QPainter a(&actual);
                            a.drawImage(corner, picture);
                        }
                    }
                }
            }
        }
        QCOMPARE(firstDifference(expected, actual), QString());
        QVERIFY(cache.maskBytes() > 0);

        // Not for such text: below the limit, left of or above the picture.
        QPoint corner;
        QVERIFY(cache.textPicture("Wall", 40, false, Qt::white, QPointF(10, 100), 2835, 2835, &corner).isNull());
        QVERIFY(cache.textPicture("Wall", 100, false, Qt::white, QPointF(-3, 100), 2835, 2835, &corner).isNull());
        QVERIFY(cache.textPicture("Wall", 100, false, Qt::white, QPointF(3, -0.5), 2835, 2835, &corner).isNull());
    }

    void seeThroughLargeTextDrawsAsDrawText_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("bold");
        QTest::newRow("drop shadow, 250") << colourFromValue(0x7F000000u) << 250.0 << true;
        QTest::newRow("orange half through, 90.3") << QColor(230, 120, 20, 128) << 90.3 << false;
        QTest::newRow("white nearly opaque, 180") << QColor(255, 255, 255, 254) << 180.0 << true;
        QTest::newRow("blue faint, 65") << QColor(0, 40, 255, 9) << 65.0 << false;
        QTest::newRow("grey barely there, 120") << QColor(128, 128, 128, 1) << 120.0 << true;
        QTest::newRow("green, 64.5") << QColor(10, 200, 60, 200) << 64.5 << false;
    }

    void seeThroughLargeTextDrawsAsDrawText()
    {
        // A see-through colour's picture is made from the opaque one's
        // coverage: drawn over a background of many colours, it gives the
        // pixels of drawText in that colour, at fractional places.
        QFETCH(QColor, colour);
        QFETCH(double, size);
        QFETCH(bool, bold);
        CacheGuard guard;
        LabelCache &cache = LabelCache::instance();
        cache.clear();
        QImage expected = stripes(1400, 700, 7);
        QImage actual = expected.copy();
        int k = 0;
        for (const QString &text : {QStringLiteral("Benchmark Wall"), QStringLiteral("AV,To Wg.yj"), QStringLiteral("1,1")}) {
            const QPointF at(17.3 + 101.7 * k, size + 0.41 + 1.5 * k);
            ++k;
            drawWithDrawText(expected, text, size, bold, colour, at);
            QPoint corner;
            const QImage picture = cache.textPicture(text, size, bold, colour, at, actual.dotsPerMeterX(),
                                                     actual.dotsPerMeterY(), &corner);
            QVERIFY2(!picture.isNull(), qPrintable(text));
            QPainter(&actual).drawImage(corner, picture);
        }
        QCOMPARE(firstDifference(expected, actual), QString());
    }

    void largeTextPicturesStayWithinTheirBytes()
    {
        CacheGuard guard;
        LabelCache &cache = LabelCache::instance();
        cache.clear();
        // Names at the largest size, each some 2 MB as a picture.
        qint64 most = 0;
        for (int i = 0; i < 80; ++i) {
            QPoint corner;
            const QImage picture = cache.textPicture(QStringLiteral("Main Wall %1").arg(i), 250, true, Qt::white,
                                                     QPointF(20, 300), 2835, 2835, &corner);
            QVERIFY(!picture.isNull());
            most = std::max(most, cache.maskBytes());
        }
        QVERIFY2(most <= LabelCache::MaskBytes, qPrintable(QString::number(most)));
        QVERIFY(most > LabelCache::MaskBytes / 2);
    }

    void thousandNamesStayAtTheCap()
    {
        CacheGuard guard;
        LabelCache &cache = LabelCache::instance();
        cache.clear();
        cache.setCapacity(200);
        int most = 0;
        for (int i = 0; i < 1000; ++i) {
            RenderInputs in = grid(12, 12, "3", "2");
            in.row.text[ColName] = QStringLiteral("Wall %1").arg(i);
            in.row.setCheck(ColIDs, true);
            // Twice: a text met again is laid out and its glyphs kept too.
            for (int pass = 0; pass < 2; ++pass)
                QVERIFY(!renderGrid(in).picture.isNull());
            most = std::max(most, cache.size());
        }
        // Widths, glyphs and texts met once: at most the capacity of each, and full.
        QVERIFY2(most <= 3 * 200, qPrintable(QString::number(most)));
        QCOMPARE(cache.size(), 3 * 200);
    }
};

QTEST_MAIN(TestLabelCache)
#include "tst_labelcache.moc"
