// The rules for the end of a cell edit: each case records every message
// with the text the edited cell holds while it is shown, the final text,
// and whether the edit is accepted and the LED type dropped.
#include "gridlist/cellrules.h"

#include <QTest>

using namespace tessaly;

// Runs cellEditRules() and centredOffset() over tables of cases without opening a window. rules()
// builds a row from a comma list, puts the typed text into one cell and replays the returned steps
// in order, so that each message is paired with the text the cell holds at that moment. The
// replayed text must agree with the cells in the result, and the other cells must be untouched.
// otherColumnsHaveNoSteps() takes columns where an edit ends without a step, and centring()
// compares one offset per canvas, tile and count.
class TestCellRules : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void otherColumnsHaveNoSteps();
    void centring_data();
    void centring();
};

void TestCellRules::rules_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("row");     // tileX,tileY,cols,rows,OffsetX,OffsetY before the edit
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages"); // "message [cell text meanwhile]"
    QTest::addColumn<QString>("final");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("dropType");

    // 15 tiles of 84 by 4 of 168 make 1260 by 672, well under the 16000 set in rules(), so a case
    // on this row passes the limit only through what is typed.
    const QString base = QStringLiteral("84,168,15,4,0,0");
    QTest::newRow("tileX 200 with 15 cols") << 0 << base << "200" << QStringList() << "200" << true << true;
    QTest::newRow("tileX expression") << 0 << base << "5*21" << QStringList() << "105" << true << true;
    // The same size, however it is written, still fits the LED type.
    QTest::newRow("tileX unchanged keeps the type") << 0 << base << "84" << QStringList() << "84" << true << false;
    QTest::newRow("tileX 4*21 where 84 stood") << 0 << base << "4*21" << QStringList() << "84" << true << false;
    QTest::newRow("tileY 84+84 where 168 stood") << 1 << base << "84+84" << QStringList() << "168" << true << false;
    QTest::newRow("tileY 168.0 where 168 stood") << 1 << base << "168.0" << QStringList() << "168" << true << false;
    QTest::newRow("tileY changed") << 1 << base << "169" << QStringList() << "169" << true << true;
    QTest::newRow("tileX 4*30") << 0 << base << "4*30" << QStringList() << "120" << true << true;
    // 16 x 1000 = 16000: the limit itself still passes.
    QTest::newRow("extent exactly 16000") << 0 << "84,168,16,4,0,0" << "1000" << QStringList() << "1000" << true
                                          << true;
    // One over the limit. The old text is written before the message, so 84 is what stands in the
    // cell while it shows.
    QTest::newRow("extent 16001 restores") << 0 << "84,168,1,4,0,0" << "16001" << QStringList{"Too Big! [84]"} << "84"
                                           << false << false;
    QTest::newRow("tileX 0") << 0 << base << "0" << QStringList{"Too Small [1]"} << "1" << false << false;
    QTest::newRow("tileX 0.5") << 0 << base << "0.5" << QStringList{"Too Small [1]"} << "1" << false << false;
    // Unlike tileX, the message comes first here, with the typed 0 still in the cell, and the 1 is
    // written after it.
    QTest::newRow("tileY 0 keeps the value during the message")
        << 1 << base << "0" << QStringList{"Too Small [0]"} << "1" << false << false;
    QTest::newRow("tileX fraction accepted") << 0 << base << "1.5" << QStringList() << "1.5" << true << true;
    QTest::newRow("rows 2.5") << 3 << base << "2.5" << QStringList() << "2.5" << true << false;
    QTest::newRow("rows 0.5") << 3 << base << "0.5" << QStringList() << "0.5" << true << false;
    // A fraction other than a half is cut off after the message, and the edit still counts as
    // accepted.
    QTest::newRow("rows 2.3") << 3 << base << "2.3" << QStringList{"Whole tiles, or half tiles only. [2.3]"} << "2"
                              << true << false;
    // The nearest half would be 4.5 and the nearest whole 5; the result is 4.
    QTest::newRow("rows 4.7 rounds down") << 3 << base << "4.7" << QStringList{"Whole tiles, or half tiles only. [4.7]"}
                                          << "4" << true << false;
    // Cutting 0.4 leaves 0, which is too small in its turn: the second message shows over that 0,
    // and the edit is refused.
    QTest::newRow("rows 0.4 two messages")
        << 3 << base << "0.4" << QStringList{"Whole tiles, or half tiles only. [0.4]", "Too Small [0]"} << "1" << false
        << false;
    QTest::newRow("rows expression giving a half") << 3 << base << "9/2" << QStringList() << "4.5" << true << false;
    // Columns are not held to halves as rows are, but they need at least 1, where rows pass with
    // 0.5.
    QTest::newRow("cols 2.3 accepted") << 2 << base << "2.3" << QStringList() << "2.3" << true << false;
    QTest::newRow("cols 0.5") << 2 << base << "0.5" << QStringList{"Too Small [0.5]"} << "1" << false << false;
    QTest::newRow("rows too big restores the opened text")
        << 3 << "84,168,15,4.5,0,0" << "200" << QStringList{"Too Big! [4.5]"} << "4.5" << false << false;
    // The failed expression leaves an empty cell, which then counts as too small.
    QTest::newRow("tileY bad expression")
        << 1 << base << "abc" << QStringList{"Undefined identifier. [abc]", "Too Small []"} << "1" << false << false;
    // An offset has no minimum, so the 0 left by a bad expression is accepted without a second
    // message.
    QTest::newRow("OffsetX bad expression") << 4 << base << "(1" << QStringList{"Too few parentheses. [(1]"} << "0"
                                            << true << false;
    // With t the number counts tiles, 3 x 84 = 252; with g it counts whole grids, 2 x 84 x 15 =
    // 2520.
    QTest::newRow("OffsetX 3t") << 4 << base << "3t" << QStringList() << "252" << true << false;
    QTest::newRow("OffsetX 2g") << 4 << base << "2g" << QStringList() << "2520" << true << false;
    QTest::newRow("OffsetX -1t") << 4 << base << "-1t" << QStringList() << "-84" << true << false;
    QTest::newRow("OffsetX bare t") << 4 << base << "t" << QStringList() << "0" << true << false;
    QTest::newRow("OffsetX upper-case T") << 4 << base << "2T" << QStringList() << "168" << true << false;
    // Vertically the tile height and the rows count: 168 x 4 = 672.
    QTest::newRow("OffsetY 1g") << 5 << base << "1g" << QStringList() << "672" << true << false;
    QTest::newRow("OffsetY negative expression") << 5 << base << "-10*3" << QStringList() << "-30" << true << false;
    QTest::newRow("OffsetY fraction kept") << 5 << base << "12.5" << QStringList() << "12.5" << true << false;
    QTest::newRow("OffsetX division by zero") << 4 << base << "1/0" << QStringList{"Division by zero. [1/0]"} << "0"
                                              << true << false;
}

void TestCellRules::rules()
{
    QFETCH(int, column);
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, final);
    QFETCH(bool, accepted);
    QFETCH(bool, dropType);

    CellEdit edit;
    edit.column = column;
    const QStringList parts = row.split(QLatin1Char(','));
    for (int i = 0; i < 6; ++i)
        edit.cells[size_t(i)] = parts.at(i);
    edit.cells[6] = QStringLiteral("Screen One");
    // Must be taken before the typed text goes in, since this is what a Too Big edit restores.
    edit.textWhenOpened = edit.cells[size_t(column)];
    edit.cells[size_t(column)] = typed;
    edit.maxsize = 16000;

    const CellEditResult result = cellEditRules(edit);
    QStringList seen;
    QString cell = typed;
    // A Write changes what later messages are seen over, so the steps have to be replayed in their
    // order.
    for (const CellStep &s : result.steps) {
        if (s.kind == CellStep::Kind::Write)
            cell = s.text;
        else
            seen << s.text + " [" + cell + "]";
    }
    QCOMPARE(seen, messages);
    QCOMPARE(cell, final);
    // The steps and the returned cells describe the same ending and may not differ.
    QCOMPARE(result.cells[size_t(column)], final);
    QCOMPARE(result.accepted, accepted);
    QCOMPARE(result.dropType, dropType);
    for (int i = 0; i < 7; ++i) {
        if (i != column)
            QCOMPARE(result.cells[size_t(i)], edit.cells[size_t(i)]);
    }
}

void TestCellRules::otherColumnsHaveNoSteps()
{
    for (int column : {6, 7, 8, 17, 18}) {
        CellEdit edit;
        edit.column = column;
        edit.cells[0] = QStringLiteral("84");
        const CellEditResult result = cellEditRules(edit);
        QVERIFY(result.steps.isEmpty());
        QVERIFY(result.accepted);
        QVERIFY(!result.dropType);
    }
}

void TestCellRules::centring_data()
{
    QTest::addColumn<QString>("canvas");
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("count");
    QTest::addColumn<qint64>("offset");
    // (1920 - 84 x 15) / 2 = 330. An odd canvas gives 330.5, which is cut to 330.
    QTest::newRow("1920 by 84 x 15") << "1920" << "84" << "15" << qint64(330);
    QTest::newRow("odd canvas 1921") << "1921" << "84" << "15" << qint64(330);
    QTest::newRow("fractional canvas text") << "1920.9" << "84" << "15" << qint64(330);
    QTest::newRow("wider than the canvas") << "1920" << "84" << "25" << qint64(-90);
    // (1921 - 2100) / 2 = -89.5 becomes -89; rounding down would give -90.
    QTest::newRow("wider, truncated toward zero") << "1921" << "84" << "25" << qint64(-89);
    QTest::newRow("half tiles") << "1920" << "84" << "15.5" << qint64(309);
    QTest::newRow("fractional tile") << "1920" << "84.5" << "15" << qint64(326);
    QTest::newRow("vertical") << "1080" << "168" << "4" << qint64(204);
    QTest::newRow("vertical half rows") << "1080" << "168" << "6.5" << qint64(-6);
    // Text that is no number counts as 0: (0 - 1260) / 2 = -630 here, and 1920 / 2 = 960 in the
    // next case.
    QTest::newRow("empty canvas") << "" << "84" << "15" << qint64(-630);
    QTest::newRow("no grid size") << "1920" << "abc" << "15" << qint64(960);
    // The product of tile and count overflows a double, and the offset must still be a definite 0.
    QTest::newRow("huge numbers stay defined") << "1e300" << "1e300" << "1e300" << qint64(0);
    // 1e300 does not fit a qint64, and converting it directly would be undefined. The expected
    // value is (2^53 - 1) / 2 without its fraction.
    QTest::newRow("huge canvas") << "1e300" << "1" << "1" << qint64(4503599627370495);
}

void TestCellRules::centring()
{
    QFETCH(QString, canvas);
    QFETCH(QString, tile);
    QFETCH(QString, count);
    QFETCH(qint64, offset);
    QCOMPARE(centredOffset(canvas, tile, count), offset);
}

QTEST_GUILESS_MAIN(TestCellRules)
#include "tst_cellrules.moc"
