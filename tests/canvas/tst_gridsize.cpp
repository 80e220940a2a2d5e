// One grid size everywhere: the size GridRow gives is the rendered picture's
// size, the mask hole's, the rectangle a later grid clears in the cursor
// picture and the area the view maps to tiles.
#include "canvas/composer.h"
#include "canvas/viewmath.h"
#include "render/renderer.h"

#include <QtTest>

using namespace tessaly;

namespace {

const QPoint Origin(10, 20);

GridRow gridRow(const QString &tileX, const QString &tileY, const QString &cols, const QString &rows,
                QPoint at = Origin)
{
    GridRow g;
    g.text = {tileX, tileY, cols, rows, QString::number(at.x()), QString::number(at.y()), QStringLiteral("G")};
    return g;
}

CompositionInputs canvasInputs()
{
    CompositionInputs in;
    in.outH = QStringLiteral("1920");
    in.outV = QStringLiteral("1080");
    in.raster = false;
    in.TP = 6;
    in.prefs.fullcursor = true;
    return in;
}

bool isClear(const QImage &image, QPoint p) { return image.pixelColor(p).alpha() == 0; }
bool isWhite(const QImage &image, QPoint p) { return image.pixelColor(p) == QColor(255, 255, 255); }

// The picture holds a transparent hole of exactly `size` at Origin.
void verifyHole(const QImage &image, QSize size)
{
    QVERIFY(!image.isNull());
    if (size.isEmpty()) {
        QVERIFY(!isClear(image, Origin));
        return;
    }
    const QPoint last = Origin + QPoint(size.width() - 1, size.height() - 1);
    QVERIFY(isClear(image, Origin));
    QVERIFY(isClear(image, last));
    QVERIFY(!isClear(image, last + QPoint(1, 0)));
    QVERIFY(!isClear(image, last + QPoint(0, 1)));
}

} // namespace

class TestGridSize : public QObject
{
    Q_OBJECT

private slots:
    void sizeAgrees_data();
    void sizeAgrees();
    void farOffsets_data();
    void farOffsets();
};

void TestGridSize::sizeAgrees_data()
{
    QTest::addColumn<QString>("tileX");
    QTest::addColumn<QString>("tileY");
    QTest::addColumn<QString>("cols");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QSize>("size");

    QTest::newRow("84 x 84 tiles, 15 by 10") << "84" << "84" << "15" << "10" << QSize(1260, 840);
    QTest::newRow("tile 84.5 takes whole pixels") << "84.5" << "84.5" << "10" << "10" << QSize(840, 840);
    QTest::newRow("15.5 columns: a half column") << "84" << "84" << "15.5" << "4" << QSize(1302, 336);
    QTest::newRow("4.5 rows: a half row") << "84" << "84" << "6" << "4.5" << QSize(504, 378);
    QTest::newRow("4.50 rows: a half row too") << "84" << "84" << "6" << "4.50" << QSize(504, 378);
    QTest::newRow("odd tile with halves") << "85" << "85" << "3.5" << "4.5" << QSize(297, 382);
    QTest::newRow("0.9 of a column") << "84" << "84" << "0.9" << "4" << QSize(75, 336);
    QTest::newRow("-3 columns refused") << "84" << "84" << "-3" << "4" << QSize(-252, 336);
    QTest::newRow("tile abc refused") << "abc" << "84" << "15" << "10" << QSize(0, 840);
}

void TestGridSize::sizeAgrees()
{
    QFETCH(QString, tileX);
    QFETCH(QString, tileY);
    QFETCH(QString, cols);
    QFETCH(QString, rows);
    QFETCH(QSize, size);
    const GridRow row = gridRow(tileX, tileY, cols, rows);
    QCOMPARE(row.pictureSize(), size);
    const bool valid = !size.isEmpty();

    // The renderer.
    RenderInputs render;
    render.row = row;
    render.painting = RenderInputs::Painting::Single;
    const RenderResult rendered = renderGrid(render);
    QCOMPARE(rendered.outcome == RenderResult::Outcome::Rendered, valid);
    if (valid)
        QCOMPARE(rendered.picture.size(), size);

    // The mask picture, and the canvas in mask mode with all grids and solo.
    CompositionInputs in = canvasInputs();
    in.grids << row;
    verifyHole(composeMask(in), size);
    in.maskMode = true;
    for (bool solo : {false, true}) {
        in.gridSolo = solo;
        in.selectedRow = solo ? 0 : -1;
        CanvasComposer composer;
        QImage canvas;
        QVERIFY(composer.compose(in, canvas).ok);
        verifyHole(canvas, size);
    }

    // The cursor picture: the grid clears its rectangle of what earlier
    // grids drew. Two earlier grids of no size run their full origin lines
    // through its last row and its last column and on past them.
    CompositionInputs cursor = canvasInputs();
    if (valid) {
        const QPoint last = Origin + QPoint(size.width() - 1, size.height() - 1);
        cursor.grids << gridRow("0", "0", "1", "1", QPoint(last.x() + 20, last.y()))
                     << gridRow("0", "0", "1", "1", QPoint(last.x(), last.y() + 20)) << row;
        const QImage picture = composeCursor(cursor, nullptr);
        QVERIFY(!picture.isNull());
        QVERIFY(isClear(picture, last));
        QVERIFY(isClear(picture, last - QPoint(1, 0)));
        QVERIFY(isWhite(picture, last + QPoint(1, 0)));
        QVERIFY(isWhite(picture, last + QPoint(0, 1)));
    } else {
        const QPoint through = Origin + QPoint(100, 100);
        cursor.grids << gridRow("0", "0", "1", "1", through) << row;
        const QImage picture = composeCursor(cursor, nullptr);
        QVERIFY(!picture.isNull());
        QVERIFY(isWhite(picture, through - QPoint(40, 0)));
    }

    // The view maps points on the picture, and only those, to tiles (a
    // grid of less than one tile has none).
    const TileLayout layout{row.tileW(), row.tileH(), row.cols(), row.rows(), false, true};
    const QPoint last(size.width() - 1, size.height() - 1);
    const bool hasTiles = valid && row.laidOutCols() >= 1 && row.laidOutRows() >= 1;
    QCOMPARE(tileAtPoint(last, 0, 0, 100, layout).has_value(), hasTiles);
    if (valid) {
        QVERIFY(!tileAtPoint(last + QPoint(1, 0), 0, 0, 100, layout));
        QVERIFY(!tileAtPoint(last + QPoint(0, 1), 0, 0, 100, layout));
    }
}

void TestGridSize::farOffsets_data()
{
    QTest::addColumn<QString>("ox");
    QTest::addColumn<QString>("oy");
    QTest::addColumn<int>("maskOffset");
    const QString far = QStringLiteral("99999999999");
    const QString nearFar = QStringLiteral("-99999999999");
    QTest::newRow("far right and down") << far << far << std::numeric_limits<int>::max();
    QTest::newRow("far left and up") << nearFar << nearFar << std::numeric_limits<int>::min();
    QTest::newRow("far left, far down") << nearFar << far << std::numeric_limits<int>::max();
    QTest::newRow("far right, far up") << far << nearFar << std::numeric_limits<int>::min();
}

// Offsets far beyond any canvas draw nothing on it and break nothing, in
// every picture and mode, whatever the mask offset.
void TestGridSize::farOffsets()
{
    QFETCH(QString, ox);
    QFETCH(QString, oy);
    QFETCH(int, maskOffset);
    GridRow far = gridRow(QStringLiteral("84"), QStringLiteral("84"), QStringLiteral("15"), QStringLiteral("10"));
    far.text[ColOffsetX] = ox;
    far.text[ColOffsetY] = oy;
    far.picture = QImage(far.pictureSize(), QImage::Format_ARGB32_Premultiplied);
    far.picture.fill(QColor(0, 0, 120));
    for (int offset : {far.offsetX(), far.offsetY()})
        QVERIFY(offset >= -MaxGridOffset && offset <= MaxGridOffset);

    CompositionInputs in = canvasInputs();
    in.originCursor = true;
    in.prefs.brCursor = true;
    in.prefs.maskOffset = maskOffset;
    in.grids << far << far;
    const QPoint centre(960, 540);
    for (bool mask : {false, true}) {
        for (bool solo : {false, true}) {
            in.maskMode = mask;
            in.gridSolo = solo;
            in.selectedRow = solo ? 1 : -1;
            CanvasComposer composer;
            QImage canvas;
            QVERIFY(composer.compose(in, canvas).ok);
            QCOMPARE(canvas.pixelColor(centre), QColor(0, 0, 0));
            // Again from the kept picture, with the first grid changed.
            in.grids[0].text[ColName] = QStringLiteral("H");
            QVERIFY(composer.compose(in, canvas).ok);
            QCOMPARE(canvas.pixelColor(centre), QColor(0, 0, 0));
            in.grids[0].text[ColName] = QStringLiteral("G");
        }
    }
    const QImage cursor = composeCursor(in, nullptr);
    QVERIFY(!cursor.isNull());
    QVERIFY(isClear(cursor, centre));
    const QImage mask = composeMask(in);
    QVERIFY(!mask.isNull());
    QVERIFY(!isClear(mask, centre));
}

QTEST_MAIN(TestGridSize)
#include "tst_gridsize.moc"
