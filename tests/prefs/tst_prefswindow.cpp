// The preferences window: its form, filling from and writing to the store,
// the range checks, the weight guard, Open Prefs and the logo drop well.
#include "prefs/prefswindow.h"
#include "prefs/prefsfields.h"

#include "commands/mainmenubar.h"
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/debugwindow.h"
#include "core/pictures.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/window1.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tessaly;

namespace {

// Opens the preferences window beside a shown main window and follows each edit or drop to where
// it ends: the store in memory, the Tessaly.pref file, the main window's icon and
// App()->logoOpacity. Each slot begins with an empty, loaded store from init(), opens the window
// through open(), changes something and closes it, since closing is what writes the fields and
// chooses the logo. A message handler answers at once and collects the texts in m_alerts, so no
// dialog holds up the run. This function reads the file anew from disk and gives an empty object
// if it can't be opened or parsed.
QJsonObject prefFile()
{
    QFile f(dataFilePath(QStringLiteral("Tessaly.pref")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Sends the enter event and then the drop straight to the target, so the handlers have run when
// this returns and callers can check the result at once. The drop is sent whether or not the enter
// event was accepted. The mime data stays the caller's, and (80, 80) lies inside the 164 x 164
// well.
void drop(QWidget *target, QMimeData *mime)
{
    const QPointF at(80, 80);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent ev(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &ev);
}

QImage filled(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

} // namespace

// w is made once and serves all the slots, so a slot that hides or closes it relies on cleanup()
// to show it again. The store, the handlers and the preferences window are set up anew for each
// slot or data row.
class TestPrefsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void form_data();
    void form();
    void windowSettings();
    void tabOrder();
    void labelClickLeavesItsBox();
    void lightAndDark();
    void openingCreatesMissingKeys();
    void closingWritesEveryKey();
    void failedSaveAlertsOnceAndGoesOn();
    void rasterSizeShowsOnReopening();
    void outOfRangeRefusedWhenEditEnds();
    void outOfRangeRefusedAtClosing();
    void handEditedOutOfRange_data();
    void handEditedOutOfRange();
    void longValuesShowTheirStart_data();
    void longValuesShowTheirStart();
    void longPaletteKeptWhole_data();
    void longPaletteKeptWhole();
    void omitWeightGuard_data();
    void omitWeightGuard();
    void openPrefs();
    void closingDuringQuitLeavesTheMainWindow();
    void pictureDropOnlyPreviews();
    void pngDropBecomesTheLogo();
    void fileBesidePictureCountsAsFile();
    void refusedDrops_data();
    void refusedDrops();
    void firstOfSeveralFiles();
    void debugLineOnlyInDebugMode();

private:
    PrefsWindow *open();
    QString writePng(const QString &name, const QImage &img, const char *format = "PNG");

    QTemporaryDir m_dir;
    // Holds the pictures to drop, apart from the data folder in m_dir where Tessaly.pref is
    // written.
    QTemporaryDir m_files;
    Window1 *w = nullptr;
    // The messages raised since init(), in order; many slots compare the whole list to prove that
    // nothing else was said.
    QStringList m_alerts;
};

void TestPrefsWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the main window is made, so that the window already finds the temporary data
    // folder.
    setDataFolderOverride(m_dir.path());
    Services::setAltKeyOverride(false);
    w = Window1::instance();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void TestPrefsWindow::init()
{
    Services::setDarkModeOverride(false);
    // The order counts: the old file goes first, then a fresh store replaces the last slot's, then
    // Load() runs with no file to read. Load() can't be left out, because a store that was never
    // loaded refuses to save, which failedSaveAlertsOnceAndGoesOn() uses.
    QFile::remove(dataFilePath(QStringLiteral("Tessaly.pref")));
    PreferencesModule::Initialize(QStringLiteral("Tessaly"));
    PreferencesModule::Preferences()->Load();
    m_alerts.clear();
    // Answers each message with Action without showing it. Without this a refused value or a
    // failed save would wait for a click.
    Services::setMessageHandler([this](const MessageRequest &r, QWidget *) {
        m_alerts << r.message;
        return MessageAnswer::Action;
    });
}

void TestPrefsWindow::cleanup()
{
    // Also clears up after a slot that failed halfway. The window is closed while the message
    // handler is still set, because closing can itself raise a message.
    if (PrefsWindow::exists())
        PrefsWindow::instance()->close();
    // The window may outlive close() by a turn of the event loop, so its end is polled for. The
    // next slot would otherwise get the old instance with its old field texts.
    QTRY_VERIFY(!PrefsWindow::exists());
    Services::setMessageHandler({});
    // The URL handler and the weight hook capture local variables of the slots that set them, so
    // they must not stay set after the slot has returned.
    Services::setUrlHandler({});
    PrefsWindow::setWeightWarningHook({});
    // closingDuringQuitLeavesTheMainWindow() leaves the main window hidden, and closing the
    // preferences then leaves the logo alone. Later slots need it visible again.
    if (!w->isVisible())
        w->show();
}

// Gives nullptr if the window isn't exposed in time, which callers check with QVERIFY. The pointer
// is good only until the window closes; a slot that reopens must take the new one.
PrefsWindow *TestPrefsWindow::open()
{
    PrefsWindow::showPrefs();
    PrefsWindow *p = PrefsWindow::instance();
    if (!QTest::qWaitForWindowExposed(p))
        return nullptr;
    return p;
}

// The format is passed on as given and not taken from the name, so a caller that wants a JPEG must
// ask for one as well as name the file .jpg.
QString TestPrefsWindow::writePng(const QString &name, const QImage &img, const char *format)
{
    const QString path = m_files.filePath(name);
    img.save(path, format);
    return path;
}

// One row for each control, named after its object name, which form() uses to find it. The text
// column is compared only for labels and buttons and the hint only for line edits; in the other
// rows they are not looked at. Geometry and tip are compared for every row.
void TestPrefsWindow::form_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text"); // labels and the button
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("tip");
    const QString none;
    auto row = [](const char *name, QRect r, const QString &text, const QString &hint, const QString &tip) {
        QTest::newRow(name) << r << text << hint << tip;
    };
    const QString cursorTip = QStringLiteral(
        "Enables horizontal and vertical cursor lines from topleft of the canvas to the offset of the grid.");
    row("Label2", {20, 53, 81, 20}, "AE framerate", none, none);
    row("AEframerate", {129, 53, 35, 22}, none, "Frame rate", none);
    row("AEduration", {129, 85, 35, 22}, none, "Seconds", none);
    // The tick boxes have an empty text because the caption is a label of its own: this box ends
    // at x 40, where LabelClass1 begins.
    row("AErandom", {20, 149, 20, 20}, "", none, none);
    row("Label5", {20, 498, 100, 20}, "Temporary logo", none, none);
    row("Label3", {20, 85, 81, 20}, "AE duration", none, none);
    row("logoIndex", {117, 464, 35, 22}, none, "Logo Index", none);
    row("Label1", {21, 465, 68, 20}, "Logo Index", none, none);
    row("LabelClass1", {40, 149, 144, 20}, "AE Random Colour BG", none,
        "Renders random colours backgrounds when exporting in After Effects.");
    // This size is the bound for the previews, so changing it also changes the sizes and pixel
    // positions in the drop slots.
    row("dropLogoCanvas", {30, 522, 164, 164}, none, none,
        "Drop a PNG picture with an alpha channel here to use it as the logo for now.");
    row("FullCursor", {20, 176, 20, 20}, "", none, none);
    row("LabelClass4", {40, 176, 144, 20}, "Full Cursors", none, cursorTip);
    row("Line1", {20, 391, 185, 1}, none, none, none);
    row("halfTilePos", {20, 272, 20, 20}, "", none, none);
    row("LabelClass5", {39, 272, 144, 20}, "Half tile rows bottom", none,
        "Generates half row tiles either at the bottom or top of the grid.");
    row("LabelClass6", {167, 85, 33, 20}, "secs", none, none);
    row("LabelClass7", {167, 53, 33, 20}, "fps", none, none);
    row("CustomColour", {21, 432, 163, 22}, none, "#FFAD3C,#2AF17A,#FF00FF",
        "Enter a custom colour palette, as RGB Hex value eg. #FFAD3C,#2AF17A,#FF00FF");
    row("LabelClass8", {21, 407, 141, 20}, "Custom colour palette", none, none);
    row("maskOffset", {129, 20, 35, 22}, none, "Mask reduction offset", none);
    row("LabelClass10", {20, 21, 81, 20}, "Mask Offset", none, none);
    row("gridStats", {19, 332, 20, 20}, "", none, none);
    row("LabelClass11", {39, 332, 164, 20}, "Disable Statistics warning", none,
        "Turns off the weight warning shown when statistics are added to a grid.");
    row("LabelClass15", {39, 359, 146, 20}, "Omit Weight from Stats", none,
        "Add weight dims and power statistics to grids");
    row("omitWeight", {19, 359, 20, 20}, "", none, none);
    row("logoCenPref", {20, 240, 20, 20}, "", none, none);
    row("LabelClass16", {40, 240, 144, 20}, "Logo Centre", none, "Draws the logo in the centre of each grid.");
    row("LabelClass2", {19, 117, 125, 20}, "Raster Edge Size", none, none);
    row("rasterSize", {129, 117, 35, 22}, none, "Edge size", none);
    row("LabelClass17", {40, 208, 144, 20}, "Bottom right cursor", none, "Adds a bottom right grid position");
    row("BRCursor", {20, 208, 20, 20}, "", none, none);
    row("OpenPrefsBTN", {21, 707, 100, 20}, "Open Prefs", none, "Opens the preferences folder");
    row("halfTileCol", {20, 304, 20, 20}, "", none, none);
    row("LabelClass18", {40, 304, 144, 20}, "Half tile colums right", none,
        "Generates half column tiles either at the right or left of the grid.");
}

void TestPrefsWindow::form()
{
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(QString, tip);
    PrefsWindow *p = open();
    QVERIFY(p);
    // The row's name doubles as the object name to look up.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    auto *c = p->findChild<QWidget *>(name);
    QVERIFY(c);
    QCOMPARE(c->geometry(), rect);
    // Catches a control that has its right place but is cut off by the window's fixed size.
    QVERIFY(p->rect().contains(rect));
    QCOMPARE(c->toolTip(), tip);
    if (auto *l = qobject_cast<QLabel *>(c))
        QCOMPARE(l->text(), text);
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        QCOMPARE(b->text(), text);
    if (auto *f = qobject_cast<QLineEdit *>(c)) {
        QCOMPARE(f->placeholderText(), hint);
        // init() has switched dark mode off, so these are the colours of the light form.
        QCOMPARE(f->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(f->palette().color(QPalette::Text), QColor(Qt::black));
    }
}

void TestPrefsWindow::windowSettings()
{
    PrefsWindow *p = open();
    QVERIFY(p);
    QCOMPARE(p->size(), QSize(224, 747));
    // Equal limits mean that the window can't be resized.
    QCOMPARE(p->minimumSize(), p->maximumSize());
    QCOMPARE(p->windowTitle(), QStringLiteral("Preferences"));
    QVERIFY(p->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!p->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(MainMenuBar::FileClose()->isVisible());
    // Before anything is dropped the well shows the placeholder.
    QVERIFY(p->dropImage.isNull());
    // Compared at a single point in the well's middle column, 82 of 164, which must match the same
    // point of the picture.
    QCOMPARE(p->dropLogoCanvas->grab().toImage().pixelColor(82, 60).rgb(),
             projectPicture(ProjectPicture::DropLogo).pixelColor(82, 60).rgb());
}

void TestPrefsWindow::tabOrder()
{
    PrefsWindow *p = open();
    QVERIFY(p);
    p->activateWindow();
    // Without an active window there is no focus widget, and the calls below would go through a
    // null pointer.
    QVERIFY(QTest::qWaitForWindowActive(p));
    p->AEframerate->setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    // The starting field and 14 steps make the 15 names in the list. The order doesn't follow the
    // layout: logoIndex at y 464 comes before FullCursor at y 176.
    for (int i = 0; i < 14; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"AEframerate", "AEduration", "AErandom", "logoIndex", "FullCursor", "halfTilePos",
                                 "CustomColour", "maskOffset", "gridStats", "omitWeight", "logoCenPref", "rasterSize",
                                 "BRCursor", "OpenPrefsBTN", "halfTileCol"}));
}

void TestPrefsWindow::labelClickLeavesItsBox()
{
    PrefsWindow *p = open();
    QVERIFY(p);
    const bool before = p->AErandom->isChecked();
    QTest::mouseClick(p->LabelClass1, Qt::LeftButton, {}, QPoint(40, 10));
    QCOMPARE(p->AErandom->isChecked(), before);
    // The same click on the box itself must toggle it, which shows that the check before it
    // doesn't pass just because clicks have no effect.
    QTest::mouseClick(p->AErandom, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(p->AErandom->isChecked(), !before);
}

void TestPrefsWindow::lightAndDark()
{
    PrefsWindow *p = open();
    QVERIFY(p);
    // The point (210, 5) is clear of all controls: the topmost starts at y 20 and the widest ends
    // at x 205.
    QCOMPARE(p->grab().toImage().pixelColor(210, 5).rgb(), QColor(0x51, 0x53, 0x52).rgb());
    QCOMPARE(p->Label2->palette().color(QPalette::WindowText), QColor(Qt::white));
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    // The mode is switched while no window is open, so the second window is built in dark mode
    // from the start. There it fills no background of its own, and its labels take the
    // application's text colour.
    Services::setDarkModeOverride(true);
    p = open();
    QVERIFY(p);
    QVERIFY(!p->autoFillBackground());
    QCOMPARE(p->Label2->palette().color(QPalette::WindowText),
             QApplication::palette(p->Label2).color(QPalette::WindowText));
}

void TestPrefsWindow::openingCreatesMissingKeys()
{
    Prefs *prefs = PreferencesModule::Preferences();
    QVERIFY(prefs->values().isEmpty());
    PrefsWindow *p = open();
    QVERIFY(p);
    // The keys must be in the store while the window is still open, so filling the form creates
    // them and closing isn't needed for that.
    for (const char *key : {"icon", "AEframerate", "AEduration", "AErandom", "fullcursor", "brCursor", "logoCenPref",
                             "gridStats", "omitWeight", "halfTilePos", "halfTileCol", "CustomColour", "maskOffset",
                             "defRasterSize"})
        QVERIFY2(prefs->contains(QString::fromLatin1(key)), key);
    QVERIFY(!prefs->contains(QStringLiteral("Privacy")));
    // Defaults show; keys without one show empty or unticked.
    QCOMPARE(p->logoIndex->text(), QStringLiteral("1"));
    QCOMPARE(p->AEframerate->text(), QStringLiteral("25"));
    QCOMPARE(p->maskOffset->text(), QStringLiteral("0"));
    QCOMPARE(p->AEduration->text(), QString());
    QCOMPARE(p->rasterSize->text(), QString());
    QVERIFY(p->omitWeight->isChecked());
    QVERIFY(p->halfTilePos->isChecked());
    QVERIFY(!p->logoCenPref->isChecked());
    QVERIFY(!p->halfTileCol->isChecked());
}

void TestPrefsWindow::closingWritesEveryKey()
{
    Prefs *prefs = PreferencesModule::Preferences();
    // A key outside the field table, set here to show that closing keeps what it doesn't know.
    prefs->Set(QStringLiteral("Privacy"), true);
    prefs->Set(QStringLiteral("AEduration"), 60);
    PrefsWindow *p = open();
    QVERIFY(p);
    p->logoIndex->setText(QStringLiteral("5.7"));
    // The box starts unticked, as no value is stored, so one click makes it true.
    QTest::mouseClick(p->logoCenPref, Qt::LeftButton, {}, QPoint(10, 10));
    p->CustomColour->setText(QStringLiteral("#FF0000,#00FF00"));
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    QVERIFY(m_alerts.isEmpty());

    const QJsonObject file = prefFile();
    QCOMPARE(file.value("Version"), QJsonValue("1728"));
    QCOMPARE(file.value("icon"), QJsonValue(5));
    QCOMPARE(file.value("AEframerate"), QJsonValue(25));
    QCOMPARE(file.value("AEduration"), QJsonValue(60));
    QCOMPARE(file.value("AErandom"), QJsonValue(false));
    QCOMPARE(file.value("logoCenPref"), QJsonValue(true));
    QCOMPARE(file.value("halfTileCol"), QJsonValue(false));
    QCOMPARE(file.value("omitWeight"), QJsonValue(true));
    QCOMPARE(file.value("CustomColour"), QJsonValue("#FF0000,#00FF00"));
    QCOMPARE(file.value("maskOffset"), QJsonValue(0));
    // The field was left empty, and an empty number field is written as 0.
    QCOMPARE(file.value("defRasterSize"), QJsonValue(0));
    QCOMPARE(file.value("Privacy"), QJsonValue(true)); // neither read nor written
    // The 14 keys of the field table with Version and Privacy make 16; a stray extra key would
    // show here.
    QCOMPARE(file.size(), 16);
    // The logo chosen by the index just written.
    QCOMPARE(w->icon.size(), builtInLogo(chooseLogo(5).number).size());
    QCOMPARE(App()->logoOpacity, chooseLogo(5).transparency);
}

void TestPrefsWindow::failedSaveAlertsOnceAndGoesOn()
{
    // A store that was never loaded cannot be saved.
    PreferencesModule::Initialize(QStringLiteral("Tessaly"));
    PrefsWindow *p = open();
    QVERIFY(p);
    p->logoIndex->setText(QStringLiteral("7"));
    // Values that closing has to replace. They prove that the logo is still chosen after the save
    // has failed.
    w->icon = QImage();
    App()->logoOpacity = -1;
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    QCOMPARE(m_alerts, QStringList{QStringLiteral("Could not save preferences.")});
    QVERIFY(!w->icon.isNull());
    QCOMPARE(App()->logoOpacity, chooseLogo(7).transparency);
    // The value is in the store in memory although the file was not written.
    QCOMPARE(PreferencesModule::Preferences()->intValue(QStringLiteral("icon")), 7);
}

void TestPrefsWindow::rasterSizeShowsOnReopening()
{
    PrefsWindow *p = open();
    QVERIFY(p);
    p->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p));
    // Typed with key events and ended with Tab, so the value takes the way of a real edit.
    // setText() would skip the check that runs when an edit ends.
    p->rasterSize->setFocus();
    p->rasterSize->selectAll();
    QTest::keyClicks(p->rasterSize, QStringLiteral("3"));
    QTest::keyClick(p->rasterSize, Qt::Key_Tab);
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    QCOMPARE(prefFile().value("defRasterSize"), QJsonValue(3));
    p = open();
    QVERIFY(p);
    QCOMPARE(p->rasterSize->text(), QStringLiteral("3"));
}

void TestPrefsWindow::outOfRangeRefusedWhenEditEnds()
{
    PrefsWindow *p = open();
    QVERIFY(p);
    p->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p));
    p->AEframerate->setFocus();
    p->AEframerate->selectAll();
    QTest::keyClicks(p->AEframerate, QStringLiteral("5000"));
    // Return ends the edit without moving the focus. The text is compared with no wait, while the
    // message is polled for, because it arrives only from the event loop.
    QTest::keyClick(p->AEframerate, Qt::Key_Return);
    // The last accepted text is back at once; the message follows.
    QCOMPARE(p->AEframerate->text(), QStringLiteral("25"));
    QTRY_COMPARE(m_alerts,
                 QStringList{QStringLiteral("AE framerate must be from 0 to 999. \"5000\" was not stored.")});
    // An accepted value becomes the one put back next time.
    p->AEframerate->selectAll();
    QTest::keyClicks(p->AEframerate, QStringLiteral("50"));
    QTest::keyClick(p->AEframerate, Qt::Key_Return);
    p->AEframerate->selectAll();
    QTest::keyClicks(p->AEframerate, QStringLiteral("1000"));
    QTest::keyClick(p->AEframerate, Qt::Key_Return);
    QCOMPARE(p->AEframerate->text(), QStringLiteral("50"));
    QTRY_COMPARE(m_alerts.size(), 2);
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    // Still two after closing: the field holds the restored 50, which passes, so closing doesn't
    // complain about the refused 1000 again.
    QCOMPARE(m_alerts.size(), 2);
    QCOMPARE(prefFile().value("AEframerate"), QJsonValue(50));
}

void TestPrefsWindow::outOfRangeRefusedAtClosing()
{
    Prefs *prefs = PreferencesModule::Preferences();
    prefs->Set(QStringLiteral("maskOffset"), 12);
    PrefsWindow *p = open();
    QVERIFY(p);
    // setText() ends no edit, so 40000 is still in the field when close() is called.
    p->maskOffset->setText(QStringLiteral("40000"));
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    QCOMPARE(m_alerts,
             QStringList{QStringLiteral("Mask Offset must be from -32767 to 32767. \"40000\" was not stored.")});
    // The refused text leaves the value stored earlier: 12, and neither 0 nor the limit 32767.
    QCOMPARE(prefFile().value("maskOffset"), QJsonValue(12));
}

void TestPrefsWindow::handEditedOutOfRange_data()
{
    QTest::addColumn<QString>("control");
    // Put into the file as it stands, so the quotes in the third row make it a JSON string while
    // the other rows are numbers.
    QTest::addColumn<QByteArray>("written"); // the JSON value as written by hand
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("stored");
    QTest::newRow("logo index above") << "logoIndex" << QByteArray("500") << "1" << 1;
    QTest::newRow("frame rate below") << "AEframerate" << QByteArray("-3") << "0" << 0;
    QTest::newRow("duration above, as text") << "AEduration" << QByteArray("\"100000\"") << "86400" << 86400;
    // This and the next value don't fit an int, so they must be held to the range before any
    // narrowing.
    QTest::newRow("mask offset far below") << "maskOffset" << QByteArray("-1e12") << "-32767" << -32767;
    QTest::newRow("raster size huge") << "rasterSize" << QByteArray("1e300") << "1000" << 1000;
}

void TestPrefsWindow::handEditedOutOfRange()
{
    QFETCH(QString, control);
    QFETCH(QByteArray, written);
    QFETCH(QString, shown);
    QFETCH(int, stored);
    const PrefField *field = prefsFieldByControl(control);
    QVERIFY(field);
    // The rows name controls, but the file needs keys: logoIndex is stored as icon.
    const QString key = QString::fromLatin1(field->key);
    {
        // The braces around this end the file's life, so the text is flushed and closed before
        // Load() reads it.
        QFile f(dataFilePath(QStringLiteral("Tessaly.pref")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\n  \"" + key.toLatin1() + "\": " + written + "\n}\n");
    }
    // init() has already loaded the store without a file. A new store makes sure that only the
    // hand-written values count.
    PreferencesModule::Initialize(QStringLiteral("Tessaly"));
    QVERIFY(PreferencesModule::Preferences()->Load());

    // Shown as the program uses it; a close without edits says nothing and
    // stores that value, and so does the next.
    for (int round = 0; round < 2; ++round) {
        PrefsWindow *p = open();
        QVERIFY(p);
        auto *edit = p->findChild<QLineEdit *>(control);
        QVERIFY(edit);
        QCOMPARE(edit->text(), shown);
        QTest::mouseClick(p->CustomColour, Qt::LeftButton); // the focus moves on, as a user's would
        p->close();
        QTRY_VERIFY(!PrefsWindow::exists());
        QCOMPARE(m_alerts, QStringList());
        // The first close replaces the written value, for example 500 by 1. The second round
        // starts from that and must leave it unchanged.
        QCOMPARE(prefFile().value(key), QJsonValue(stored));
    }
}

void TestPrefsWindow::longValuesShowTheirStart_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("custom palette") << "CustomColour" << "CustomColour"
                                    << QVariant(QStringLiteral(
                                           "#FFAD3C,#2AF17A,#FF00FF,#123456,#ABCDEF,#00FF00,#0000FF,#FF0000"));
    QTest::newRow("long number") << "AEduration" << "AEduration" << QVariant(86400);
    QTest::newRow("negative number") << "maskOffset" << "maskOffset" << QVariant(-32767);
}

void TestPrefsWindow::longValuesShowTheirStart()
{
    QFETCH(QString, key);
    QFETCH(QString, control);
    QFETCH(QVariant, stored);
    // Set before the window opens, because the fields are filled from the store at that point.
    PreferencesModule::Preferences()->Set(key, stored);
    PrefsWindow *p = open();
    QVERIFY(p);
    auto *edit = p->findChild<QLineEdit *>(control);
    QVERIFY(edit);
    // A focused field could draw its cursor, and the pictures below would then differ for that
    // reason alone.
    QVERIFY(!edit->hasFocus());
    const QImage opened = edit->grab().toImage();
    // The field as it looks scrolled to the end of its text, and to its start.
    QTest::keyClick(edit, Qt::Key_End);
    const QImage atEnd = edit->grab().toImage();
    QVERIFY(atEnd != opened); // the text is longer than the field
    // The key goes directly to the field. If the picture after Home equals the first one, the
    // field had opened at the start of its text; the check above proves that the two ends look
    // different.
    QTest::keyClick(edit, Qt::Key_Home);
    QCOMPARE(opened, edit->grab().toImage());
}

void TestPrefsWindow::longPaletteKeptWhole_data()
{
    QTest::addColumn<QString>("typed");      // typed at the end of the field; empty: left as opened
    QTest::addColumn<QString>("addedToFile"); // what the stored palette gains
    QTest::newRow("left as opened") << QString() << QString();
    QTest::newRow("one more colour typed at its end") << ",#000001" << ",#000001";
}

// A palette longer than a line edit holds by default (a grid list can bring
// one) survives the window's opening and closing, and takes what is typed.
void TestPrefsWindow::longPaletteKeptWhole()
{
    QFETCH(QString, typed);
    QFETCH(QString, addedToFile);
    QStringList colours;
    // The index written as six hex digits gives 5000 different colours, from #000000 to #001387,
    // so a lost or doubled part would show in the comparison.
    for (int i = 0; i < 5000; ++i)
        colours << QStringLiteral("#%1").arg(i, 6, 16, QLatin1Char('0')).toUpper();
    const QString palette = colours.join(QLatin1Char(','));
    // 5000 colours of 7 characters and 4999 commas make 39999, beyond the 32767 that a QLineEdit
    // holds by default.
    QVERIFY(palette.size() > 32767);
    PreferencesModule::Preferences()->Set(QStringLiteral("CustomColour"), palette);
    PrefsWindow *p = open();
    QVERIFY(p);
    if (!typed.isEmpty()) {
        p->CustomColour->setFocus();
        // Moves to the end first, so that the typed colour is appended wherever the cursor stood
        // after opening.
        QTest::keyClick(p->CustomColour, Qt::Key_End);
        QTest::keyClicks(p->CustomColour, typed);
    }
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    QVERIFY(m_alerts.isEmpty());
    // Store and file are checked separately, as the text could be cut on the way to either.
    QCOMPARE(PreferencesModule::Preferences()->textValue(QStringLiteral("CustomColour")), palette + addedToFile);
    QCOMPARE(prefFile().value("CustomColour"), QJsonValue(palette + addedToFile));
}

void TestPrefsWindow::omitWeightGuard_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("understood");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("stored true, I Understand") << true << true << 1 << false;
    QTest::newRow("stored true, Huh?") << true << false << 1 << true;
    // The box is ticked by hand first and then unticked. No question comes, so it depends on the
    // stored value and not just on the box.
    QTest::newRow("stored false: never asked") << false << false << 0 << false;
}

void TestPrefsWindow::omitWeightGuard()
{
    QFETCH(bool, stored);
    QFETCH(bool, understood);
    QFETCH(int, asked);
    QFETCH(bool, ticked);
    int questions = 0;
    // Stands in for the warning and answers with the row's choice: true lets the tick go, false
    // puts it back. It captures locals by reference, and cleanup() removes it.
    PrefsWindow::setWeightWarningHook([&] {
        ++questions;
        return understood;
    });
    PreferencesModule::Preferences()->Set(QStringLiteral("omitWeight"), stored);
    PrefsWindow *p = open();
    QVERIFY(p);
    QCOMPARE(questions, 0); // opening never asks
    if (!stored)
        QTest::mouseClick(p->omitWeight, Qt::LeftButton, {}, QPoint(10, 10)); // tick first
    // Both ways lead to a ticked box here, so the next click is an un-ticking in each row.
    QVERIFY(p->omitWeight->isChecked());
    QTest::mouseClick(p->omitWeight, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(questions, asked);
    QCOMPARE(p->omitWeight->isChecked(), ticked);
    if (stored && !understood) {
        // Asked again on the next un-ticking.
        QTest::mouseClick(p->omitWeight, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(questions, 2);
    }
}

void TestPrefsWindow::openPrefs()
{
    QList<QUrl> opened;
    // Collects the address, so nothing outside the test is opened. Comparing the whole list also
    // shows that one click opens the folder once.
    Services::setUrlHandler([&](const QUrl &u) { opened << u; });
    PrefsWindow *p = open();
    QVERIFY(p);
    QTest::mouseClick(p->OpenPrefsBTN, Qt::LeftButton);
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dataFolderPath())});
    QVERIFY(m_alerts.isEmpty());
}

void TestPrefsWindow::closingDuringQuitLeavesTheMainWindow()
{
    PrefsWindow *p = open();
    QVERIFY(p);
    p->logoIndex->setText(QStringLiteral("3"));
    // A picture unlike the logo that index 3 would give. If closing chose a logo, it would replace
    // this one.
    const QImage sentinel = filled(3, 3, Qt::green);
    w->icon = sentinel;
    // Exit: the main window closes, which quits the program, and the
    // application then closes every window while the main one is closing.
    QTimer::singleShot(0, w, [this] { w->close(); });
    // Against a hang only: generous, and gone with this test.
    QTimer watchdog;
    // Single shot and local, so it is destroyed with the slot and can't end a later event loop.
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    watchdog.start(120000);
    // A normal quit returns 0 and the watchdog 1, so the return value tells an orderly exit from a
    // hang.
    QCOMPARE(QApplication::exec(), 0);
    QTRY_VERIFY(!PrefsWindow::exists());
    QCOMPARE(prefFile().value("icon"), QJsonValue(3)); // saved
    QCOMPARE(w->icon, sentinel);                        // logo left alone
    // Closing must only hide the main window: the other slots go on using the same object through
    // w.
    QVERIFY(Window1::exists());
    QCOMPARE(Window1::instance(), w);

    // A main window that is already gone from the screen is left alone too.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    p = open();
    QVERIFY(p);
    // The main window is hidden and not closing this time, which is the other case where the logo
    // must stay as it is.
    w->hide();
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    QCOMPARE(w->icon, sentinel);
}

void TestPrefsWindow::pictureDropOnlyPreviews()
{
    PrefsWindow *p = open();
    QVERIFY(p);
    const QImage sentinel = filled(3, 3, Qt::green);
    w->icon = sentinel;
    App()->logoOpacity = 0;
    QMimeData mime;
    // Picture data without a URL, as when a picture is dragged out of another program and not from
    // a folder.
    mime.setImageData(filled(400, 200, Qt::red));
    drop(p->dropLogoCanvas, &mime);
    // The longer side decides: 164 / 400 is 0.41, and 200 times that is 82.
    QCOMPARE(p->dropImage.size(), QSize(164, 82));
    // s stays empty for a bare picture; it is filled by an accepted PNG file only, and an empty s
    // makes closing return to the logo chosen by index.
    QVERIFY(p->s.isEmpty());
    QCOMPARE(w->icon, sentinel);
    QCOMPARE(App()->logoOpacity, 0);
    // The preview lies at 0,41, on a cleared well.
    const QImage shot = p->dropLogoCanvas->grab().toImage();
    // The preview is centred from top to bottom: (164 - 82) / 2 is 41, so it fills rows 41 to 122.
    // The rows just outside, 40 and 123, must not be red.
    QCOMPARE(shot.pixelColor(0, 41).rgb(), QColor(Qt::red).rgb());
    QCOMPARE(shot.pixelColor(163, 122).rgb(), QColor(Qt::red).rgb());
    QVERIFY(shot.pixelColor(0, 40).rgb() != QColor(Qt::red).rgb());
    QVERIFY(shot.pixelColor(82, 123).rgb() != QColor(Qt::red).rgb());
    // Closing without a PNG file brings back the logo chosen by index.
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    QCOMPARE(w->icon.size(), builtInLogo(1).size());
    QCOMPARE(App()->logoOpacity, chooseLogo(1).transparency);
}

void TestPrefsWindow::pngDropBecomesTheLogo()
{
    const QString path = writePng(QStringLiteral("tall.png"), filled(100, 300, Qt::blue));
    PrefsWindow *p = open();
    QVERIFY(p);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    drop(p->dropLogoCanvas, &mime);
    QVERIFY(m_alerts.isEmpty());
    // Height decides here: 100 * 164 / 300 is 54.67, cut to 54.
    QCOMPARE(p->dropImage.size(), QSize(54, 164));
    QCOMPARE(w->icon.size(), QSize(100, 300)); // the full picture, not the preview
    QCOMPARE(w->icon.pixelColor(50, 150).rgb(), QColor(Qt::blue).rgb());
    QCOMPARE(App()->logoOpacity, 10);
    QImage fromS;
    // s is the Base64 text of a PNG. Decoding it to 100 x 300 shows that it holds the full picture
    // and not the scaled preview.
    QVERIFY(fromS.loadFromData(QByteArray::fromBase64(p->s.toLatin1()), "PNG"));
    QCOMPARE(fromS.size(), QSize(100, 300));
    // Preview against the left edge.
    const QImage shot = p->dropLogoCanvas->grab().toImage();
    QCOMPARE(shot.pixelColor(0, 0).rgb(), QColor(Qt::blue).rgb());
    // The preview is 54 pixels wide and begins at x 0, so x 60 is already beside it.
    QVERIFY(shot.pixelColor(60, 80).rgb() != QColor(Qt::blue).rgb());
    // A later picture drop changes the preview only.
    QMimeData picture;
    picture.setImageData(filled(16, 16, Qt::red));
    drop(p->dropLogoCanvas, &picture);
    // A small picture is scaled up to fill the well, while the logo from the earlier file stays.
    QCOMPARE(p->dropImage.size(), QSize(164, 164));
    QCOMPARE(w->icon.size(), QSize(100, 300));

    // The dropped logo stays when the window closes...
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    // The last drop was a picture only, yet closing keeps the logo from the PNG file before it.
    QCOMPARE(w->icon.size(), QSize(100, 300));
    QCOMPARE(App()->logoOpacity, 10);
    // ...until it closes again without a drop.
    p = open();
    QVERIFY(p);
    // s belongs to one window and starts empty in the next, so this close falls back to the stored
    // index 1.
    QVERIFY(p->s.isEmpty());
    p->close();
    QTRY_VERIFY(!PrefsWindow::exists());
    QCOMPARE(w->icon.size(), builtInLogo(1).size());
}

void TestPrefsWindow::fileBesidePictureCountsAsFile()
{
    const QString path = writePng(QStringLiteral("beside.png"), filled(40, 40, Qt::yellow));
    PrefsWindow *p = open();
    QVERIFY(p);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    mime.setImageData(filled(10, 10, Qt::red));
    drop(p->dropLogoCanvas, &mime);
    QVERIFY(!p->s.isEmpty());
    // The sizes tell which one was taken: 40 x 40 is the file and 10 x 10 the picture data.
    QCOMPARE(w->icon.size(), QSize(40, 40));
}

void TestPrefsWindow::refusedDrops_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("alert");
    // The alert names the file's MIME type, so files that aren't PNG are turned away before the
    // PNG reader sees them.
    QTest::newRow("JPEG") << "photo.jpg" << "Unsupported File Type image/jpeg";
    QTest::newRow("text") << "notes.txt" << "Unsupported File Type text/plain";
    QTest::newRow("PNG that won't decode") << "broken.png" << "The PNG file could not be read.";
    QTest::newRow("PNG beyond 4096") << "wide.png" << "The picture is 5000 x 2 pixels; a logo may be at most 4096 x 4096.";
    // The name gets this one past the check of the type; the reader then refuses it by its
    // content.
    QTest::newRow("GIF named .png") << "gif.png" << "The PNG file could not be read.";
}

void TestPrefsWindow::refusedDrops()
{
    QFETCH(QString, file);
    QFETCH(QString, alert);
    QString path = m_files.filePath(file);
    if (file.endsWith(QLatin1String(".jpg"))) {
        writePng(file, filled(20, 20, Qt::red), "JPG");
    } else if (file == QLatin1String("wide.png")) {
        writePng(file, filled(5000, 2, Qt::red));
    } else if (file == QLatin1String("gif.png")) {
        // A GIF of a 16 x 16 frame on a screen 24858 pixels wide: decoded
        // anyway, it would be a logo past the limit.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("474946383961" "1a611000" "800000" "000000ffffff"
                                    "2c000000001000100000" "02024c0100" "3b"));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The broken file begins with the 8-byte PNG signature and goes on with 6 bytes that are
        // no chunk, so it looks like a PNG until it is decoded.
        f.write(file.endsWith(QLatin1String(".png")) ? QByteArray("\x89PNG\r\n\x1a\nbroken", 14)
                                                     : QByteArray("some text\n"));
    }
    PrefsWindow *p = open();
    QVERIFY(p);
    // An accepted picture first: the refusal must keep it all.
    const QString good = writePng(QStringLiteral("good.png"), filled(20, 10, Qt::blue));
    QMimeData first;
    first.setUrls({QUrl::fromLocalFile(good)});
    drop(p->dropLogoCanvas, &first);
    // Copies of the state after the good drop. The refused drop must leave the preview, the text
    // and the logo equal to these.
    const QImage preview = p->dropImage;
    const QString s = p->s;
    const QImage logo = w->icon;
    QVERIFY(!s.isEmpty());

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    drop(p->dropLogoCanvas, &mime);
    // Exactly one message also proves that the good drop before it raised none.
    QCOMPARE(m_alerts.size(), 1);
    // The reader may add detail after this sentence, so only its beginning is compared, without
    // the full stop.
    if (alert.startsWith(QLatin1String("The PNG file could not be read")))
        QVERIFY2(m_alerts.first().startsWith(alert.chopped(1)), qPrintable(m_alerts.first()));
    else
        QCOMPARE(m_alerts.first(), alert);
    QCOMPARE(p->dropImage, preview);
    QCOMPARE(p->s, s);
    QCOMPARE(w->icon, logo);
}

void TestPrefsWindow::firstOfSeveralFiles()
{
    const QString png = writePng(QStringLiteral("first.png"), filled(30, 30, Qt::cyan));
    const QString jpg = writePng(QStringLiteral("second.jpg"), filled(30, 30, Qt::red), "JPG");
    PrefsWindow *p = open();
    QVERIFY(p);
    QMimeData pngFirst;
    pngFirst.setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(jpg)});
    drop(p->dropLogoCanvas, &pngFirst);
    // The JPEG behind the PNG is ignored without a message: only the first file decides.
    QVERIFY(m_alerts.isEmpty());
    QCOMPARE(w->icon.size(), QSize(30, 30));
    QMimeData jpgFirst;
    jpgFirst.setUrls({QUrl::fromLocalFile(jpg), QUrl::fromLocalFile(png)});
    drop(p->dropLogoCanvas, &jpgFirst);
    // With the order turned round the drop is refused, even though a usable PNG follows. The first
    // drop said nothing, so the list has this one entry.
    QCOMPARE(m_alerts, QStringList{QStringLiteral("Unsupported File Type image/jpeg")});
}

void TestPrefsWindow::debugLineOnlyInDebugMode()
{
    const QString path = writePng(QStringLiteral("debug.png"), filled(12, 12, Qt::magenta));
    PrefsWindow *p = open();
    QVERIFY(p);
    // Emptied so that lines from earlier slots or from opening the window don't count.
    DebugLog::instance().clear();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    drop(p->dropLogoCanvas, &mime);
    QVERIFY(DebugLog::instance().lines().isEmpty());
    DebugLog::instance().setEnabled(true);
    // The same data dropped again: the debug switch is the only thing that differs between the two
    // drops.
    drop(p->dropLogoCanvas, &mime);
    DebugLog::instance().setEnabled(false);
    // One line holds the whole Base64 text.
    int withText = 0;
    // Adds each comparison as 0 or 1, which counts the lines that end in the whole text. A text
    // split over several lines would give 0.
    for (const QString &line : DebugLog::instance().lines())
        withText += line.endsWith(QStringLiteral(" : ") + p->s);
    QCOMPARE(withText, 1);
    // Logging may have brought up the debug window. It is closed if so, to leave no window behind
    // for the next slot.
    if (debugWindow::exists())
        debugWindow::instance()->close();
}

// Uses the program's own application class, because the slots reach its state through App(). It is
// made before the test object and outlives it.
int main(int argc, char **argv)
{
    TessalyApp app(argc, argv);
    TestPrefsWindow test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_prefswindow.moc"
