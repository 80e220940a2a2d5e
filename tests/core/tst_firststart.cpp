// The first grid at start-up takes the first LED type's tiles only while the
// grid stays within the size an edit may give it; a type of huge tiles made
// a picture of gigabytes (or ended the program) at every start.
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/debugwindow.h"
#include "core/ledtypefile.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tessaly;

// The slots run in the order they are declared, so the complete start comes first, on an
// application that has not opened yet. The table-driven test then repeats only the step that makes
// the first row.
class TestFirstStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static ledType type(const QString &pn, int x, int y)
    {
        ledType t;
        t.mfr = QStringLiteral("Maker");
        t.pn = pn;
        t.xSize = x;
        t.ySize = y;
        return t;
    }

private slots:
    void startWithHugeFirstTypeShowsTheWindow()
    {
        QVERIFY(m_dir.isValid());
        const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("Tessaly"));
        // The override has to be in place before Event_Opening(), so that the start reads the list
        // written here.
        setDataFolderOverride(folder);
        // QFile does not create missing folders, so the folder is made before the file is opened.
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath(QStringLiteral("LEDType.lts")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ledTypeListText({{"Maker", "Tall", "2184", "7000", "1500", "120", "500", "500", "7.5"},
                                 {"Maker", "Small", "64", "64", "1500", "120", "500", "500", "7.5"}},
                                QStringLiteral("2.220-1728")));
        // Closing flushes the buffered text, so the start finds the whole list on disk.
        f.close();
        // Every message is answered at once, so the start does not wait for a user.
        Services::setMessageHandler([](const MessageRequest &, QWidget *) { return MessageAnswer::Action; });
        Services::setAltKeyOverride(true); // debug start: the reason is logged
        App()->Event_Opening();

        Window1 *w = Window1::instance();
        QVERIFY(w->isVisible());
        // The oversized type stays first in the list; only the grid falls back to 84 x 168 tiles
        // and the type "---".
        QCOMPARE(App()->types.first().ySize, 7000);
        const GridRow &first = w->document()->rowAt(0);
        QCOMPARE(first.text[ColTileX], QStringLiteral("84"));
        QCOMPARE(first.text[ColTileY], QStringLiteral("168"));
        QCOMPARE(first.type, QStringLiteral("---"));
        // The first grid has 15 columns and 4 rows: 15 x 84 = 1260 and 4 x 168 = 672.
        QCOMPARE(first.pictureSize(), QSize(1260, 672));
        bool logged = false;
        for (const QString &line : DebugLog::instance().lines())
            logged = logged || line.contains(QStringLiteral("First LED type Tall (2184x7000) makes a grid larger than 16000"));
        QVERIFY(logged);
        // The debug window, opened by the first lines before the main window
        // existed, sits to its right with the top edges level.
        QVERIFY(debugWindow::exists());
        debugWindow *debug = debugWindow::instance();
        const QRect frame = w->frameGeometry();
        QCOMPARE(debug->frameGeometry().topLeft(), QPoint(frame.x() + frame.width(), frame.y()));
        // The window renders and shows its first grid.
        w->UpdateScreen(true);
        // The picture may arrive only after some events have run, so the check is retried while
        // events are processed.
        QTRY_VERIFY(!w->document()->rowAt(0).picture.isNull() || !w->OutCanvas.isNull());
        Services::setAltKeyOverride(std::nullopt);
    }

    void firstRowFromFirstType_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("kept");
        QTest::newRow("shipped 84 x 168") << 84 << 168 << true;
        QTest::newRow("at the limit (15 x 1066 = 15990, 4 x 4000)") << 1066 << 4000 << true;
        // 15 x 1067 = 16005 is just over the limit of 16000, and so is 4 x 4001 = 16004 in the
        // next row. The accepted height of 4000 gives exactly 16000, so the limit itself is
        // allowed.
        QTest::newRow("one column too wide") << 1067 << 64 << false;
        QTest::newRow("rows too tall") << 64 << 4001 << false;
        QTest::newRow("2000 x 2000 (a 30000 x 8000 picture)") << 2000 << 2000 << false;
        QTest::newRow("2184 x 7000") << 2184 << 7000 << false;
        // Zero and negative sizes stay below the upper limit, so they need a check of their own to
        // fall back.
        QTest::newRow("zero width") << 0 << 64 << false;
        QTest::newRow("negative height") << 64 << -5 << false;
    }
    void firstRowFromFirstType()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, kept);
        Window1 *w = Window1::instance();
        App()->types = {type(QStringLiteral("First"), x, y)};
        // With the old rows gone, rowAt(0) is the row that GridsList_Opening() makes from the type
        // set above.
        w->document()->removeAllRows();
        w->GridsList_Opening();
        const GridRow &first = w->document()->rowAt(0);
        QCOMPARE(first.text[ColTileX], kept ? QString::number(x) : QStringLiteral("84"));
        QCOMPARE(first.text[ColTileY], kept ? QString::number(y) : QStringLiteral("168"));
        QCOMPARE(first.type, kept ? QStringLiteral("First") : QStringLiteral("---"));
    }
};

int main(int argc, char *argv[])
{
    // Qt chooses its platform plugin while the application object is constructed, so this must
    // come before it. The test then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TessalyApp app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestFirstStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firststart.moc"
