// The main window's exports as the user runs them: the save dialogs (answered
// through the Services hooks), the written files, the picture dialogs of the
// compositing export, and what the window keeps unchanged.
#include "exportreaders.h"
#include "realsavedialogs.h"

#include "canvas/canvasview.h"
#include "commands/mainmenubar.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "exports/mediaexports.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace tessaly;
using namespace tessaly::testing;

namespace {

// The texts go in the order tile width, tile height, columns, rows, x offset, y offset, name.
GridRow makeGrid(const QString &tileX, const QString &tileY, const QString &cols, const QString &rows,
                 const QString &ox, const QString &oy, const QString &name)
{
    GridRow g;
    g.text = {tileX, tileY, cols, rows, ox, oy, name};
    g.background = QStringLiteral("25% Colour");
    g.setCheck(ColGrid, true);
    return g;
}

// What one save dialog was asked with, together with the canvas picture and PicIndex at that
// moment. A change that is undone before the export returns can be seen only from such a record.
struct Dialog
{
    QString title, suggested, filter;
    qint64 canvasKey = 0;
    int picIndex = 0;
};

} // namespace

// All tests share one window. init() puts document, view, folder and preferences into a known
// state before each test, and cleanup() takes the hooks off again, so the tests do not depend on
// their order.
class TestWindow1Exports : public QObject
{
    Q_OBJECT
private:
    // Fetched from Window1::instance() in initTestCase() and not deleted here.
    Window1 *w = nullptr;
    QTemporaryDir m_dir;
    QList<Dialog> m_dialogs;
    QStringList m_answers; // file names (in m_dir) given to the dialogs in turn; "" cancels
    QList<MessageRequest> m_messages;
    // Set only by the test that goes through the real dialogs; the others answer through the hook.
    // cleanup() drops it.
    std::unique_ptr<RealSaveDialogs> m_real;

    // Call this before the export starts. It replaces the answers but keeps the dialogs recorded
    // so far, so a test that exports twice clears m_dialogs itself.
    void answerDialogs(const QStringList &answers)
    {
        m_answers = answers;
        Services::setSaveFileHandler([this](QWidget *, const QString &title, const QString &suggested,
                                            const QString &filter) {
            // The cache key changes when the picture is altered or replaced, so equal keys show
            // that the canvas was left alone. The record is made before the answer is looked up,
            // so cancelled dialogs count too.
            m_dialogs << Dialog{title, suggested, filter, w->OutCanvas.cacheKey(), w->PicIndex};
            // Once the list is used up every further dialog is cancelled, so a test can list only
            // the answers it cares about.
            const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
            return answer.isEmpty() ? QString() : m_dir.filePath(answer);
        });
    }
    QStringList suggestedNames() const
    {
        QStringList names;
        for (const Dialog &d : m_dialogs)
            names << d.suggested;
        return names;
    }
    // Builds the input of the export functions from the document as it is now. Taken before an
    // export, it gives the expected text without relying on the window's own snapshot.
    ExportSnapshot snapshot() const
    {
        ExportSnapshot s;
        s.outH = w->document()->canvas().outH;
        s.outV = w->document()->canvas().outV;
        s.canvasName = w->document()->canvas().canvasName;
        s.grids = w->document()->rows();
        return s;
    }
    QList<int> selection() const { return w->selectedRows(); }

    // The real save dialogs, each answered as a user who takes the name it
    // shows (realsavedialogs.h). The dialogs open in m_dir.
    void takeEverySuggestion() { m_real = std::make_unique<RealSaveDialogs>(m_dir.path()); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // init() writes to the preferences, so they must exist by then. They are created under a
        // name of their own if nothing has done so yet.
        if (!PreferencesModule::Preferences())
            PreferencesModule::Initialize(QStringLiteral("TessalyExportsTest"));
        w = Window1::instance();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void init()
    {
        // Folder and content are removed and the folder is made again under the same path. Some
        // tests require it to be empty or search it for the only script.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_dialogs.clear();
        m_messages.clear();
        // Recording and answering each message keeps a modal box from stopping the run, and lets
        // the tests count messages.
        Services::setMessageHandler([this](const MessageRequest &m, QWidget *) {
            m_messages << m;
            return MessageAnswer::Action;
        });
        // A new source for each test, as drawing numbers moves it on. The expected texts are made
        // with seededUnitRandom(5) and match only if both start at the same place.
        setExportRandom(seededUnitRandom(5));
        w->GridsList->clearSelection();
        w->document()->removeAllRows();
        CanvasSettings c;
        c.canvasName = QStringLiteral("Main");
        c.outH = QStringLiteral("640");
        c.outV = QStringLiteral("360");
        w->document()->setCanvas(c);
        // The three grids measure 100 x 80, 120 x 37.5 and 87.5 x 50 pixels. Fractions are dropped
        // in the picture names, which gives 120x37 and 87x50.
        w->document()->appendRow(makeGrid("20", "20", "5", "4", "10", "10", "Left\\nSide"));
        w->document()->appendRow(makeGrid("30", "15", "4", "2.5", "200", "40", ">Right"));
        w->document()->appendRow(makeGrid("25", "25", "3.5", "2", "300", "200", "Third"));
        // Row 1 is selected because it is neither the first nor the last, so an export that moves
        // the selection to either end is noticed.
        w->GridsList->selectionModel()->select(w->document()->index(1, 0),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Switches to canvas view, which the tests later see as GorC being true. The update after
        // it renders the grids and composes OutCanvas, so the exports start with current pictures.
        w->canvasGridSelect(1);
        w->UpdateScreen(true);
        // The middle grid again: an export that walks through the grids leaves 2 here, and one
        // that leaves the window alone keeps 1.
        w->PicIndex = 1;
        // Cleared after the edits above, so that a flag found set after an export was set by the
        // export.
        App()->newChanges = false;
        Prefs *prefs = PreferencesModule::Preferences();
        prefs->Set(QStringLiteral("AEframerate"), 25);
        prefs->Set(QStringLiteral("AEduration"), 60);
        prefs->Set(QStringLiteral("AErandom"), true);
        QVERIFY(!w->OutCanvas.isNull());
    }

    void cleanup()
    {
        // The handlers refer to this object and its answers. Taking them off here keeps one test's
        // answers from serving the next.
        m_real.reset();
        Services::setSaveFileHandler({});
        Services::setMessageHandler({});
        setExportRandom({});
    }

    // Cancelling the save dialog writes nothing and shows nothing.
    void cancelWritesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("script with grids") << "jsx";
        QTest::newRow("screen setup") << "xml";
        QTest::newRow("outline") << "svg";
    }
    void cancelWritesNothing()
    {
        QFETCH(QString, kind);
        // One empty answer cancels the first dialog. The size check below then proves that no
        // second dialog followed.
        answerDialogs({""});
        const qint64 canvasKey = w->OutCanvas.cacheKey();
        if (kind == "jsx") {
            // The field on the window and the argument of AfterEffect() are given the same value
            // throughout these tests.
            w->withGrids = true;
            w->AfterEffect(true);
        } else if (kind == "xml") {
            w->ResolumeExport();
        } else {
            w->svgExport();
        }
        QCOMPARE(m_dialogs.size(), 1);
        // The suggestion ends with the canvas name set in init(), so for the script it ends with
        // Main.jsx.
        QVERIFY(m_dialogs[0].suggested.endsWith("Main." + kind));
        QVERIFY(m_dialogs[0].filter.contains("*." + kind));
        QVERIFY(QDir(m_dir.path()).isEmpty());
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(w->PicIndex, 1);
        QCOMPARE(w->OutCanvas.cacheKey(), canvasKey);
    }

    // A folder where the file should go: the message, nothing else, and the
    // program goes on.
    void failingWriteShowsMessage_data() { cancelWritesNothing_data(); }
    void failingWriteShowsMessage()
    {
        QFETCH(QString, kind);
        // A file cannot be opened for writing where a folder of that name stands, so the write
        // fails without any change to permissions.
        QVERIFY(QDir(m_dir.path()).mkdir("taken." + kind));
        answerDialogs({"taken." + kind, "g0.png", "g1.png"});
        if (kind == "jsx") {
            w->withGrids = true;
            w->AfterEffect(true);
        } else if (kind == "xml") {
            w->ResolumeExport();
        } else {
            w->svgExport();
        }
        QCOMPARE(m_dialogs.size(), 1); // no picture dialog after a failed script
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].message, "The file could not be created!");
        QVERIFY(!m_messages[0].explanation.isEmpty());
        // The folder must still be there: a failed write may not remove or replace what stood at
        // the path.
        QVERIFY(QFileInfo(m_dir.filePath("taken." + kind)).isDir());
        QCOMPARE(w->PicIndex, 1);
    }

    // Through the menu: the files the export functions make, the document,
    // selection, unsaved-changes flag and canvas picture untouched.
    void screenSetupAndOutlineFromTheMenu_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::newRow("Resolume Export") << "ExportResolumeExport" << "setup.xml";
        QTest::newRow("svg Export (Millumin)") << "svgExportMenu" << "outline"; // extension added
    }
    void screenSetupAndOutlineFromTheMenu()
    {
        QFETCH(QString, item);
        QFETCH(QString, file);
        // Taken before the action runs, so it serves both as input for the expected text and as
        // the state the document must still have.
        const ExportSnapshot before = snapshot();
        const qint64 canvasKey = w->OutCanvas.cacheKey();
        answerDialogs({file});
        QAction *action = MainMenuBar::item(item);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(m_dialogs.size(), 1);
        const bool xml = file.endsWith(".xml");
        const QString written = QString::fromUtf8(readBytes(m_dir.filePath(xml ? file : file + ".svg")));
        // The screen setup takes no random numbers. The outline does, and its source is seeded
        // like the one from init().
        const QString expected = xml ? resolumeScreenSetup(before) : svgOutline(before, seededUnitRandom(5));
        QCOMPARE(written, expected);
        QCOMPARE(m_dialogs[0].suggested, xml ? "Resolume Export - Main.xml" : "SVG Export - Main.svg");
        QCOMPARE(w->document()->rows().size(), before.grids.size());
        for (qsizetype i = 0; i < before.grids.size(); ++i)
            QCOMPARE(w->document()->rowAt(int(i)).text, before.grids[i].text);
        QCOMPARE(selection(), QList<int>{1});
        QCOMPARE(App()->newChanges, false);
        QCOMPARE(w->OutCanvas.cacheKey(), canvasKey);
        QCOMPARE(w->GorC, true);
    }

    // With grids: the script, then each grid's picture, the cursor and the
    // mask, each offered under the name the script imports it by.
    void scriptWithPictures()
    {
        // The third grid was changed and not rendered again: its picture is
        // rendered before it is offered, and named with its new size.
        w->document()->setCellText(2, ColCols, QStringLiteral("4"));
        // Keys of the two grids that are still current. The third is left out because its change
        // to 4 columns, 25 x 4 = 100 pixels wide, requires a new picture.
        const QList<qint64> keptPictures{w->document()->rowAt(0).picture.cacheKey(),
                                         w->document()->rowAt(1).picture.cacheKey()};
        const qint64 canvasKey = w->OutCanvas.cacheKey();
        const ExportSnapshot before = snapshot();
        // The empty answer cancels the second grid's dialog. The export must go on to the next
        // picture and not end there.
        answerDialogs({"script.jsx", "g0.png", "", "g2.png", "cursor.png", "mask.png"});
        w->withGrids = true;
        w->AfterEffect(true);

        // In file names the line break mark becomes a space and the leading > is dropped:
        // Left\nSide gives "Left Side" and >Right gives "Right". The third grid already has its
        // new size, 100x50.
        const QStringList expectedNames{"AE script - Main.jsx", "Grid-Left Side-100x80.png",
                                        "Grid-Right-120x37.png", "Grid-Third-100x50.png",
                                        "Canvas-Cursor-Main 640x360.png", "Canvas-Mask-Main 640x360.png"};
        QCOMPARE(suggestedNames(), expectedNames);
        for (const Dialog &d : m_dialogs) {
            QCOMPARE(d.canvasKey, canvasKey); // never the cursor or mask picture
            QVERIFY(d.filter.contains(d.suggested.endsWith(".jsx") ? "*.jsx" : "*.png"));
        }
        // While a grid's picture is offered, PicIndex is the row of that grid. Record 0 belongs to
        // the script, so record 1 is row 0 and record 3 is row 2.
        QCOMPARE(m_dialogs[1].picIndex, 0);
        QCOMPARE(m_dialogs[3].picIndex, 2);
        QVERIFY(m_messages.isEmpty());

        // The script: the text the export makes, importing the offered names.
        ScriptSettings s;
        // These repeat the preferences set in init(), so an equal text proves that the window
        // passes them on.
        s.frameRate = 25;
        s.duration = 60;
        s.randomColours = true;
        s.withGrids = true;
        s.includeGrids = true;
        const ScriptExport script = afterEffectsScript(before, s, seededUnitRandom(5));
        QCOMPARE(QString::fromUtf8(readBytes(m_dir.filePath("script.jsx"))), script.text);
        QStringList offered = suggestedNames().mid(1);
        // Without the script's name the list is three grids, cursor, mask. Swapping places 3 and 4
        // gives the script's order.
        std::swap(offered[3], offered[4]); // the script imports the mask before the cursor
        QCOMPARE(script.pictureNames, offered);

        // The pictures: current grids unchanged, the stale one rendered.
        QCOMPARE(w->document()->rowAt(0).picture.cacheKey(), keptPictures[0]);
        QCOMPARE(w->document()->rowAt(1).picture.cacheKey(), keptPictures[1]);
        // Images of different formats do not compare equal, and a loaded PNG may have another
        // format than the picture in memory. That picture is therefore converted to the loaded
        // format first.
        QCOMPARE(QImage(m_dir.filePath("g0.png")), w->document()->rowAt(0).picture.convertToFormat(QImage(m_dir.filePath("g0.png")).format()));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("g1.png")));
        QCOMPARE(QImage(m_dir.filePath("g2.png")).size(), QSize(100, 50));
        const QImage mask(m_dir.filePath("mask.png"));
        QCOMPARE(mask.size(), QSize(640, 360));
        for (const GridRow &g : w->document()->rows()) {
            QString why;
            QVERIFY2(isMaskHole(mask, exportArea(g), &why), qPrintable(why));
        }
        // The first grid starts at 10, 10, so pixel 5, 5 lies outside all grids and must be
        // opaque.
        QCOMPARE(qAlpha(mask.pixel(5, 5)), 255);
        const QImage cursor(m_dir.filePath("cursor.png"));
        QCOMPARE(cursor.size(), QSize(640, 360));
        QCOMPARE(qAlpha(cursor.pixel(320, 180)), 0);

        // The window: the last grid shown in grid view, nothing else changed.
        QCOMPARE(w->PicIndex, 2);
        QCOMPARE(selection(), QList<int>{1});
        QCOMPARE(App()->newChanges, false);
        QCOMPARE(w->GorC, true);
        QVERIFY(!w->OutCanvas.isNull());
        QCOMPARE(w->OutCanvas.size(), QSize(640, 360));
    }

    // Through the real save dialogs, every suggestion taken: each picture the
    // script imports is a file that was written, and the compositions keep
    // the names as typed.
    void scriptImportsTheSavedPictures_data()
    {
        QTest::addColumn<QString>("canvasName");
        QTest::addColumn<QString>("gridName");
        QTest::newRow("double quotes") << "Main \"Stage\"" << "Wall \"B\"";
        // Most file systems allow about 255 units in a file name, so these names have to be
        // shortened before they can be saved.
        QTest::newRow("300 letters") << QString(300, u'c') << QString(300, u'g');
        // Here the bytes are the difficulty. In UTF-8 the emoji take 4 each, 400 in all, and the
        // grid name takes 1 + 3 x 100 = 301, although it has only 101 characters. The leading a
        // also moves the characters off multiples of three, where a cut by bytes could split one.
        QTest::newRow("multibyte and emoji") << QStringLiteral("\U0001F600").repeated(100)
                                             << "a" + QStringLiteral("\u96EA").repeated(100);
    }
    void scriptImportsTheSavedPictures()
    {
        QFETCH(QString, canvasName);
        QFETCH(QString, gridName);
        w->GridsList->clearSelection();
        w->document()->removeAllRows();
        // A copy of the current settings with only the name changed, so the canvas stays 640 x
        // 360.
        CanvasSettings c = w->document()->canvas();
        c.canvasName = canvasName;
        w->document()->setCanvas(c);
        w->document()->appendRow(makeGrid("20", "20", "5", "4", "10", "10", gridName));
        w->UpdateScreen(true);
        takeEverySuggestion();
        w->withGrids = true;
        w->AfterEffect(true);

        // Looked at before the messages and counts, so that a refused name is reported as such and
        // not as a wrong number of dialogs.
        QVERIFY2(m_real->refused.isEmpty(), qPrintable("refused: " + m_real->refused.join(QLatin1Char('\n'))));
        for (const MessageRequest &m : m_messages)
            QFAIL(qPrintable(m.message + QLatin1Char(' ') + m.explanation));
        QCOMPARE(m_real->shown.size(), 4); // script, grid, cursor, mask
        // The script is found by listing the folder, because its name may have been shortened or
        // changed on the way through the dialog.
        const QStringList scripts = QDir(m_dir.path()).entryList({QStringLiteral("*.jsx")}, QDir::Files);
        QCOMPARE(scripts.size(), 1);
        QString error;
        // The saved file itself is run, so the names compared are those a user's script would look
        // for.
        const QJsonArray runs = runScripts({m_dir.filePath(scripts[0])}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList imported, comps;
        for (const QJsonValue &v : runs[0].toArray()) {
            const QJsonObject call = v.toObject();
            if (call["op"] == "importFile")
                imported << call["file"].toString();
            else if (call["op"] == "addComp")
                comps << call["name"].toString();
            QVERIFY2(call["op"] != "error", qPrintable(call["message"].toString()));
        }
        // One grid, the mask and the cursor. Without this count the loop below would pass even if
        // nothing were imported.
        QCOMPARE(imported.size(), 3);
        for (const QString &file : imported)
            QVERIFY2(QFileInfo(m_dir.filePath(file)).isFile(), qPrintable(file + " was not written"));
        // Only file names may be shortened or cleaned. The canvas composition and then the grid
        // composition keep the full text as typed.
        QCOMPARE(comps, QStringList({canvasName, gridName}));
    }

    // All grids current: nothing is rendered or composed again, in grid view
    // as in canvas view.
    void currentGridsStayAsTheyAre_data()
    {
        QTest::addColumn<bool>("canvasView");
        QTest::newRow("canvas view") << true;
        QTest::newRow("grid view") << false;
    }
    void currentGridsStayAsTheyAre()
    {
        QFETCH(bool, canvasView);
        w->canvasGridSelect(canvasView ? 1 : 0);
        if (!canvasView) {
            // Grid view draws the grids its own way: render them for it.
            for (int i = 0; i < w->document()->count(); ++i)
                w->BuildGrid(i);
        }
        // Taken after the switch of view and the rendering above, so that only changes made by the
        // export itself can show.
        const qint64 canvasKey = w->OutCanvas.cacheKey();
        QList<qint64> pictures;
        for (const GridRow &g : w->document()->rows())
            pictures << g.picture.cacheKey();
        answerDialogs({"s.jsx", "a.png", "b.png", "c.png", "cursor.png", "mask.png"});
        w->withGrids = true;
        w->AfterEffect(true);
        QCOMPARE(m_dialogs.size(), 6);
        QCOMPARE(w->OutCanvas.cacheKey(), canvasKey);
        for (int i = 0; i < w->document()->count(); ++i)
            QCOMPARE(w->document()->rowAt(i).picture.cacheKey(), pictures[i]);
        // The width is 25 x 3.5 = 87.5, cut to 87.
        QCOMPARE(QImage(m_dir.filePath("c.png")).size(), QSize(87, 50));
        // In both views PicIndex ends on the last grid offered, while the view and the selection
        // stay as they were.
        QCOMPARE(w->PicIndex, 2);
        QCOMPARE(w->GorC, canvasView);
        QCOMPARE(selection(), QList<int>{1});
        QCOMPARE(App()->newChanges, false);
    }

    // A picture that cannot be written: the message, then the next dialog.
    void failingPictureGoesOn()
    {
        // As with the script above, a folder in the place of the file makes this one write fail.
        QVERIFY(QDir(m_dir.path()).mkdir("taken.png"));
        // The first picture meets the folder, the second is written, the third and the cursor are
        // cancelled, and the mask is written. Six dialogs show that neither a failure nor a cancel
        // ends the sequence.
        answerDialogs({"s.jsx", "taken.png", "b.png", "", "", "mask.png"});
        w->withGrids = true;
        w->AfterEffect(true);
        QCOMPARE(m_dialogs.size(), 6);
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].message, "The file could not be created!");
        // The explanation must name the file, as the user has just been asked for several.
        QVERIFY(m_messages[0].explanation.contains("taken.png"));
        QVERIFY(QFileInfo(m_dir.filePath("taken.png")).isDir());
        QVERIFY(!QImage(m_dir.filePath("b.png")).isNull());
        QVERIFY(!QImage(m_dir.filePath("mask.png")).isNull());
    }

    // Without grids: the script only; PicIndex and the pictures untouched.
    void scriptWithoutGrids()
    {
        const qint64 canvasKey = w->OutCanvas.cacheKey();
        const qint64 picture = w->document()->rowAt(0).picture.cacheKey();
        // The second answer would be used if a picture dialog appeared, but the count of one shows
        // that none did.
        answerDialogs({"script.jsx", "never.png"});
        w->withGrids = false;
        w->AfterEffect(false);
        QCOMPARE(m_dialogs.size(), 1);
        const QString text = QString::fromUtf8(readBytes(m_dir.filePath("script.jsx")));
        QVERIFY(!text.contains("gridimport"));
        QVERIFY(!text.contains("gridlayer"));
        QCOMPARE(w->PicIndex, 1);
        QCOMPARE(w->OutCanvas.cacheKey(), canvasKey);
        QCOMPARE(w->document()->rowAt(0).picture.cacheKey(), picture);
        QCOMPARE(selection(), QList<int>{1});
        QCOMPARE(App()->newChanges, false);
    }

    // Frame rate and length: 0 becomes 30 and is kept, also when cancelled;
    // other values stay, as integers.
    void zeroRule_data()
    {
        QTest::addColumn<QVariant>("rate");
        QTest::addColumn<QVariant>("length");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("writtenRate");
        QTest::addColumn<int>("writtenLength");
        // The corrected values have to be stored before the dialog is answered, so they are there
        // even though no file is written.
        QTest::newRow("0 and 0, cancelled") << QVariant(0) << QVariant(0) << true << 30 << 30;
        QTest::newRow("0 text") << QVariant("0") << QVariant(12) << false << 30 << 12;
        QTest::newRow("-5 stays") << QVariant(-5) << QVariant(60) << false << -5 << 60;
        // An empty text counts as 0 and so becomes 30.
        QTest::newRow("missing length") << QVariant(25) << QVariant(QString()) << false << 25 << 30;
        // Only the leading number is taken: "24; app.quit()" gives 24 and "2.9" gives 2. The rest
        // of the text must not get into the script, where it would run as code.
        QTest::newRow("code in the text is a number") << QVariant("24; app.quit()") << QVariant("2.9") << false
                                                      << 24 << 2;
    }
    void zeroRule()
    {
        QFETCH(QVariant, rate);
        QFETCH(QVariant, length);
        QFETCH(bool, cancel);
        QFETCH(int, writtenRate);
        QFETCH(int, writtenLength);
        Prefs *prefs = PreferencesModule::Preferences();
        prefs->Set("AEframerate", rate);
        prefs->Set("AEduration", length);
        answerDialogs({cancel ? "" : "s.jsx"});
        w->withGrids = false;
        w->AfterEffect(false);
        // Compared as text, so the number 0 and the text "0" are both covered. Rows with other
        // values make no claim about what is stored.
        if (rate.toString() == "0")
            QCOMPARE(prefs->intValue("AEframerate"), 30);
        if (length.toString() == "0" || length.toString().isEmpty())
            QCOMPARE(prefs->intValue("AEduration"), 30);
        // Nothing was written, so there is no script to read.
        if (cancel)
            return;
        const QString text = QString::fromUtf8(readBytes(m_dir.filePath("s.jsx")));
        QVERIFY(text.contains(QStringLiteral("  var compRate = %1; // comp frame rate\n").arg(writtenRate)));
        QVERIFY(text.contains(QStringLiteral("  var compL = %1;  // comp length (seconds)\n").arg(writtenLength)));
        // The values stand in the script as bare numbers, so the file must still parse, also with
        // -5.
        QCOMPARE(runTool(TESSALY_ACORN, {"--ecma3", "--silent", m_dir.filePath("s.jsx")}).ok, true);
    }

    // A grid without a picture gets no import and no dialog; an empty list
    // offers the cursor and the mask only.
    void gridsWithoutPictures()
    {
        // A tile width of 0 leaves the second grid without a picture once the screen is updated.
        w->document()->setCellText(1, ColTileX, QStringLiteral("0"));
        w->UpdateScreen(true);
        // Only the script is saved. The later dialogs find no answer and are cancelled, but their
        // suggestions are still recorded.
        answerDialogs({"s.jsx"});
        w->withGrids = true;
        w->AfterEffect(true);
        QCOMPARE(suggestedNames(), QStringList({"AE script - Main.jsx", "Grid-Left Side-100x80.png",
                                                "Grid-Third-87x50.png", "Canvas-Cursor-Main 640x360.png",
                                                "Canvas-Mask-Main 640x360.png"}));
        // The script has this line once for each imported grid picture, so the grid without one
        // must not add to it.
        QCOMPARE(QString::fromUtf8(readBytes(m_dir.filePath("s.jsx"))).count("gridlayer.locked"), 2);

        // answerDialogs() keeps earlier records, so they are cleared before the second export.
        m_dialogs.clear();
        w->document()->removeAllRows();
        // With no grid to offer, the export has no reason to move PicIndex.
        const int picIndex = w->PicIndex;
        answerDialogs({"e.jsx"});
        w->AfterEffect(true);
        QCOMPARE(suggestedNames(), QStringList({"AE script - Main.jsx", "Canvas-Cursor-Main 640x360.png",
                                                "Canvas-Mask-Main 640x360.png"}));
        QCOMPARE(w->PicIndex, picIndex);
    }
};

int main(int argc, char **argv)
{
    // Sends the standard settings and data folders to test locations, so the run leaves the user's
    // own files alone. It comes before the application is created, so that paths looked up during
    // start-up are covered as well.
    QStandardPaths::setTestModeEnabled(true);
    TessalyApp app(argc, argv);
    // The test needs TessalyApp as the application object, which is why main() is written out here
    // and not taken from QTEST_MAIN. The app is created first and therefore outlives the test
    // object.
    TestWindow1Exports test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window1exports.moc"
