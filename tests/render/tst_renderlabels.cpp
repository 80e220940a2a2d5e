// The grid label (large-text and compact) and the statistics text.
#include "core/debuglog.h"
#include "render/bandpainting.h"
#include "render/paintcontext.h"
#include "renderfixture.h"

#include <QTest>

using namespace tessaly;
using namespace tessaly::testing;

namespace {

// Columns and rows stay strings because their spelling matters to the code under test: "4.5"
// yields half tiles, while "4.50" does not.
GridRow statsRow(const QString &cols, const QString &rows, const QString &type = "P3", bool stats = true)
{
    GridRow r;
    r.text[ColCols] = cols;
    r.text[ColRows] = rows;
    r.type = type;
    r.setCheck(ColStats, stats);
    return r;
}

// The large-text fit as the pass first made it: every size of 250, 245, ... 0
// tried in turn, the whole name measured at each.
double stepFit(PaintContext &g, const QString &name, double widthLimit, double wrapWidth, double maxHeight)
{
    // The loop ends at the first size where both the one-line width and the height wrapped at
    // wrapWidth are within their limits. Bold is set before anything is measured because bold
    // glyphs are usually wider, and the context is left bold at the returned size.
    double size = 250;
    g.setTextSize(size);
    g.setBold(true);
    while (g.stringWidth(name) > widthLimit || g.stringHeight(name, wrapWidth) > maxHeight) {
        // Size 0 is the floor. When even that does not fit, the loop leaves here before
        // subtracting again, so the result is 0 and never negative.
        if (size < 1)
            break;
        size -= 5;
        g.setTextSize(size);
    }
    return size;
}

// length counts characters of the result, not copies of piece, and the last copy may be cut:
// repeated("Wall One ", 6) gives "Wall O". The piece must not be empty, or out would never grow.
QString repeated(const QString &piece, int length)
{
    QString out;
    while (out.size() < length)
        out += piece;
    out.truncate(length);
    return out;
}

} // namespace

// Each private slot is a test that Qt Test runs by itself, and a slot ending in _data supplies the
// rows for the slot of the same name. Some tests call the text and size functions directly; the
// others render a small grid and measure where ink lands in the picture. Expected positions
// therefore follow from tile size times tile count, and most have a few pixels of tolerance for
// font differences.
class TestRenderLabels : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so log lines from one case cannot leak into the
    // next. A test that reads the log has to enable it itself.
    void init() { DebugLog::instance().setEnabled(false); DebugLog::instance().clear(); }

    // ---- Statistics ----
    void statistics_data()
    {
        QTest::addColumn<GridRow>("row");
        QTest::addColumn<LedTypeList>("types");
        QTest::addColumn<bool>("omitWeight");
        QTest::addColumn<QString>("expected");
        // The expected texts fix the meaning of the numbers: a 300 mm square tile of 200 W and 8
        // kg.
        const LedTypeList p3{panel("P3", 300, 200, 8)};
        QTest::newRow("stats off") << statsRow("15", "4", "P3", false) << p3 << true << "B";
        // 15 x 4 gives 60 whole tiles and the trailing .5 gives 15 half tiles. The height is 4.5 x
        // 300 = 1350 mm, and the power counts each half tile as half: 67.5 x 200 W = 13.5 kW.
        QTest::newRow("half row") << statsRow("15", "4.5") << p3 << true
                                  << "B P3 60 tiles 15 half tiles 4500mm x 1350mm 13.5kW";
        QTest::newRow("whole rows") << statsRow("15", "4") << p3 << true << "B P3 60 tiles 4500mm x 1200mm 12kW";
        // With no digit before the point the whole part is 0, yet the text still says "0 tiles".
        // The 15 half tiles draw 7.5 x 200 W = 1.5 kW.
        QTest::newRow("only a half row") << statsRow("15", ".5") << p3 << true
                                         << "B P3 0 tiles 15 half tiles 4500mm x 150mm 1.5kW";
        // 15 x 4.50 is 67.5, shown cut to 67 with no half tiles listed. Height and power still use
        // the uncut value: 1350 mm and 13.5 kW.
        QTest::newRow("4.50 is no half row") << statsRow("15", "4.50") << p3 << true
                                             << "B P3 67 tiles 4500mm x 1350mm 13.5kW";
        // A fraction in the columns does not produce half tiles: 10.5 x 4 = 42 tiles, and the
        // width is 10.5 x 300 = 3150 mm.
        QTest::newRow("fractional columns") << statsRow("10.5", "4") << p3 << true
                                            << "B P3 42 tiles 3150mm x 1200mm 8.4kW";
        // Half tiles count half in the weight too: 7.5 x 8 kg = 60 kg.
        QTest::newRow("with weight") << statsRow("3", "2.5") << p3 << false
                                     << "B P3 6 tiles 3 half tiles 900mm x 750mm 60kg 1.5kW";
        // 0.29 has no exact binary form, and 0.29 * 100 comes out just below 29 in double
        // arithmetic. Cutting that product to two decimals would show 0.28, so this row guards the
        // order of the arithmetic.
        QTest::newRow("one 290 W tile shows 0.29 kW") << statsRow("1", "1") << LedTypeList{panel("P3", 500, 290, 1)}
                                                      << true << "B P3 1 tiles 500mm x 500mm 0.29kW";
        // 3 x 289 W = 867 W, which rounding would show as 0.87 kW.
        QTest::newRow("power is cut, not rounded") << statsRow("3", "1") << LedTypeList{panel("P3", 500, 289, 1)}
                                                   << true << "B P3 3 tiles 1500mm x 500mm 0.86kW";
        QTest::newRow("weight is not rounded") << statsRow("3", "1") << LedTypeList{panel("P3", 500, 200, 7.25)}
                                               << false << "B P3 3 tiles 1500mm x 500mm 21.75kg 0.6kW";
        QTest::newRow("letter case ignored") << statsRow("1", "1", "p3") << p3 << true
                                             << "B P3 1 tiles 300mm x 300mm 0.2kW";
        QTest::newRow("no matching type") << statsRow("1", "1", "Other") << p3 << true << "B";
        QTest::newRow("empty type list") << statsRow("1", "1") << LedTypeList{} << true << "B";
        // Both entries match, and the figures come wholly from the second: 600 mm and 100 W, with
        // nothing added up or kept from the first.
        QTest::newRow("the later of two types decides")
            << statsRow("1", "1") << LedTypeList{panel("P3", 300, 200, 8), panel("P3", 600, 100, 8)} << true
            << "B P3 1 tiles 600mm x 600mm 0.1kW";
    }
    void statistics()
    {
        QFETCH(GridRow, row);
        QFETCH(LedTypeList, types);
        QFETCH(bool, omitWeight);
        QFETCH(QString, expected);
        QCOMPARE(statisticsText(row, "B", types, omitWeight), expected);
    }

    void statisticsLogLines()
    {
        DebugLog::instance().setEnabled(true);
        const LedTypeList twice{panel("P3", 300, 200, 8), panel("P3", 600, 100, 8)};
        // Only the log matters here, so the returned text is dropped. The two matching types log
        // separately, which shows that the search goes on after the first match.
        statisticsText(statsRow("15", "4.5"), "B", twice, true, true);
        QCOMPARE(logTexts(), (QStringList{"matched pn P3", "Whole = 60 Half = 15", "matched pn P3",
                                          "Whole = 60 Half = 15"}));
        // Clearing first lets the second call be compared alone. With the last argument false the
        // tile counts are no longer logged, but the match lines remain.
        DebugLog::instance().clear();
        statisticsText(statsRow("15", "4.5"), "B", twice, true, false);
        QCOMPARE(logTexts(), (QStringList{"matched pn P3", "matched pn P3"}));
    }

    void labelTextSizes()
    {
        // The size is a twelfth of the width, held between 10 and 26: 96 / 12 = 8 is raised to 10,
        // 150 / 12 = 12.5 is kept, and 960 / 12 = 80 is lowered to 26.
        QCOMPARE(compactTextSize(96), 10.0);
        QCOMPARE(compactTextSize(150), 12.5);
        QCOMPARE(compactTextSize(240), 20.0);
        QCOMPARE(compactTextSize(312), 26.0);
        QCOMPARE(compactTextSize(960), 26.0);
        // This one takes a tenth of its argument and has a higher floor: 100 / 10 = 10 becomes 12,
        // 155 gives 15.5, and 400 / 10 = 40 is capped at 26.
        QCOMPARE(sizeLineTextSize(100), 12.0);
        QCOMPARE(sizeLineTextSize(155), 15.5);
        QCOMPARE(sizeLineTextSize(400), 26.0);
    }

    // ---- Which label, if any ----
    void labelShown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("largeText");
        QTest::addColumn<bool>("logoCenter");
        QTest::addColumn<bool>("centre");  // text in the middle of the picture
        QTest::addColumn<bool>("corner");  // text in the bottom-left corner
        QTest::newRow("no name") << "" << true << false << false << false;
        QTest::newRow("hidden name") << ">Spare" << true << false << false << false;
        QTest::newRow("hidden in compact mode") << ">Spare" << false << false << false << false;
        // Only a > in the very first position hides the name, so names must not be trimmed before
        // that test.
        QTest::newRow("blank before > is shown") << " >Spare" << false << false << false << true;
        QTest::newRow("large text") << "Main" << true << false << true << true;
        // A centred logo takes the middle of the picture, so the large-text setting gives way and
        // just the corner label is expected.
        QTest::newRow("large text with a centred logo is compact") << "Main" << true << true << false << true;
        QTest::newRow("compact") << "Main" << false << false << false << true;
    }
    void labelShown()
    {
        QFETCH(QString, name);
        QFETCH(bool, largeText);
        QFETCH(bool, logoCenter);
        QFETCH(bool, centre);
        QFETCH(bool, corner);
        RenderInputs in = grid(60, 60, "10", "5", "Black"); // 600 x 300
        in.row.text[ColName] = name;
        in.row.setCheck(ColStats, true);
        in.canvas.largeText = largeText;
        in.logoCenter = logoCenter;
        const QImage pic = renderGrid(in).picture;
        // The first area spans x 150 to 449 and y 100 to 199, around the middle of the 600 x 300
        // picture; the second is the bottom-left corner. Comparing "some label pixels" with a bool
        // keeps the test independent of glyph shapes.
        QCOMPARE(countColour(pic, QRect(150, 100, 300, 100), labelColour(), 10) > 0, centre);
        QCOMPARE(countColour(pic, QRect(0, 260, 200, 40), labelColour(), 10) > 0, corner);
    }

    // ---- Large-text mode ----
    void largeNameCentred()
    {
        RenderInputs in = grid(60, 60, "10", "5", "Black"); // 600 x 300
        in.row.text[ColName] = "HIT";
        in.canvas.largeText = true;
        const QImage pic = renderGrid(in).picture;
        // The area stops at row 264 so that the size line at the bottom is not measured as part of
        // the name.
        const QRect name = inkBounds(pic, QRect(0, 0, 600, 265), Qt::black);
        QVERIFY(!name.isNull());
        // Centred by its advance width, so the ink may sit a few pixels off.
        QVERIFY2(qAbs(name.center().x() - 300) <= 8, qPrintable(QString::number(name.center().x())));
        QVERIFY2(name.top() < 150 && name.bottom() > 150,
                 qPrintable(QStringLiteral("%1..%2").arg(name.top()).arg(name.bottom())));
        QVERIFY(name.width() <= 300); // max(600 \ 3, 300)
        QVERIFY(name.width() > 200);  // as large as fits, in steps of 5
        // The size line "600x300" at the bottom left: baseline at picHeight - 3.
        const QRect size = inkBounds(pic, QRect(0, 270, 300, 30), Qt::black);
        QVERIFY2(size.bottom() >= 295 && size.bottom() <= 297, qPrintable(QString::number(size.bottom())));
        QVERIFY(size.left() >= 3 && size.left() <= 5);
        QVERIFY(size.height() > 12 && size.height() <= 26); // text size 26 (600 / 10 capped)
    }

    void largeNameStandsOnTheBars()
    {
        RenderInputs in = grid(60, 60, "10", "5", "Black");
        in.row.text[ColName] = "HIT";
        in.row.setCheck(ColCB, true);
        in.colorbars = testBars();
        in.canvas.largeText = true;
        const RenderResult res = renderGrid(in);
        QCOMPARE(res.colourBarHeight, 60);
        // The bars fill rows 120..179; the name's baseline is 300 / 2 - 60 / 2 - 3 = 117.
        const QRect name = inkBounds(res.picture, QRect(0, 0, 600, 120), Qt::black);
        QVERIFY2(name.bottom() == 116 || name.bottom() == 117, qPrintable(QString::number(name.bottom())));
    }

    void largeNameLineBreak()
    {
        RenderInputs in = grid(60, 60, "10", "5", "Black");
        in.canvas.largeText = true;
        in.row.text[ColName] = "HIT";
        const QRect one = inkBounds(renderGrid(in).picture, QRect(0, 0, 600, 270), Qt::black);
        // The name holds a backslash and an n as two characters, not a real line feed; large-text
        // mode turns that marker into a line break. The second line reuses the same letters, so
        // both lines are about equally wide.
        in.row.text[ColName] = "HIT\\nTIH";
        const QRect two = inkBounds(renderGrid(in).picture, QRect(0, 0, 600, 270), Qt::black);
        // Two lines, each at least 80 % as high as the one line scaled to the same width.
        QVERIFY2(two.height() > 2 * one.height() * 0.8 * two.width() / one.width(),
                 qPrintable(QStringLiteral("%1x%2 vs %3x%4").arg(two.width()).arg(two.height()).arg(one.width()).arg(one.height())));
        QVERIFY(two.top() > 0 && two.bottom() < 270); // both lines on the picture
    }

    void shadows_data()
    {
        QTest::addColumn<bool>("largeText");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("cols");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("large name: 5 right, 5 down") << true << "HIT" << 10 << QPoint(5, 5);
        QTest::newRow("compact label: 1 right, 3 down") << false << "HIT" << 10 << QPoint(1, 3);
        // One column makes the picture just 60 pixels wide, too narrow for this name on one line,
        // which forces the two-part label.
        QTest::newRow("two-part corner size: 1 right, 1 down") << false << "A long name for one tile" << 1 << QPoint(1, 1);
    }
    void shadows()
    {
        QFETCH(bool, largeText);
        QFETCH(QString, name);
        QFETCH(int, cols);
        QFETCH(QPoint, offset);
        // A transparent background leaves only text and shadow as ink, and it keeps the shadow's
        // own alpha readable in the picture.
        RenderInputs in = grid(60, 60, QString::number(cols), "5", "Transparent");
        in.row.text[ColName] = name;
        in.canvas.largeText = largeText;
        // Large mode measures the name without the size line below it; the other cases measure
        // only the bottom 30 rows, which leaves out the centred name of the two-part label.
        const QRect area = largeText ? QRect(0, 0, 600, 270) : QRect(0, 270, 600, 30);
        const QImage plain = renderGrid(in).picture;
        in.canvas.dropShadow = true;
        const QImage shadowed = renderGrid(in).picture;
        const QRect text = inkBounds(plain, area, Qt::transparent);
        const QRect both = inkBounds(shadowed, area, Qt::transparent);
        QVERIFY(!text.isNull());
        // The shadow goes right and down, so the top-left corner of the ink must stay put while
        // the bottom-right corner moves by exactly the offset.
        QCOMPARE(both.topLeft(), text.topLeft());
        QCOMPARE(both.bottomRight() - text.bottomRight(), offset);
        // The shadow is black at half transparency.
        int shadowInk = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // The area is 600 pixels wide but the one-column picture only 60, so x is also checked
            // against the picture to avoid reading outside it.
            for (int x = area.left(); x <= area.right() && x < shadowed.width(); ++x) {
                const QColor c = shadowed.pixelColor(x, y);
                // Half transparency is an alpha near 128; the bound of 130 leaves room for
                // rounding, and smoothed edges fall below it.
                if (c.alpha() > 0 && c.alpha() <= 130 && c.red() == 0 && c.green() == 0 && c.blue() == 0)
                    ++shadowInk;
            }
        }
        QVERIFY(shadowInk > 0);
    }

    void nameTooBigForAnySize()
    {
        // A picture too small for any size: drawn at size 0, which draws nothing.
        RenderInputs in = grid(2, 2, "2", "2", "Transparent");
        in.row.text[ColName] = "A name far too long for four pixels";
        in.canvas.largeText = true;
        const RenderResult res = renderGrid(in);
        QCOMPARE(res.outcome, RenderResult::Outcome::Rendered);
    }

    void largeTextSizeAsStepped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("picWidth");
        QTest::addColumn<int>("picHeight");
        const QString cr = QStringLiteral("\r");
        // Each name is paired with each box below. Between them they cover explicit line breaks of
        // several kinds, text without a place to wrap, kerning, and scripts beyond ASCII, at
        // lengths where a shortcut in measuring could drift from the full measurement.
        const struct
        {
            const char *tag;
            QString name;
        } names[] = {
            {"short", QStringLiteral("Main Wall")},
            {"two lines", QStringLiteral("Main") + cr + QStringLiteral("Wall")},
            {"one letter", QStringLiteral("W")},
            {"blanks only", QStringLiteral("     ")},
            {"long words", repeated(QStringLiteral("Stage left upper "), 700)},
            {"no blanks, 5000", repeated(QStringLiteral("WiLl0,"), 5000)},
            {"no blanks, 40000", repeated(QStringLiteral("AV.ij"), 40000)},
            {"short first line, long second", QStringLiteral("A") + cr + repeated(QStringLiteral("Wall "), 30000)},
            {"many short lines", repeated(QStringLiteral("ab\r"), 3000)},
            {"line feeds and CR LF", repeated(QStringLiteral("Left\r\nRight\n"), 400)},
            {"kerned pairs at every cut", repeated(QStringLiteral("AVAT"), 20000)},
            {"not ASCII", repeated(QStringLiteral("\u5927\u578b\u5c4f\u5e55 \u0645\u0631\u062d\u0628\u0627 "), 9000)},
            {"ASCII then not", repeated(QStringLiteral("Wall"), 1100) + repeated(QStringLiteral("\u00e9\u0301\u5927"), 3000)},
        };
        const struct
        {
            int w, h;
        } boxes[] = {{1920, 1080}, {84, 84}, {32767, 200}, {300, 32767}, {32767, 32767}, {10, 10}, {1, 1}, {700, 40}};
        for (const auto &n : names) {
            for (const auto &b : boxes)
                QTest::addRow("%s, %dx%d", n.tag, b.w, b.h) << n.name << b.w << b.h;
        }
        // Names just fitting and just not at a size step.
        for (const int w : {400, 401, 402, 403, 404, 405, 406, 407, 408, 409, 410, 600, 601, 602, 603, 604, 605})
            QTest::addRow("near a step, %d wide", w) << repeated(QStringLiteral("Wall One "), 6) << w << 100;
    }
    void largeTextSizeAsStepped()
    {
        // The fit of the large-text name finds the size that trying every
        // size in turn finds, whatever the name's length and lines.
        QFETCH(QString, name);
        QFETCH(int, picWidth);
        QFETCH(int, picHeight);
        const int shorterSide = std::min(picWidth, picHeight);
        // In a wide box a third of the width wins: 700 x 40 gives 233 against 40. In 1920 x 1080
        // the shorter side wins, 1080 against 640. Wrapping uses the shorter side in both cases.
        const double widthLimit = std::max(picWidth / 3, shorterSide);
        // Measuring text needs a paint context but no room to draw, so one pixel is enough.
        QImage probe = PaintContext::newPicture(1, 1);
        PaintRecording unused;
        PaintContext g(&probe, &unused);
        const double stepped = stepFit(g, name, widthLimit, shorterSide, picHeight);
        // stepFit leaves the context bold and at the right size. Both are changed here so that the
        // checks below prove largeTextSize sets them itself and does not depend on the caller's
        // state.
        g.setTextSize(12);
        g.setBold(false);
        QCOMPARE(largeTextSize(g, name, widthLimit, shorterSide, picHeight), stepped);
        QCOMPARE(g.textSize(), stepped);
        QVERIFY(g.bold());
    }

    // ---- Compact mode ----
    void compactOneLine()
    {
        // The baseline lies 5 pixels above the bottom edge: 256 - 5 = 251. The name has no
        // descenders, so its lowest ink should sit on that line.
        RenderInputs in = grid(64, 64, "15", "4", "Black"); // 960 x 256
        in.row.text[ColName] = "Screen One";
        const RenderResult res = renderGrid(in);
        QVERIFY(!res.compactTwoPart);
        const QRect text = inkBounds(res.picture, res.picture.rect(), Qt::black);
        // Baseline 251, text size 26 (960 / 12 capped).
        QVERIFY2(text.bottom() >= 249 && text.bottom() <= 251, qPrintable(QString::number(text.bottom())));
        QVERIFY2(text.top() >= 251 - 26 && text.top() < 240, qPrintable(QString::number(text.top())));
        QVERIFY(text.left() >= 5 && text.left() <= 7);
        QVERIFY(text.right() < 500);
    }

    void compactLineBreaks()
    {
        RenderInputs in = grid(64, 64, "15", "4", "Black");
        in.row.text[ColName] = "Main\\nWall\\nEast";
        const RenderResult res = renderGrid(in);
        const QRect text = inkBounds(res.picture, res.picture.rect(), Qt::black);
        QVERIFY(text.height() < 30); // one line: every marker became a blank
        in.row.text[ColName] = "Main Wall East";
        // Equal ink bounds show that the markers take exactly the space of single blanks and leave
        // no stray characters.
        QCOMPARE(inkBounds(renderGrid(in).picture, res.picture.rect(), Qt::black), text);
    }

    void compactTwoPart()
    {
        // A single 64 pixel tile cannot hold name and size side by side even at the minimum text
        // size of 10, so the label is split.
        RenderInputs in = grid(64, 64, "1", "1", "Black");
        in.row.text[ColName] = "Screen One";
        const RenderResult res = renderGrid(in);
        QVERIFY(res.compactTwoPart);
        // "64x64" in the corner on baseline 59, the name centred on baseline 32.
        const QRect corner = inkBounds(res.picture, QRect(0, 40, 64, 24), Qt::black);
        QVERIFY2(corner.bottom() >= 57 && corner.bottom() <= 59, qPrintable(QString::number(corner.bottom())));
        QVERIFY(corner.left() >= 3 && corner.left() <= 5);
        QVERIFY(corner.right() < 40);
        const QRect middle = inkBounds(res.picture, QRect(0, 0, 64, 40), Qt::black);
        QVERIFY(!middle.isNull());
        QVERIFY2(middle.bottom() >= 30 && middle.bottom() <= 32, qPrintable(QString::number(middle.bottom())));
        QVERIFY2(qAbs(middle.center().x() - 32) <= 2, qPrintable(QString::number(middle.center().x())));
    }

    void compactStatisticsNeedRoom()
    {
        RenderInputs in = grid(64, 64, "15", "4", "Black");
        in.row.text[ColName] = "Screen One";
        in.row.setCheck(ColStats, true);
        in.row.type = "P3";
        in.types = {panel("P3", 500, 200, 8)};
        const QRect withStats = inkBounds(renderGrid(in).picture, QRect(0, 200, 960, 56), Qt::black);
        in.row.setCheck(ColStats, false);
        const QRect without = inkBounds(renderGrid(in).picture, QRect(0, 200, 960, 56), Qt::black);
        // The margin of 100 pixels makes sure that real text was added, not just a slightly
        // different glyph edge.
        QVERIFY(withStats.width() > without.width() + 100);
        // On a picture too narrow for them the statistics appear nowhere.
        in.row.setCheck(ColStats, true);
        // Overrides the 15 columns given to grid(), which narrows the picture to 4 x 64 = 256
        // pixels.
        in.row.text[ColCols] = "4";
        const RenderResult narrow = renderGrid(in);
        QVERIFY(narrow.compactTwoPart);
    }

    void exactlyAsWideTakesTwoParts()
    {
        // Widening the picture until the one-line label fits: the switch
        // happens where the label's width stops reaching the picture's.
        RenderInputs in = grid(1, 100, "100", "1", "Black");
        in.row.text[ColName] = "Screen";
        bool sawTwo = false, sawOne = false;
        // The text size stays at 10 up to a width of 120 and then grows as w / 12, and the size
        // text gains a digit at 100. The label thus widens along the way, yet it must not fall
        // back to two parts once it has fitted.
        for (int w = 60; w <= 200; ++w) {
            in.row.text[ColCols] = QString::number(w);
            const bool two = renderGrid(in).compactTwoPart;
            if (sawOne)
                QVERIFY2(!two, "once the label fits, wider pictures keep one line");
            sawTwo |= two;
            sawOne |= !two;
        }
        // Without this the loop could pass with no switch at all, if the range of widths lay
        // entirely on one side of it.
        QVERIFY(sawTwo && sawOne);
    }
};

// Supplies main() and runs the slots. The moc file is included after it because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(TestRenderLabels)
#include "tst_renderlabels.moc"
