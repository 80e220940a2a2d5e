// The checkerboard backdrop: colours in both appearances and full coverage.
#include "canvas/checkerboard.h"

#include <QtTest>

using namespace tessaly;

// Checks by pixels the checkerboard that makeCheckerboard() returns as a new image and
// drawCheckerboard() paints into an existing one. Colours are compared with literal values, so a
// changed constant shows up, while coverage is checked pixel by pixel against the Checkerboard
// colours and the parity of column plus row. The last test tells logical pixels from device
// pixels.
class TestCheckerboard : public QObject
{
    Q_OBJECT
private slots:
    void colours_data();
    void colours();
    void coversEveryPixel_data();
    void coversEveryPixel();
    void devicePixelRatio();
};

void TestCheckerboard::colours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("first");
    QTest::newRow("dark mode") << true << QColor(0x3B, 0x3B, 0x3B);
    QTest::newRow("light mode") << false << QColor(0x21, 0x21, 0x21);
}

void TestCheckerboard::colours()
{
    QFETCH(bool, dark);
    QFETCH(QColor, first);
    const QImage board = makeCheckerboard(QSize(960, 385), 1.0, dark);
    QCOMPARE(board.size(), QSize(960, 385));
    // The second colour is the same in both appearances; the first one changes.
    const QColor second(0x2B, 0x2B, 0x2B);
    QCOMPARE(board.pixelColor(10, 10), first);  // square (0, 0)
    QCOMPARE(board.pixelColor(30, 10), second); // square (1, 0)
    QCOMPARE(board.pixelColor(10, 30), second); // square (0, 1)
    QCOMPARE(board.pixelColor(30, 30), first);  // square (1, 1)
    QCOMPARE(board.pixelColor(19, 0), first);
    QCOMPARE(board.pixelColor(20, 0), second);
    // The corner square is cut off: 959 / 20 is 47 and 384 / 20 is 19, the sum 66 is even, so the
    // first colour is due.
    QCOMPARE(board.pixelColor(959, 384), QColor(((959 / 20 + 384 / 20) % 2) ? second : first));
    // Light mode's first colour is darker than the second, dark mode's lighter.
    QCOMPARE(first.lightness() > second.lightness(), dark);
}

void TestCheckerboard::coversEveryPixel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("960 x 385") << QSize(960, 385);
    // 990 is 49 squares and 10 pixels: the cut strip is column 49, which has the second colour in
    // even rows.
    QTest::newRow("990 wide: right strip of even rows") << QSize(990, 100);
    // Here column 48 is cut, so the second colour falls in odd rows.
    QTest::newRow("970 wide: right strip of odd rows") << QSize(970, 100);
    QTest::newRow("odd size") << QSize(7, 13);
}

void TestCheckerboard::coversEveryPixel()
{
    QFETCH(QSize, size);
    // A buffer full of old content: every pixel must be redrawn.
    QImage board(size, QImage::Format_RGB32);
    // Magenta is neither square colour, so a pixel left undrawn fails.
    board.fill(QColor(255, 0, 255));
    drawCheckerboard(board, false);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool firstSquare = ((x / 20) + (y / 20)) % 2 == 0;
            const QColor expected = firstSquare ? Checkerboard::firstColour(false) : Checkerboard::secondColour();
            if (board.pixelColor(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is not the checkerboard").arg(x).arg(y)));
        }
    }
}

void TestCheckerboard::devicePixelRatio()
{
    // Squares are 20 logical pixels: 40 device pixels at a ratio of 2.
    const QImage board = makeCheckerboard(QSize(100, 50), 2.0, true);
    QCOMPARE(board.size(), QSize(200, 100));
    QCOMPARE(board.pixelColor(39, 0), Checkerboard::firstColour(true));
    QCOMPARE(board.pixelColor(40, 0), Checkerboard::secondColour());
}

QTEST_MAIN(TestCheckerboard)
#include "tst_checkerboard.moc"
