#include "core/picturenames.h"

#include <QTest>

using namespace tessaly;

class TestPictureNames : public QObject
{
    Q_OBJECT
private slots:
    void names_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("canvasName");
        QTest::addColumn<QString>("gridName");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("expected");
        QTest::newRow("canvas") << "canvas" << "Main" << "" << 1920 << 1080 << "Canvas-Main 1920x1080.png";
        QTest::newRow("canvas, empty name") << "canvas" << "" << "" << 1920 << 1080 << "Canvas- 1920x1080.png";
        QTest::newRow("solo keeps marks") << "solo" << "Main" << ">Left\\n" << 1920 << 1080
                                          << "Canvas-Main >Left\\n-1920x1080.png";
        QTest::newRow("mask") << "mask" << "Main" << "" << 1920 << 1080 << "Canvas-Mask-Main 1920x1080.png";
        QTest::newRow("cursor") << "cursor" << "Main" << "" << 8 << 9 << "Canvas-Cursor-Main 8x9.png";
        QTest::newRow("grid cleaned") << "grid" << "" << ">Stage\\nLeft" << 1344 << 672
                                      << "Grid-Stage Left-1344x672.png";
        QTest::newRow("grid, second mark stays") << "grid" << "" << "a\\nb\\nc" << 1 << 2 << "Grid-a b\\nc-1x2.png";
        QTest::newRow("grid, middle >") << "grid" << "" << "a>b>c" << 1 << 2 << "Grid-ab>c-1x2.png";
        QTest::newRow("grid, slash and controls") << "grid" << "" << "../x/\ty\x01z\u0085" << 3 << 4
                                                  << "Grid-..xyz-3x4.png";
        QTest::newRow("canvas, slash") << "canvas" << "/etc/passwd" << "" << 1 << 1 << "Canvas-etcpasswd 1x1.png";
        QTest::newRow("solo, slash in grid") << "solo" << "a/b" << "c/d" << 1 << 1 << "Canvas-ab cd-1x1.png";
        QTest::newRow("double quote made single; <>, & stay") << "canvas" << "\"<a&b>'" << "" << 1 << 1
                                                             << "Canvas-'<a&b>' 1x1.png";
        QTest::newRow("grid, double quotes") << "grid" << "" << "Wall \"B\"" << 5 << 6 << "Grid-Wall 'B'-5x6.png";
        QTest::newRow("solo, double quotes") << "solo" << "Main \"Stage\"" << "Wall \"B\"" << 5 << 6
                                             << "Canvas-Main 'Stage' Wall 'B'-5x6.png";
        QTest::newRow("mask, double quotes") << "mask" << "\"" << "" << 5 << 6 << "Canvas-Mask-' 5x6.png";
        QTest::newRow("cursor, double quotes") << "cursor" << "\"" << "" << 5 << 6 << "Canvas-Cursor-' 5x6.png";
    }
    void names()
    {
        QFETCH(QString, kind);
        QFETCH(QString, canvasName);
        QFETCH(QString, gridName);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, expected);
        QString got;
        if (kind == "canvas")
            got = canvasPictureName(canvasName, width, height);
        else if (kind == "solo")
            got = soloCanvasPictureName(canvasName, gridName, width, height);
        else if (kind == "mask")
            got = maskPictureName(canvasName, width, height);
        else if (kind == "cursor")
            got = cursorPictureName(canvasName, width, height);
        else
            got = gridPictureName(gridName, width, height);
        QCOMPARE(got, expected);
    }
};

QTEST_APPLESS_MAIN(TestPictureNames)
#include "tst_picturenames.moc"
