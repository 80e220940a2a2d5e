// Painting in bands on several threads gives the very pixels of painting on
// the calling thread as the pass goes: varied grids are rendered both ways
// (and with several band heights, most of them not dividing the picture's
// height) and the pictures compared whole. A grid of very many tiles is
// painted as the pass goes, with the same pixels.
#include "core/debuglog.h"
#include "render/bandpainting.h"
#include "render/paintcontext.h"
#include "render/picturememory.h"
#include "renderfixture.h"

#include <QLinearGradient>
#include <QTest>

#include <climits>

using namespace tessaly;
using namespace tessaly::testing;

Q_DECLARE_METATYPE(tessaly::RenderInputs)
Q_DECLARE_METATYPE(QList<tessaly::RenderInputs>)

namespace {

// Stripes one pixel wide and high: a scaled copy that samples one row or
// column off shows at once.
QImage stripedBars()
{
    QImage bars(1920, 330, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < bars.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(bars.scanLine(y));
        for (int x = 0; x < bars.width(); ++x)
            line[x] = qRgb((x * 37) & 0xFF, (y * 53) & 0xFF, ((x ^ y) & 1) ? 0xFF : 0x20);
    }
    return bars;
}

// A logo with soft edges and see-through parts, scaled smoothly by the pass.
QImage softLogo()
{
    QImage logo(300, 170, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 300, 170);
    g.setColorAt(0, QColor(255, 0, 0, 255));
    g.setColorAt(0.5, QColor(0, 255, 0, 120));
    g.setColorAt(1, QColor(0, 0, 255, 255));
    p.setBrush(g);
    p.setPen(QPen(Qt::white, 3));
    p.drawEllipse(QRectF(5, 5, 290, 160));
    return logo;
}

RenderInputs everything(int tileX, int tileY, const QString &cols, const QString &rows, const QString &background,
                        const QString &name)
{
    RenderInputs in = everyBox(tileX, tileY, cols, rows, name, background);
    in.canvas.textColour = labelColour();
    in.logo = softLogo();
    in.colorbars = stripedBars();
    in.blank = {{0, 2, 2, true}, {0, 3, 1, true}, {1, 1, 1, true}};
    return in;
}

// A million tiles of 2 x 2 px, without IDs (which would take long to draw).
RenderInputs manySmallTiles()
{
    RenderInputs in = everything(2, 2, "1000", "1000", "25% Colour", "Many tiles");
    in.row.setCheck(ColIDs, false);
    return in;
}

} // namespace

class TestRenderBands : public QObject
{
    Q_OBJECT

private slots:
    void init() { DebugLog::instance().setEnabled(false); DebugLog::instance().clear(); }

    void bandsPaintTheSamePixels_data()
    {
        QTest::addColumn<RenderInputs>("in");

        QTest::newRow("every option, two-line large name, half column left, half row bottom")
            << everything(40, 30, "15.5", "9.5", "25% Colour", "Main\\nWall");
        {
            RenderInputs in = everything(40, 30, "15.5", "9.5", "Rainbow", "Main Wall");
            in.canvas.largeText = false;
            in.halfTileCol = true;
            in.halfTilePos = false;
            in.canvas.tileIdStyle = IdColumnLetters;
            in.canvas.gridColour = 2;
            QTest::newRow("compact label, half column right, half row top, letters") << in;
        }
        {
            RenderInputs in = everything(37, 23, "12.5", "11.5", "Rainbow", "Gradient");
            in.row.setCheck(ColGrad, true);
            in.gradStartCol = QColor(10, 20, 30, 200);
            QTest::newRow("gradient tiles with half tiles") << in;
        }
        {
            RenderInputs in = everything(600, 500, "1.5", "1.5", "Full RGB", "Big gradient tiles");
            in.row.setCheck(ColGrad, true);
            QTest::newRow("gradient tiles above 512 x 512 (stretched column)") << in;
        }
        {
            RenderInputs in = everything(50, 50, "16", "6.5", "Full H Colour sweep", "Sweep");
            in.canvas.tileIdStyle = IdSequential;
            QTest::newRow("H sweep, sequential IDs") << in;
        }
        {
            RenderInputs in = everything(50, 45, "9", "7", "Full V Colour sweep", "V sweep");
            in.canvas.tileIdStyle = IdRowLetters;
            in.canvas.gridColour = 1;
            QTest::newRow("V sweep, edges mode 1") << in;
        }
        {
            RenderInputs in = everything(48, 48, "8", "4.5", "Freedom Flag", "Flag through blanked tiles");
            in.canvas.gridColour = 1;
            QTest::newRow("flag, blanked tiles") << in;
        }
        {
            RenderInputs in = everything(168, 84, "4", "10", "25% Colour", "Tall grid");
            in.logoCenter = true;
            in.logoOpacity = 40;
            QTest::newRow("tall grid, centred logo, compact two parts") << in;
        }
        {
            RenderInputs in = everything(84, 84, QString::number(1920.0 / 84, 'g', 17),
                                         QString::number(1080.0 / 84, 'g', 17), "25% Colour",
                                         QStringLiteral("Gr\u00F6\u00DFe \u2014 \u6771\u4EAC Wall"));
            in.canvas.gridNumbers = true;
            in.canvasView = true;
            in.rowIndex = 3;
            in.blank = {{3, 5, 7, true}, {3, 13, 23, true}};
            in.brCursor = true;
            in.defRasterSize = 3;
            QTest::newRow("1920 x 1080, grid numbers, name beyond ASCII") << in;
        }
        {
            RenderInputs in = everything(84, 84, "20", "10", "50% CMY", "Live override");
            in.bgOveride = QStringLiteral("Magenta");
            in.selectedRow = 0;
            in.win2Open = true;
            in.canvas.dropShadow = false;
            QTest::newRow("live colour override, no shadow") << in;
        }
        QTest::newRow("3 x 3, every option") << everything(3, 3, "1", "1", "25% Colour", "Tiny");
        QTest::newRow("one-pixel half tiles") << everything(1, 1, "2.5", "2.5", "25% Colour", "Half");
        {
            RenderInputs in = everything(19, 19, "1", "1", "25% Colour", "No logo, no bars");
            in.logo = QImage();
            in.colorbars = QImage();
            QTest::newRow("19 x 19 without logo and bars") << in;
        }
    }
    void bandsPaintTheSamePixels()
    {
        QFETCH(RenderInputs, in);
        in.painting = RenderInputs::Painting::Single;
        const RenderResult single = renderGrid(in);
        QCOMPARE(single.outcome, RenderResult::Outcome::Rendered);
        // A picture with something in it: not every pixel alike.
        const QImage &s = single.picture;
        QVERIFY(s.pixel(0, 0) != s.pixel(s.width() / 2, s.height() / 2) || s.width() < 4);

        for (const int bandHeight : {0, 1, 7, 50, 100, 1000}) {
            in.painting = RenderInputs::Painting::Bands;
            in.bandHeight = bandHeight;
            const RenderResult banded = renderGrid(in);
            QCOMPARE(banded.outcome, RenderResult::Outcome::Rendered);
            QCOMPARE(banded.picture.format(), s.format());
            QCOMPARE(banded.picture.dotsPerMeterY(), s.dotsPerMeterY());
            if (banded.picture != s) {
                // Name the first pixel that differs, then fail.
                for (int y = 0; y < s.height(); ++y) {
                    for (int x = 0; x < s.width(); ++x) {
                        if (banded.picture.pixel(x, y) != s.pixel(x, y))
                            QFAIL(qPrintable(QStringLiteral("band height %1: pixel (%2,%3) is %4, painted at once %5")
                                                 .arg(bandHeight).arg(x).arg(y)
                                                 .arg(px(banded.picture, x, y), px(s, x, y))));
                    }
                }
            }
            QCOMPARE(banded.colourBarHeight, single.colourBarHeight);
            QCOMPARE(banded.logoRect, single.logoRect);
            QCOMPARE(banded.compactTwoPart, single.compactTwoPart);
        }
    }

    void autoPaintsLargePicturesTheSame()
    {
        // The default way (bands for a picture this large) against the
        // calling thread, at the size the benchmark measures.
        RenderInputs in = everything(84, 84, QString::number(3840.0 / 84, 'g', 17),
                                     QString::number(2160.0 / 84, 'g', 17), "25% Colour", "Benchmark Wall");
        for (const bool gradient : {false, true}) {
            in.row.setCheck(ColGrad, gradient);
            in.painting = RenderInputs::Painting::Single;
            const QImage single = renderGrid(in).picture;
            in.painting = RenderInputs::Painting::Auto;
            QVERIFY(renderGrid(in).picture == single);
        }
    }

    void manyTilesArePaintedAsTheyGo_data()
    {
        QTest::addColumn<RenderInputs>("in");
        QTest::addColumn<bool>("banded"); // painted in bands by default

        QTest::newRow("3840 x 2160 of 84 px tiles, every option")
            << everything(84, 84, QString::number(3840.0 / 84, 'g', 17), QString::number(2160.0 / 84, 'g', 17),
                          "25% Colour", "Wall")
            << true;
        QTest::newRow("16000 x 16000 of 1 px tiles") << everything(1, 1, "16000", "16000", "25% Colour", "Huge") << false;
        QTest::newRow("2000 x 2000 of 2 px tiles, IDs off") << manySmallTiles() << false;
        // Fills only: 447 x 447 tiles of 2 px stay within the limit, 447 x
        // 448 do not; a half row counts as a whole one.
        for (const char *rows : {"447", "447.5"}) {
            RenderInputs in = everything(2, 2, "447", QString::fromLatin1(rows), "25% Colour", "Near");
            in.row.setCheck(ColGrid, false);
            in.row.setCheck(ColIDs, false);
            QTest::addRow("fills only, 447 x %s tiles", rows) << in << (QByteArray(rows) == "447");
        }
    }
    void manyTilesArePaintedAsTheyGo()
    {
        // Painting in bands records the whole pass first; a grid of very
        // many tiles would record gigabytes, so it is painted as it goes.
        QFETCH(RenderInputs, in);
        QFETCH(bool, banded);
        const int width = int(in.row.tileW() * in.row.cols());
        const int height = int(in.row.tileH() * std::ceil(in.row.rows()));
        const qint64 ops = estimatedPaintOps(in, in.row.cols(), in.row.rows(), width, height);
        QCOMPARE(ops <= MaxRecordedOps, banded);
        QCOMPARE(paintsInBands(RenderInputs::Painting::Auto, width, height, ops), banded);
        // Asked for bands, the pass still keeps its recording bounded.
        QCOMPARE(paintsInBands(RenderInputs::Painting::Bands, width, height, ops), banded);
        QVERIFY(!paintsInBands(RenderInputs::Painting::Single, width, height, ops));
    }

    void manyTilesPaintTheSamePixels()
    {
        RenderInputs in = manySmallTiles();
        in.painting = RenderInputs::Painting::Single;
        const RenderResult single = renderGrid(in);
        QCOMPARE(single.outcome, RenderResult::Outcome::Rendered);
        QCOMPARE(single.picture.size(), QSize(2000, 2000));
        in.painting = RenderInputs::Painting::Auto;
        const RenderResult automatic = renderGrid(in);
        QCOMPARE(automatic.outcome, RenderResult::Outcome::Rendered);
        // Neighbouring tiles take neighbouring colours of the pattern.
        QVERIFY(automatic.picture.pixel(1000, 1000) != automatic.picture.pixel(1002, 1000));
        QVERIFY(automatic.picture == single.picture);
    }

    void severalGridsRenderAsOneByOne_data()
    {
        QTest::addColumn<QList<RenderInputs>>("inputs");
        // Grids painted in bands (of several band heights), as they go, and
        // refused, in one list: each is rendered as it is alone.
        QList<RenderInputs> mixed;
        mixed << everything(40, 30, "15.5", "9.5", "25% Colour", "Main\\nWall");
        {
            RenderInputs in = everything(50, 50, "16", "6.5", "Full H Colour sweep", "Sweep");
            in.bandHeight = 7;
            mixed << in;
        }
        mixed << everything(19, 19, "1", "1", "25% Colour", "Small");
        mixed << grid(0, 10, "4", "4"); // no grid
        {
            RenderInputs in = everything(37, 23, "12.5", "11.5", "Rainbow", "Gradient");
            in.row.setCheck(ColGrad, true);
            in.defRasterSize = 100000; // held to its range, as alone
            mixed << in;
        }
        {
            RenderInputs in = everything(48, 48, "8", "4.5", "Freedom Flag", "Flag");
            in.painting = RenderInputs::Painting::Bands;
            in.bandHeight = 50;
            mixed << in;
        }
        {
            RenderInputs in = everything(100, 100, "16", "15", "Transparent", "Transparent");
            in.row.setCheck(ColCircle, true);
            mixed << in;
        }
        QTest::newRow("mixed") << mixed;
        QList<RenderInputs> wall;
        for (int i = 0; i < 8; ++i) {
            RenderInputs in = everything(120, 120, "8", "9", "25% Colour", QStringLiteral("Grid %1").arg(i + 1));
            in.rowIndex = i;
            in.blank = {{i, 1 + i % 3, 2, true}};
            wall << in;
        }
        QTest::newRow("a wall of eight 960 x 1080 grids") << wall;
        QTest::newRow("one grid") << QList<RenderInputs>{wall.first()};
        QTest::newRow("none") << QList<RenderInputs>{};
    }
    void severalGridsRenderAsOneByOne()
    {
        QFETCH(QList<RenderInputs>, inputs);
        const QList<RenderResult> together = renderGrids(inputs);
        QCOMPARE(together.size(), inputs.size());
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            RenderInputs single = inputs[i];
            single.painting = RenderInputs::Painting::Single;
            const RenderResult alone = renderGrid(single);
            const RenderResult &r = together[i];
            QCOMPARE(r.outcome, alone.outcome);
            QCOMPARE(r.picture.size(), alone.picture.size());
            QCOMPARE(r.picture.format(), alone.picture.format());
            QCOMPARE(r.picture.dotsPerMeterX(), alone.picture.dotsPerMeterX());
            if (r.picture != alone.picture) {
                for (int y = 0; y < r.picture.height(); ++y) {
                    for (int x = 0; x < r.picture.width(); ++x) {
                        if (r.picture.pixel(x, y) != alone.picture.pixel(x, y))
                            QFAIL(qPrintable(QStringLiteral("grid %1: pixel (%2,%3) is %4, alone %5")
                                                 .arg(i).arg(x).arg(y)
                                                 .arg(px(r.picture, x, y), px(alone.picture, x, y))));
                    }
                }
            }
            QCOMPARE(r.tileColours, alone.tileColours);
            QCOMPARE(r.colourBarHeight, alone.colourBarHeight);
            QCOMPARE(r.logoRect, alone.logoRect);
            QCOMPARE(r.compactTwoPart, alone.compactTwoPart);
        }
    }

    void picturesOverTwoGigabytes_data()
    {
        QTest::addColumn<bool>("banded");
        QTest::newRow("in bands") << true;
        QTest::newRow("as the pass goes") << false;
    }
    void picturesOverTwoGigabytes()
    {
        QFETCH(bool, banded);
        // A picture of more than 2 GiB: each band is painted through a
        // picture of its own rows. Only the bottom rows are drawn on, so the
        // rest of the (zeroed, untouched) memory is never used.
        const int width = MaxPictureSide, height = 20000; // rows from 16385 on lie past 2 GiB
        QImage picture = PaintContext::newPicture(width, height, true);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.sizeInBytes() > qsizetype(INT_MAX));
        const QImage bars = stripedBars();
        QImage stamp(40, 40, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(QColor(0, 0, 255));
        PaintRecording recording;
        {
            PaintContext g(&picture, banded ? &recording : nullptr);
            g.setColour(QColor(255, 0, 0));
            g.fillRect(32000, height - 100, 50, 50);
            g.drawLine(0, height - 1, width - 1, height - 1);
            // Scaled across a band edge (bands of 128 rows).
            g.drawPicture(bars, 100, height - 300, 960, 165, 0, 0, bars.width(), bars.height());
            g.drawPicture(bars, 20000, height - 200, 3840, 180, 0, 0, bars.width(), bars.height(), true);
            g.drawPicture(stamp, 5000, height - 60);
            g.setTextSize(30);
            g.drawText(QStringLiteral("Bottom"), 8000, height - 20);
        }
        if (banded)
            recording.paint(&picture, PaintRecording::DefaultBandHeight, false);
        QCOMPARE(px(picture, 32010, height - 90), QStringLiteral("#FF0000"));
        QCOMPARE(px(picture, 31990, height - 90), QStringLiteral("#000000FF"));
        QCOMPARE(px(picture, 30000, height - 1), QStringLiteral("#FF0000"));
        QCOMPARE(px(picture, 5020, height - 40), QStringLiteral("#0000FF"));
        QVERIFY(picture.pixel(600, height - 200) == bars.pixel(1000, 200));
        QVERIFY(qAlpha(picture.pixel(21000, height - 100)) == 255);
        QCOMPARE(px(picture, 100, height - 301), QStringLiteral("#000000FF"));
        QCOMPARE(countColour(picture, QRect(8000, height - 60, 200, 60), QColor(255, 0, 0), 0) > 20, true);
    }

    void keptPictureMemoryComesBackClear_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("9.6 MB, cleared on one thread") << QSize(1600, 1500);
        QTest::newRow("67 MB, cleared on several threads, a part of a share left at the end") << QSize(4100, 4100);
    }
    void keptPictureMemoryComesBackClear()
    {
        // A large picture let go leaves its memory for the next one of its
        // size: a picture asked for cleared is fully transparent all the
        // same, and a grid rendered into kept memory is the grid.
        QFETCH(QSize, size); // kept
        const int w = size.width(), h = size.height();
        {
            QImage used = newTransparentPicture(size);
            QVERIFY(!used.isNull());
            used.fill(QColor(200, 10, 10));
        }
        QVERIFY(keptPictureMemory() >= size_t(w) * size_t(h) * 4);
        const QImage again = newTransparentPicture(size);
        for (const QPoint p : {QPoint(0, 0), QPoint(w / 2 - 1, h / 2), QPoint(w - 1, h - 1), QPoint(1234, 5),
                               QPoint(w / 3, h / 4), QPoint(w - 7, h * 3 / 4), QPoint(0, h - 1)})
            QCOMPARE(again.pixel(p), 0u);

        RenderInputs in = grid(100, 100, QString::number(w / 100), QString::number(h / 100));
        in.row.background = QStringLiteral("Transparent");
        in.row.setCheck(ColCircle, true);
        in.painting = RenderInputs::Painting::Bands;
        const QImage fresh = renderGrid(in).picture;
        QCOMPARE(fresh.size(), size);
        for (int i = 0; i < 3; ++i) {
            const QImage kept = renderGrid(in).picture;
            QCOMPARE(kept, fresh);
        }
        QCOMPARE(qAlpha(fresh.pixel(5, 5)), 0); // transparent tiles stay transparent
    }

    void bandsClearWhatFillsLeaveUncovered_data()
    {
        QTest::addColumn<int>("bandHeight");
        QTest::newRow("bands of 7 rows") << 7;
        QTest::newRow("bands of 64 rows") << 64;
        QTest::newRow("one band") << 1000;
    }

    void bandsClearWhatFillsLeaveUncovered()
    {
        // Bands painted over memory that holds an old picture: what no
        // opaque fill writes comes out cleared, the rest as painted at once
        // onto a transparent picture. Fills overlap, leave gaps, reach out
        // of the picture, are see-through, thin, or off whole pixels.
        QFETCH(int, bandHeight);
        const auto draw = [](PaintContext &g) {
            g.setColour(QColor(10, 120, 30));
            g.fillRect(0, 0, 100, 100);
            g.fillRect(60, 40, 100, 100);  // overlaps the first
            g.fillRect(180, 0, 200, 30);   // reaches out on the right
            g.fillRect(-20, 150, 60, 300); // out on the left and the bottom
            g.fillRect(120, 160, 8, 50);   // thin
            g.fillRect(140.5, 160, 40, 40); // off whole pixels
            g.setColour(QColor(200, 200, 0, 128));
            g.fillRect(200, 60, 50, 50); // see-through
            g.setColour(Qt::white);
            g.drawLine(0, 120, 299, 120);
            g.setTextSize(20);
            g.drawText(QStringLiteral("12,7"), 10, 60); // over a fill
            g.setColour(QColor(10, 120, 30));
            g.fillRect(0, 50, 40, 20); // over the text
            g.clearRect(70, 70, 20, 20);
        };
        QImage expected(300, 260, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            PaintContext g(&expected);
            draw(g);
        }
        QImage picture(300, 260, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(250, 0, 250));
        PaintRecording recording;
        {
            PaintContext g(&picture, &recording);
            draw(g);
        }
        recording.paint(&picture, bandHeight, true);
        QCOMPARE(picture, expected);
        QCOMPARE(picture.pixel(250, 200), 0u); // never drawn on
        QCOMPARE(picture.pixel(5, 5), qRgb(10, 120, 30));
    }

    void picturesTellWhetherTheyComeClear()
    {
        // A picture asked for without clearing says whether it is clear all
        // the same: memory new from the system is, kept memory is not (it
        // holds what its last picture left), a small one is not.
        const QSize size(1700, 1500); // 10.2 MB: kept when let go; no other check uses it
        bool transparent = false;
        {
            QImage fresh = PaintContext::newPicture(size.width(), size.height(), false, &transparent);
            QVERIFY(!fresh.isNull());
#ifdef Q_OS_LINUX
            QVERIFY(transparent);
#endif
            if (transparent) {
                for (int y = 0; y < size.height(); y += 97)
                    for (int x = 0; x < size.width(); x += 89)
                        QCOMPARE(fresh.pixel(x, y), 0u);
            }
            fresh.fill(QColor(255, 0, 0));
        }
        const QImage kept = PaintContext::newPicture(size.width(), size.height(), false, &transparent);
        QVERIFY(!transparent);
        QCOMPARE(kept.pixel(17, 23), qRgb(255, 0, 0));
        const QImage cleared = PaintContext::newPicture(size.width() + 1, size.height(), true, &transparent);
        QVERIFY(transparent);
        QCOMPARE(cleared.pixel(1700, 1499), 0u);
        const QImage small = PaintContext::newPicture(30, 20, false, &transparent);
        QVERIFY(!transparent);
    }

    void keptPictureMemoryIsBounded()
    {
        // Pictures of many sizes let go: the memory kept stays within its bound.
        for (int i = 0; i < 40; ++i) {
            QImage picture = newTransparentPicture(QSize(2000 + i, 2000));
            QVERIFY(!picture.isNull());
        }
        QVERIFY(keptPictureMemory() <= size_t(256) << 20);
        QVERIFY(keptPictureMemory() > size_t(128) << 20);
    }

    void bandsKeepTheLogLines()
    {
        // The log lines come from the pass, on the calling thread, in order,
        // whichever way the picture is painted.
        const auto linesOf = [](RenderInputs::Painting painting) {
            DebugLog::instance().clear();
            DebugLog::instance().setEnabled(true);
            RenderInputs in = everything(40, 30, "15.5", "9.5", "Freedom Flag", "Logged");
            in.painting = painting;
            renderGrid(in);
            QStringList texts;
            for (const QString &line : DebugLog::instance().lines())
                texts << line.section(QStringLiteral(" : "), 1);
            return texts;
        };
        const QStringList single = linesOf(RenderInputs::Painting::Single);
        QVERIFY(single.contains(QStringLiteral("Blank tile @2,2")));
        QVERIFY(single.contains(QStringLiteral("Flag fill row 10")));
        QCOMPARE(linesOf(RenderInputs::Painting::Bands), single);
    }
};

QTEST_MAIN(TestRenderBands)
#include "tst_renderbands.moc"
