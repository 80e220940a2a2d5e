// Reordering the grid list by dragging rows within it, through the view's own
// drag: a press on a row, a move past the drag distance (the view starts a
// real drag), a move over the drop place and a release. The platform's
// simple drag (QT_QPA_PLATFORM=minimal) carries the drag inside the program,
// as the desktop's drag does, so the view's code after the drag runs too.
#include "core/datafolder.h"
#include "core/services.h"
#include "document/window1.h"
#include "gridlist/gridlistview.h"

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace tessaly;

class TestGridDrag : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        setDataFolderOverride(m_dir.path());
        Services::setDarkModeOverride(false);
        Services::setAltKeyOverride(false);
        Services::setMessageHandler([](const MessageRequest &, QWidget *) { return MessageAnswer::Action; });
        w = Window1::instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void dragMovesRowsAndKeepsEveryGrid_data()
    {
        QTest::addColumn<QList<int>>("dragged"); // selected rows; the first is pressed
        QTest::addColumn<int>("dropRow");        // dropped on this row's upper half (-1: below the last)
        QTest::addColumn<QStringList>("order");
        QTest::newRow("last between first and second") << QList<int>{2} << 1 << QStringList{"G0", "G2", "G1"};
        QTest::newRow("first to the end") << QList<int>{0} << -1 << QStringList{"G1", "G2", "G0"};
        QTest::newRow("two rows to the top") << QList<int>{1, 2} << 0 << QStringList{"G1", "G2", "G0"};
    }
    void dragMovesRowsAndKeepsEveryGrid()
    {
        QFETCH(QList<int>, dragged);
        QFETCH(int, dropRow);
        QFETCH(QStringList, order);
        resetDocument(3);
        QList<qint64> pictureKeys;
        for (const GridRow &r : w->document()->rows())
            pictureKeys << r.picture.cacheKey();

        auto *list = static_cast<GridListView *>(w->GridsList);
        QWidget *vp = list->viewport();
        list->clearSelection();
        for (int r : dragged)
            list->selectionModel()->select(w->document()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QRect from = list->visualRect(w->document()->index(dragged.first(), 1));
        const QRect last = list->visualRect(w->document()->index(2, 1));
        const QPoint to = dropRow < 0 ? QPoint(last.center().x(), last.bottom() + 8)
                                      : list->visualRect(w->document()->index(dropRow, 1)).center()
                                            - QPoint(0, from.height() / 4);

        // The drag runs its own event loop, from the move that starts it to
        // the release that ends it: the moves over the drop place and the
        // release are sent from within it.
        bool finished = false;
        QTimer::singleShot(0, this, [&] {
            QTimer::singleShot(50, this, [&] {
                // The drag follows the pointer as the window system reports it.
                QWindow *window = w->windowHandle();
                const QPoint at = vp->mapTo(w, to);
                QTest::mouseMove(window, at - QPoint(0, 2));
                QTest::mouseMove(window, at);
                QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            });
            // The first move past the drag distance readies the drag, the next starts it.
            const QPoint away = from.center() + QPoint(0, QApplication::startDragDistance() + 5);
            QTest::mouseMove(vp, away);
            QTest::mouseMove(vp, away + QPoint(0, 1));
            finished = true;
        });
        // A press on a selected row keeps the other selected rows: they are dragged along.
        QTest::mousePress(vp, Qt::LeftButton, {}, from.center());
        QTRY_VERIFY(finished);

        QStringList names;
        for (const GridRow &r : w->document()->rows())
            names << r.name();
        QCOMPARE(names, order);
        // Each grid kept its picture and its blanked tile (grid Gk has column k+1).
        QCOMPARE(w->document()->Blank().size(), 3);
        for (const Tile &t : w->document()->Blank())
            QCOMPARE(w->document()->rowAt(t.grid).name(), QStringLiteral("G%1").arg(t.col - 1));
        for (int k = 0; k < 3; ++k) {
            const int was = w->document()->rowAt(k).name().mid(1).toInt();
            QCOMPARE(w->document()->rowAt(k).picture.cacheKey(), pictureKeys[was]);
        }
    }

private:
    void resetDocument(int rows)
    {
        QList<GridRow> list;
        for (int k = 0; k < rows; ++k) {
            GridRow r = w->document()->rowAt(0);
            r.text[ColName] = QStringLiteral("G%1").arg(k);
            r.picture = QImage(4 + k, 4, QImage::Format_ARGB32_Premultiplied);
            list.append(r);
        }
        QList<Tile> blank;
        for (int k = 0; k < rows; ++k)
            blank.append({k, k + 1, 1, true});
        w->document()->replaceAll(list, blank, w->document()->canvas());
    }

    QTemporaryDir m_dir;
    Window1 *w = nullptr;
};

int main(int argc, char **argv)
{
    // The minimal platform carries drags within the program (the offscreen
    // one ends every drag at once, dropping nothing).
    qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    QApplication app(argc, argv);
    TestGridDrag test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_griddrag.moc"
