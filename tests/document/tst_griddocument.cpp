// The document model: headings, cells, tags, check boxes, and blanked tiles
// that stay with their grid whatever happens to the rows around it.
#include "document/griddocument.h"

#include <QSignalSpy>
#include <QTest>

using namespace tessaly;

namespace {

// The seven texts are in column order, tileX to Name, so tests can index text with the column
// constants.
GridRow makeRow(const QString &name)
{
    GridRow r;
    r.text = {QStringLiteral("84"), QStringLiteral("168"), QStringLiteral("15"), QStringLiteral("4"),
              QStringLiteral("0"), QStringLiteral("0"), name};
    r.background = QStringLiteral("25% Colour");
    r.type = QStringLiteral("---");
    // Boxes up to ColCB are on and the later ones off, so a new row shows both states.
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c)
        r.setCheck(c, c <= ColCB);
    return r;
}

// A document of grids G0..G(n-1); grid k has blanked tiles (k+1, 1) and (1, k+1).
void fill(GridDocument &doc, int n)
{
    for (int k = 0; k < n; ++k)
        doc.appendRow(makeRow(QStringLiteral("G%1").arg(k)));
    // The positions depend on k, so an entry that slid to another grid shows up: grid 1 gets (2,
    // 1) and (1, 2), grid 3 gets (4, 1) and (1, 4). For grid 0 both calls name (1, 1), so the
    // tests compare with a list taken beforehand and do not count entries.
    for (int k = 0; k < n; ++k) {
        doc.addBlank({k, k + 1, 1, true});
        doc.addBlank({k, 1, k + 1, true});
    }
}

// Each blanked tile as "grid name:col,row", in list order.
QStringList blanksByName(const GridDocument &doc)
{
    // Names stand in for row numbers, which change when rows are removed or moved. Once G0 is
    // gone, the entry of G1 holds grid 0 instead of 1 but still reads G1:2,1.
    QStringList out;
    for (const Tile &t : doc.Blank()) {
        // A grid number outside the list is not looked up, so a stale entry fails the comparison
        // with readable text.
        const QString name = doc.isValidRow(t.grid) ? doc.rowAt(t.grid).name() : QStringLiteral("<none>");
        out << QStringLiteral("%1:%2,%3").arg(name).arg(t.col).arg(t.row);
    }
    return out;
}

QStringList names(const GridDocument &doc)
{
    QStringList out;
    for (const GridRow &r : doc.rows())
        out << r.name();
    return out;
}

QStringList without(QStringList blanks, const QStringList &goneGrids)
{
    // The part before the first colon is the grid name, G1 for G1:2,1. It is compared whole, so G1
    // would not match G10.
    blanks.removeIf([&](const QString &b) { return goneGrids.contains(b.section(QLatin1Char(':'), 0, 0)); });
    return blanks;
}

} // namespace

// Each test builds its own GridDocument, so nothing passes from one to the next. Removing and
// moving run from tables; the other tests have their cases in the body.
class TestGridDocument : public QObject
{
    Q_OBJECT
private slots:
    void headings();
    void cellsAndTags();
    void checkBoxes();
    void flags();
    void outsideRowsReadNothing();
    void removeKeepsBlanksWithTheirGrid_data();
    void removeKeepsBlanksWithTheirGrid();
    void moveKeepsBlanksWithTheirGrid_data();
    void moveKeepsBlanksWithTheirGrid();
    void duplicateTakesNoBlanksNorPicture();
    void refusedEditRestoresExactText();
    void restoreFollowsRowsAndForgetsRemovedCell();
    void replaceAllResets();
};

void TestGridDocument::headings()
{
    GridDocument doc;
    const QStringList expected = {"tileX", "tileY", "cols",   "rows",   "OffsetX", "OffsetY", "Name",
                                  "Background", "Grid", "Raster", "IDs", "Circle", "Cross", "Corner",
                                  "Logo", "CB", "Grad", "Stats", "Type"};
    // The number and the titles are written out, not taken from the column constants, so an
    // inserted or reordered column is noticed.
    QCOMPARE(doc.columnCount(), 19);
    for (int c = 0; c < 19; ++c)
        QCOMPARE(doc.headerData(c, Qt::Horizontal).toString(), expected.at(c));
}

void TestGridDocument::cellsAndTags()
{
    GridDocument doc;
    GridRow r = makeRow(QStringLiteral("Screen One"));
    r.text[ColRows] = QStringLiteral("4.5");
    // Cleared to tell the two roles apart: display gives a default for an empty tag, TagRole gives
    // what is stored.
    r.background.clear();
    r.type.clear();
    doc.appendRow(r);

    QCOMPARE(doc.data(doc.index(0, ColRows)).toString(), QStringLiteral("4.5"));
    QCOMPARE(doc.data(doc.index(0, ColName)).toString(), QStringLiteral("Screen One"));
    // Empty tags show as their defaults but stay empty.
    QCOMPARE(doc.data(doc.index(0, ColBackground)).toString(), QStringLiteral("25% Colour"));
    QCOMPARE(doc.data(doc.index(0, ColType)).toString(), QStringLiteral("---"));
    QCOMPARE(doc.data(doc.index(0, ColBackground), GridDocument::TagRole).toString(), QString());
    QCOMPARE(doc.data(doc.index(0, ColType), GridDocument::TagRole).toString(), QString());

    // A background that names no palette shows as it is.
    QVERIFY(doc.setData(doc.index(0, ColBackground), QStringLiteral("No Such Palette"), GridDocument::TagRole));
    QCOMPARE(doc.data(doc.index(0, ColBackground)).toString(), QStringLiteral("No Such Palette"));
    QVERIFY(doc.setData(doc.index(0, ColType), QStringLiteral("PX-3.9"), GridDocument::TagRole));
    QCOMPARE(doc.rowAt(0).type, QStringLiteral("PX-3.9"));
    QCOMPARE(doc.rowAt(0).typeText, QStringLiteral("PX-3.9"));

    // Text cells keep the text as typed; readers convert.
    QSignalSpy changed(&doc, &GridDocument::rowSettingsChanged);
    QVERIFY(doc.setData(doc.index(0, ColTileX), QStringLiteral("abc")));
    QCOMPARE(doc.rowAt(0).text[ColTileX], QStringLiteral("abc"));
    QCOMPARE(doc.rowAt(0).tileW(), 0);
    // One edit gives one signal, with the row as its first argument. The spy was set up after the
    // earlier edits, so those do not count.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
}

void TestGridDocument::checkBoxes()
{
    GridDocument doc;
    doc.appendRow(makeRow(QStringLiteral("A")));
    for (int c = FirstCheckColumn; c <= LastCheckColumn; ++c) {
        const auto expected = c <= ColCB ? Qt::Checked : Qt::Unchecked;
        QCOMPARE(doc.data(doc.index(0, c), Qt::CheckStateRole).toInt(), int(expected));
        QVERIFY(!doc.data(doc.index(0, c)).isValid()); // no text in a check-box cell
    }
    // One box goes on and one goes off, and the result is read from the row itself, so it does not
    // depend on data().
    QVERIFY(doc.setData(doc.index(0, ColGrad), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(doc.setData(doc.index(0, ColGrid), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(doc.rowAt(0).check(ColGrad));
    QVERIFY(!doc.rowAt(0).check(ColGrid));
    // Only the ten check-box columns hold a state.
    QVERIFY(!doc.data(doc.index(0, ColName), Qt::CheckStateRole).isValid());
    QVERIFY(!doc.data(doc.index(0, ColType), Qt::CheckStateRole).isValid());
}

void TestGridDocument::flags()
{
    GridDocument doc;
    doc.appendRow(makeRow(QStringLiteral("A")));
    for (int c = 0; c < GridColumnCount; ++c) {
        const Qt::ItemFlags f = doc.flags(doc.index(0, c));
        // Columns 0 to 6 are typed into directly. Background and Type are not, although setData()
        // takes them with TagRole.
        QCOMPARE(bool(f & Qt::ItemIsEditable), c < 7);
        QCOMPARE(bool(f & Qt::ItemIsUserCheckable), isCheckColumn(c));
        QVERIFY(f & Qt::ItemIsSelectable);
    }
}

void TestGridDocument::outsideRowsReadNothing()
{
    GridDocument doc;
    fill(doc, 2);
    QVERIFY(!doc.data(doc.index(5, 0)).isValid());
    QVERIFY(!doc.setData(doc.index(5, 0), QStringLiteral("1")));
    doc.setCellText(7, 0, QStringLiteral("1"));
    doc.setCheck(-1, ColGrid, true);
    doc.setPicture(9, QImage(4, 4, QImage::Format_ARGB32));
    // Starts at a valid row but asks for five where one is left. The request is refused as a
    // whole, not cut down to the rows that exist.
    QVERIFY(!doc.removeRows(1, 5));
    QVERIFY(!doc.removeRows(-1, 1));
    QCOMPARE(doc.count(), 2);
    QCOMPARE(doc.duplicateRow(2), -1);
    QCOMPARE(doc.count(), 2);
}

void TestGridDocument::removeKeepsBlanksWithTheirGrid_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("gone");
    QTest::newRow("first grid") << 0 << 1 << QStringList{"G0"};
    QTest::newRow("middle grid") << 1 << 1 << QStringList{"G1"};
    QTest::newRow("last grid") << 3 << 1 << QStringList{"G3"};
    // G3 goes from row 3 to row 1, so its entries must shift by the number of rows removed and not
    // by one.
    QTest::newRow("two middle grids") << 1 << 2 << QStringList{"G1", "G2"};
}

void TestGridDocument::removeKeepsBlanksWithTheirGrid()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(QStringList, gone);
    GridDocument doc;
    fill(doc, 4);
    const QStringList before = blanksByName(doc);
    QVERIFY(doc.removeRows(first, count));
    QCOMPARE(doc.count(), 4 - count);
    // Every remaining entry still names its own grid, in the same order; the
    // removed grids' entries are gone and none points past the list.
    QCOMPARE(blanksByName(doc), without(before, gone));
    for (const Tile &t : doc.Blank())
        QVERIFY(doc.isValidRow(t.grid));
}

void TestGridDocument::moveKeepsBlanksWithTheirGrid_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("count");
    // As in QAbstractItemModel::moveRows(), the block goes in front of row dest, counted before
    // the move. Row 1 with dest 3 therefore ends in row 2, and dest 4 means the end.
    QTest::addColumn<int>("dest");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("first to end") << 0 << 1 << 4 << QStringList{"G1", "G2", "G3", "G0"};
    QTest::newRow("last to top") << 3 << 1 << 0 << QStringList{"G3", "G0", "G1", "G2"};
    QTest::newRow("one down") << 1 << 1 << 3 << QStringList{"G0", "G2", "G1", "G3"};
    QTest::newRow("two up") << 2 << 2 << 0 << QStringList{"G2", "G3", "G0", "G1"};
}

void TestGridDocument::moveKeepsBlanksWithTheirGrid()
{
    QFETCH(int, source);
    QFETCH(int, count);
    QFETCH(int, dest);
    QFETCH(QStringList, order);
    GridDocument doc;
    fill(doc, 4);
    const QStringList before = blanksByName(doc);
    QVERIFY(doc.moveRows(QModelIndex(), source, count, QModelIndex(), dest));
    QCOMPARE(names(doc), order);
    // The order of the list has to match too: a move renumbers the grid in an entry but does not
    // sort the entries by the new row order.
    QCOMPARE(blanksByName(doc), before);
}

void TestGridDocument::duplicateTakesNoBlanksNorPicture()
{
    GridDocument doc;
    fill(doc, 2);
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    doc.setPicture(0, picture);
    doc.setBackground(0, QStringLiteral("Rainbow"));
    const QStringList before = blanksByName(doc);

    // The copy goes to the end, row 2, and not to row 1 below its source, so the existing rows
    // keep their numbers.
    QCOMPARE(doc.duplicateRow(0), 2);
    const GridRow &copy = doc.rowAt(2);
    QCOMPARE(copy.text, doc.rowAt(0).text);
    QCOMPARE(copy.background, QStringLiteral("Rainbow"));
    QCOMPARE(copy.checks, doc.rowAt(0).checks);
    QVERIFY(copy.picture.isNull());
    QVERIFY(doc.blanksOf(2).isEmpty());
    QCOMPARE(blanksByName(doc), before);
}

void TestGridDocument::refusedEditRestoresExactText()
{
    GridDocument doc;
    fill(doc, 2);
    doc.setCellText(1, ColRows, QStringLiteral("4.5"));
    // Takes the text as it is now, so this call has to stand between the two edits.
    doc.rememberCellText(1, ColRows);
    doc.setCellText(1, ColRows, QStringLiteral("99999"));
    QVERIFY(doc.restoreCellText());
    QCOMPARE(doc.rowAt(1).text[ColRows], QStringLiteral("4.5"));
}

void TestGridDocument::restoreFollowsRowsAndForgetsRemovedCell()
{
    GridDocument doc;
    fill(doc, 3);
    doc.setCellText(2, ColTileX, QStringLiteral("42.0"));
    doc.rememberCellText(2, ColTileX);
    doc.setCellText(2, ColTileX, QStringLiteral("0"));
    // A row above goes away: the remembered cell moves up with its row.
    QVERIFY(doc.removeRows(0, 1));
    // The cell was remembered in row 2 and is in row 1 once G0 is gone. With the old number the
    // write would miss the two rows that are left.
    QVERIFY(doc.restoreCellText());
    QCOMPARE(doc.rowAt(1).text[ColTileX], QStringLiteral("42.0"));
    QCOMPARE(doc.rowAt(0).text[ColTileX], QStringLiteral("84"));

    // The remembered row itself goes away: nothing is written anywhere.
    doc.rememberCellText(1, ColTileX);
    QVERIFY(doc.removeRows(1, 1));
    // False says that nothing was restored. Writing to whichever row took the place of the removed
    // one would overwrite a cell that was never remembered.
    QVERIFY(!doc.restoreCellText());
    QCOMPARE(doc.rowAt(0).text[ColTileX], QStringLiteral("84"));
}

void TestGridDocument::replaceAllResets()
{
    GridDocument doc;
    fill(doc, 3);
    QSignalSpy reset(&doc, &QAbstractItemModel::modelReset);
    CanvasSettings canvas;
    canvas.outH = QStringLiteral("3840");
    // The grid number in the new tile refers to the new rows, so 0 is Only. The three old grids
    // go, and their blanked tiles with them.
    doc.replaceAll({makeRow(QStringLiteral("Only"))}, {{0, 2, 2, true}}, canvas);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(names(doc), QStringList{"Only"});
    QCOMPARE(blanksByName(doc), QStringList{"Only:2,2"});
    QCOMPARE(doc.canvas().width(), 3840);
    doc.removeAllRows();
    QCOMPARE(doc.count(), 0);
}

// Runs without an application object: the spy is called directly when a signal is emitted, so no
// event loop is needed.
QTEST_APPLESS_MAIN(TestGridDocument)
#include "tst_griddocument.moc"
