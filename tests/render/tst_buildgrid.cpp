// Window1::BuildGrid: what it stores in the row and in the window.
#include "core/debuglog.h"
#include "core/platform.h"
#include "document/window1.h"
#include "render/busycursor.h"
#include "renderfixture.h"

#include <QTest>

using namespace tessaly;
using tessaly::testing::logTexts;

namespace {

GridRow gridRow(const QString &tileX, const QString &cols)
{
    GridRow r;
    r.text = {tileX, "10", cols, "2", "0", "0", ""};
    r.background = "Full Red";
    return r;
}

} // namespace

class TestBuildGrid : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_window = Window1::instance();
        m_window->document()->removeAllRows();
        m_window->document()->appendRow(gridRow("10", "3"));
        m_window->document()->appendRow(gridRow("20", "4"));
        m_window->mScale = 57;
        DebugLog::instance().setEnabled(true);
        DebugLog::instance().clear();
    }

    void storesPictureAndScaledSize()
    {
        m_window->rebuild = true;
        m_window->BuildGrid(1);
        const QImage pic = m_window->document()->rowAt(1).picture;
        QCOMPARE(pic.size(), QSize(80, 20));
        QCOMPARE(pic.pixelColor(5, 5), QColor(Qt::red));
        QVERIFY(m_window->document()->rowAt(0).picture.isNull());
        QCOMPARE(m_window->scaledWidth, 45); // 80 x 0.57 = 45.6
        QCOMPARE(m_window->scaledHeight, 11);
        QVERIFY(!m_window->rebuild);
        const QStringList lines = logTexts();
        QCOMPARE(lines.first(), QStringLiteral("BuildGrid1"));
        QVERIFY(lines.last().startsWith("BuildGrid in ("));
        QVERIFY(lines.last().endsWith("ms)"));
    }

    void longRenderShowsTheWaitCursor_data()
    {
        QTest::addColumn<QStringList>("cells"); // tile X, tile Y, columns, rows
        QTest::addColumn<bool>("waits");
        QTest::newRow("80 x 20") << QStringList{"20", "10", "4", "2"} << false;
        QTest::newRow("3840 x 2160 of 120 px tiles") << QStringList{"120", "120", "32", "18"} << false;
        QTest::newRow("8000 x 4400: a picture of 35 million pixels") << QStringList{"400", "400", "20", "11"} << true;
        QTest::newRow("a million 1 px tiles with edges") << QStringList{"1", "1", "1000", "1000"} << true;
    }
    void longRenderShowsTheWaitCursor()
    {
        QFETCH(QStringList, cells);
        QFETCH(bool, waits);
        GridRow row = gridRow(cells[0], cells[2]);
        row.text[ColTileY] = cells[1];
        row.text[ColRows] = cells[3];
        row.setCheck(ColGrid, true);
        m_window->document()->setRow(1, row);
        DebugLog::instance().setEnabled(false);
        const int before = BusyCursor::timesShown();
        m_window->BuildGrid(1);
        QVERIFY(!m_window->document()->rowAt(1).picture.isNull());
        QCOMPARE(BusyCursor::timesShown() - before, waits ? 1 : 0);
        // Taken back once the render is done.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void rowOutsideTheListRendersNothing()
    {
        m_window->BuildGrid(1);
        const QImage before = m_window->document()->rowAt(1).picture;
        m_window->scaledWidth = 7;
        m_window->BuildGrid(7);
        QCOMPARE(m_window->document()->rowAt(1).picture, before); // not the last row's
        QVERIFY(m_window->document()->rowAt(0).picture.isNull());
        QCOMPARE(m_window->scaledWidth, 7);
        QVERIFY(logTexts().contains("BuildGrid7"));
        m_window->BuildGrid(-1);
        QCOMPARE(m_window->scaledWidth, 7);
    }

    void emptyList()
    {
        m_window->document()->removeAllRows();
        m_window->rebuild = true;
        m_window->scaledWidth = 9;
        m_window->BuildGrid(0);
        QVERIFY(!m_window->rebuild);
        QCOMPARE(m_window->scaledWidth, 9);
        QVERIFY(logTexts().last().startsWith("BuildGrid in ("));
    }

    void sizeZeroClearsTheOldPicture_data()
    {
        QTest::addColumn<QString>("tileX");
        QTest::addColumn<QString>("cols");
        QTest::addColumn<bool>("noGridLine");
        QTest::newRow("tile width 0") << "0" << "3" << true;
        QTest::newRow("tile width 0.9") << "0.9" << "3" << true;
        QTest::newRow("no columns") << "10" << "0" << false;
        QTest::newRow("too wide") << "200" << "200" << false;
    }
    void sizeZeroClearsTheOldPicture()
    {
        QFETCH(QString, tileX);
        QFETCH(QString, cols);
        QFETCH(bool, noGridLine);
        m_window->BuildGrid(0);
        QVERIFY(!m_window->document()->rowAt(0).picture.isNull());
        m_window->document()->setCellText(0, ColTileX, tileX);
        m_window->document()->setCellText(0, ColCols, cols);
        m_window->scaledWidth = 3;
        DebugLog::instance().clear();
        m_window->BuildGrid(0);
        QVERIFY(m_window->document()->rowAt(0).picture.isNull());
        QCOMPARE(m_window->scaledWidth, 3);
        const QStringList lines = logTexts();
        QCOMPARE(lines.first(), QStringLiteral("BuildGrid0"));
        QCOMPARE(lines.contains("Build no Grid"), noGridLine);
        QVERIFY(!lines.last().startsWith("BuildGrid in ("));
    }

private:
    Window1 *m_window = nullptr;
};

QTEST_MAIN(TestBuildGrid)
#include "tst_buildgrid.moc"
