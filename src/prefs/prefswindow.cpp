/*
 * Shows the preferences window, fills it from the stored preferences and writes them back when it
 * closes. One window exists at a time: instance() builds it, and Event_Opening then fills the
 * controls by walking the field table. While it is open, m_accepted remembers the last good text
 * of each field, so a refused number can be put back and an untouched text recognised.
 * Event_Closing walks the same table to store and save the values, then redraws the main window if
 * that is still open. A PNG file dropped on the well becomes the temporary logo, while dropped
 * image data changes only the preview.
 */
#include "prefs/prefswindow.h"

#include "commands/mainmenubar.h"
#include "commands/windowstack.h"
#include "core/darklook.h"
#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/pictures.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/services.h"
#include "core/sharedcontrols.h"
#include "core/tessalyapp.h"
#include "document/window1.h"
#include "prefs/prefsfields.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace tessaly {

namespace {

// The pointer goes null by itself when the closed window is deleted, so the next instance() call
// builds a fresh one.
QPointer<PrefsWindow> &theWindow()
{
    static QPointer<PrefsWindow> w;
    return w;
}

// When set, this is asked in place of the main window's weight warning. A result of true leaves
// the weight box unticked, false ticks it again.
std::function<bool()> &weightWarningHook()
{
    static std::function<bool()> hook;
    return hook;
}

// Set once the program is asked to quit: the windows then close one by
// one, the main window among them.
bool &quitting()
{
    static bool q = false;
    return q;
}

// Sees the application's Quit before the application closes the windows.
class QuitWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application object sees the events of other objects too, hence the test
        // of the receiver.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit)
            quitting() = true;
        // Returning false lets the event go on, so the quit itself is not held back.
        return false;
    }
};

void watchForQuit()
{
    static QPointer<QuitWatcher> watcher;
    // Runs for each new window, before the early return, so a quit that did not end the program no
    // longer counts once preferences are opened again. The filter itself is installed once and
    // belongs to the application.
    quitting() = false;
    if (watcher || !QCoreApplication::instance())
        return;
    watcher = new QuitWatcher(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

// The main window while it is open; nullptr while it closes or is gone (the
// program is quitting), so that nothing recreates or redraws it.
Window1 *openMainWindow()
{
    if (quitting() || !Window1::exists())
        return nullptr;
    Window1 *w = Window1::instance();
    return w->isVisible() ? w : nullptr;
}

// The first dropped file, when the drop names a local file.
QString droppedFile(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    const QList<QUrl> urls = mime->urls();
    // Only the first address counts: a web link followed by a local file gives an empty string.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return QString();
    return urls.first().toLocalFile();
}

// Puts a text in a field with the caret at its start, so that a long
// palette or number shows its first characters, not its last.
void showText(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

} // namespace

// ---- The drop well ----

DropWell::DropWell(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
}

void DropWell::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *mime = event->mimeData();
    // An enter event left unaccepted keeps Qt from sending the well the moves and the drop. Any
    // local file gets in here, as its type is looked at only after the drop.
    if (!droppedFile(mime).isEmpty() || mime->hasImage())
        event->acceptProposedAction();
}

void DropWell::dragMoveEvent(QDragMoveEvent *event)
{
    // Needs no test of its own, since moves arrive only after dragEnterEvent has accepted the
    // drag.
    event->acceptProposedAction();
}

void DropWell::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    // The data belongs to the drag and is valid only during this event, so a receiver must use it
    // at once and not keep the pointer.
    emit dropped(event->mimeData());
}

void DropWell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const auto *prefs = qobject_cast<PrefsWindow *>(window());
    // The preview lives in the window, not in the well. It sits at the left edge, centred in
    // height: one of 164 x 82 in the 164 x 164 well starts at y = (164 - 82) / 2 = 41.
    if (prefs && !prefs->dropImage.isNull()) {
        // The well is cleared to the window's background beneath (the
        // placeholder is not drawn), then the preview goes on.
        p.drawImage(previewOrigin(prefs->dropImage.size(), size()), prefs->dropImage);
    } else {
        p.drawImage(QPointF(0, 0), projectPicture(ProjectPicture::DropLogo));
    }
}

// ---- The window ----

PrefsWindow *PrefsWindow::instance()
{
    if (!theWindow()) {
        theWindow() = new PrefsWindow();
        // Filling happens once per window, after the pointer is set. Later calls return the same
        // window without reading the preferences again, so edits in progress survive.
        theWindow()->Event_Opening();
    }
    return theWindow();
}

bool PrefsWindow::exists()
{
    return !theWindow().isNull();
}

void PrefsWindow::showPrefs()
{
    // If the window is already open, this only brings it to the front with its unsaved edits.
    PrefsWindow *w = instance();
    w->show();
    w->raise();
    w->activateWindow();
}

void PrefsWindow::setWeightWarningHook(std::function<bool()> hook)
{
    weightWarningHook() = std::move(hook);
}

PrefsWindow::PrefsWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("PrefsWindow"));
    // Deletion on close is what empties the pointer behind instance(). With the next attribute
    // off, Qt leaves this window out when it decides whether the last window has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Preferences"));
    setFixedSize(ContentSize);
    watchForQuit();
    CreateControls();
    WindowStack::addSecondary(this);
}

PrefsWindow::~PrefsWindow() = default;

// Builds the controls at fixed places. The object names of the fields and boxes must match the
// control names in the field table, because textField() and checkBox() look them up by name. The
// signal connections come last, when those lookups can succeed.
void PrefsWindow::CreateControls()
{
    auto label = [this](const char *text, const char *name, int l, int t, int w, int h) {
        auto *lab = new LabelClass(QString::fromUtf8(text), this);
        lab->setObjectName(QString::fromLatin1(name));
        lab->setGeometry(l, t, w, h);
        return lab;
    };
    // The text passed in is only a starting value: Event_Opening replaces it with the stored one,
    // and it stays only when there are no preferences to read. The hint shows while the field is
    // empty.
    auto field = [this](const char *text, const char *hint, const char *name, int l, int t, int w, int h) {
        auto *f = new QLineEdit(QString::fromUtf8(text), this);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(l, t, w, h);
        f->setPlaceholderText(QString::fromUtf8(hint));
        // Black on white whatever the appearance.
        QPalette pal = f->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        pal.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        f->setPalette(pal);
        return f;
    };
    auto box = [this](const char *name, int l, int t) {
        auto *b = new QCheckBox(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(l, t, 20, 20);
        return b;
    };

    Label2 = label("AE framerate", "Label2", 20, 53, 81, 20);
    AEframerate = field("25", "Frame rate", "AEframerate", 129, 53, 35, 22);
    AEduration = field("180", "Seconds", "AEduration", 129, 85, 35, 22);
    AErandom = box("AErandom", 20, 149);
    Label5 = label("Temporary logo", "Label5", 20, 498, 100, 20);
    Label5->setAutoFillBackground(true);
    Label3 = label("AE duration", "Label3", 20, 85, 81, 20);
    logoIndex = field("1", "Logo Index", "logoIndex", 117, 464, 35, 22);
    Label1 = label("Logo Index", "Label1", 21, 465, 68, 20);
    LabelClass1 = label("AE Random Colour BG", "LabelClass1", 40, 149, 144, 20);
    dropLogoCanvas = new DropWell(this);
    dropLogoCanvas->setObjectName(QStringLiteral("dropLogoCanvas"));
    dropLogoCanvas->setGeometry(30, 522, 164, 164);
    FullCursor = box("FullCursor", 20, 176);
    LabelClass4 = label("Full Cursors", "LabelClass4", 40, 176, 144, 20);
    Line1 = new QWidget(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setGeometry(20, 391, 185, 1);
    {
        QPalette pal = Line1->palette();
        pal.setColor(QPalette::Window, QColor(0xBF, 0xBF, 0xBF));
        Line1->setPalette(pal);
        Line1->setAutoFillBackground(true);
    }
    halfTilePos = box("halfTilePos", 20, 272);
    LabelClass5 = label("Half tile rows bottom", "LabelClass5", 39, 272, 144, 20);
    LabelClass6 = label("secs", "LabelClass6", 167, 85, 33, 20);
    LabelClass7 = label("fps", "LabelClass7", 167, 53, 33, 20);
    CustomColour = field("", "#FFAD3C,#2AF17A,#FF00FF", "CustomColour", 21, 432, 163, 22);
    LabelClass8 = label("Custom colour palette", "LabelClass8", 21, 407, 141, 20);
    maskOffset = field("0", "Mask reduction offset", "maskOffset", 129, 20, 35, 22);
    LabelClass10 = label("Mask Offset", "LabelClass10", 20, 21, 81, 20);
    gridStats = box("gridStats", 19, 332);
    LabelClass11 = label("Disable Statistics warning", "LabelClass11", 39, 332, 164, 20);
    LabelClass15 = label("Omit Weight from Stats", "LabelClass15", 39, 359, 146, 20);
    omitWeight = box("omitWeight", 19, 359);
    logoCenPref = box("logoCenPref", 20, 240);
    LabelClass16 = label("Logo Centre", "LabelClass16", 40, 240, 144, 20);
    LabelClass2 = label("Raster Edge Size", "LabelClass2", 19, 117, 125, 20);
    rasterSize = field("2", "Edge size", "rasterSize", 129, 117, 35, 22);
    LabelClass17 = label("Bottom right cursor", "LabelClass17", 40, 208, 144, 20);
    BRCursor = box("BRCursor", 20, 208);
    OpenPrefsBTN = new QPushButton(QStringLiteral("Open Prefs"), this);
    OpenPrefsBTN->setObjectName(QStringLiteral("OpenPrefsBTN"));
    OpenPrefsBTN->setGeometry(21, 707, 100, 20);
    OpenPrefsBTN->setAutoDefault(false);
    halfTileCol = box("halfTileCol", 20, 304);
    LabelClass18 = label("Half tile colums right", "LabelClass18", 40, 304, 144, 20);

    LabelClass1->setToolTip(QStringLiteral("Renders random colours backgrounds when exporting in After Effects."));
    dropLogoCanvas->setToolTip(
        QStringLiteral("Drop a PNG picture with an alpha channel here to use it as the logo for now."));
    LabelClass4->setToolTip(QStringLiteral(
        "Enables horizontal and vertical cursor lines from topleft of the canvas to the offset of the grid."));
    LabelClass5->setToolTip(QStringLiteral("Generates half row tiles either at the bottom or top of the grid."));
    CustomColour->setToolTip(
        QStringLiteral("Enter a custom colour palette, as RGB Hex value eg. #FFAD3C,#2AF17A,#FF00FF"));
    LabelClass11->setToolTip(
        QStringLiteral("Turns off the weight warning shown when statistics are added to a grid."));
    LabelClass15->setToolTip(QStringLiteral("Add weight dims and power statistics to grids"));
    LabelClass16->setToolTip(QStringLiteral("Draws the logo in the centre of each grid."));
    LabelClass17->setToolTip(QStringLiteral("Adds a bottom right grid position"));
    OpenPrefsBTN->setToolTip(QStringLiteral("Opens the preferences folder"));
    LabelClass18->setToolTip(
        QStringLiteral("Generates half column tiles either at the right or left of the grid."));

    // Keyboard focus order.
    const QList<QWidget *> order = {AEframerate, AEduration,  AErandom, logoIndex,    FullCursor,
                                    halfTilePos, CustomColour, maskOffset, gridStats, omitWeight,
                                    logoCenPref, rasterSize,  BRCursor, OpenPrefsBTN, halfTileCol};
    // Each call links two neighbours, so the chain holds only if the pairs are set from first to
    // last.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));

    for (QObject *child : children()) {
        if (auto *lab = qobject_cast<LabelClass *>(child))
            lab->updateAppearance();
    }

    for (const PrefField &f : prefsFields()) {
        // A line edit cuts its text at 32767 characters by default; the
        // program reads a palette of any length, and a grid list can bring
        // a longer one.
        if (f.kind == PrefKind::Text)
            textField(f)->setMaxLength(std::numeric_limits<int>::max());
        // Only number fields are checked as soon as an edit ends, which Qt signals on Return and
        // on loss of focus. Text fields and check boxes are read when the window closes.
        if (f.kind != PrefKind::Integer)
            continue;
        QLineEdit *edit = textField(f);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { fieldEditEnded(edit); });
    }
    connect(dropLogoCanvas, &DropWell::dropped, this, &PrefsWindow::dropLogoCanvas_DropObject);
    connect(OpenPrefsBTN, &QPushButton::clicked, this, &PrefsWindow::OpenPrefsBTN_Pressed);
}

QLineEdit *PrefsWindow::textField(const PrefField &field) const
{
    // Each table row that is not Boolean needs a line edit of that name directly in this window,
    // since callers use the result at once.
    return findChild<QLineEdit *>(QString::fromLatin1(field.control), Qt::FindDirectChildrenOnly);
}

QCheckBox *PrefsWindow::checkBox(const PrefField &field) const
{
    return findChild<QCheckBox *>(QString::fromLatin1(field.control), Qt::FindDirectChildrenOnly);
}

// Fills each control from its stored value. Must run after CreateControls, which makes the
// controls, and before the user can edit, because the texts set here become the first accepted
// ones.
void PrefsWindow::Event_Opening()
{
    applyDarkLook(this);
    WindowStack::secondaryActivated();
    if (Prefs *prefs = PreferencesModule::Preferences()) {
        for (const PrefField &f : prefsFields()) {
            const QVariant stored = prefs->Get(QString::fromLatin1(f.key));
            if (f.kind == PrefKind::Boolean) {
                checkBox(f)->setChecked(prefFieldChecked(stored));
            } else {
                QLineEdit *edit = textField(f);
                showText(edit, prefFieldText(f, stored));
                edit->setModified(false);
                // Taken from the field and not from the stored value, so that the comparison at
                // closing finds a difference only when the field's own text has changed.
                m_accepted.insert(edit, edit->text());
            }
        }
    }
    // Connected after the fill: filling never asks about the weight.
    connect(omitWeight, &QCheckBox::toggled, this, &PrefsWindow::omitWeight_ValueChanged);
}

// Accepts a number field's text or puts the last accepted one back. An accepted text stays as
// typed, so "5.7" remains in the field, and only closing turns it into the whole number 5.
void PrefsWindow::fieldEditEnded(QLineEdit *edit)
{
    // Event_Closing checks the same texts itself, so an edit that ends while its messages take the
    // focus must not be reported a second time.
    if (m_closing)
        return;
    const PrefField *f = prefsFieldByControl(edit->objectName());
    if (!f)
        return;
    const PrefCheck check = checkPrefText(*f, edit->text());
    if (check.ok) {
        m_accepted.insert(edit, edit->text());
        return;
    }
    // Setting the text from code does not emit editingFinished, so this does not call the method
    // again.
    showText(edit, m_accepted.value(edit));
    // Not from inside the focus change that ended the edit.
    const QString message = check.message;
    // The message is copied because the check result is gone when the timer fires. With the window
    // as context, the call is dropped if the window is deleted first.
    QTimer::singleShot(0, this, [this, message] { Services::alert(message, this); });
}

void PrefsWindow::omitWeight_ValueChanged()
{
    // Ticking needs no question. This also ends the second call that setChecked(true) below causes
    // through the same signal.
    if (omitWeight->isChecked())
        return;
    Prefs *prefs = PreferencesModule::Preferences();
    // The question depends on the stored preference, not on the box alone: a user who ticks the
    // box and unticks it again before anything is stored is not asked.
    if (!prefs || !prefs->boolValue(QStringLiteral("omitWeight")))
        return;
    bool understood = true;
    // The hook goes before the main window. With neither present there is nobody to ask, and the
    // box stays unticked.
    if (weightWarningHook())
        understood = weightWarningHook()();
    else if (Window1::exists())
        understood = Window1::instance()->statsWarning();
    if (!understood)
        omitWeight->setChecked(true);
}

void PrefsWindow::OpenPrefsBTN_Pressed()
{
    Services::openUrl(QUrl::fromLocalFile(dataFolderPath()));
}

// Stores the fields first, then reports the refused ones, saves, and last redraws the main window,
// so that the redraw comes after the new values are set. Without preferences it does nothing
// beyond setting the flag.
void PrefsWindow::Event_Closing()
{
    // Set before anything else, because the alerts below can move the focus and so end an edit. It
    // is not cleared again, as the window is on its way out.
    m_closing = true;
    Prefs *prefs = PreferencesModule::Preferences();
    if (!prefs)
        return;
    prefs->Set(QStringLiteral("Version"), Str(TessalyApp::BuildNumber));
    QStringList refused;
    for (const PrefField &f : prefsFields()) {
        const QString key = QString::fromLatin1(f.key);
        switch (f.kind) {
        case PrefKind::Boolean:
            prefs->Set(key, checkBox(f)->isChecked());
            break;
        case PrefKind::Text: {
            // A text the user did not edit leaves the stored one as it is.
            QLineEdit *edit = textField(f);
            // Text fields do not pass through fieldEditEnded, so the accepted text here is still
            // the one shown on opening.
            if (edit->text() != m_accepted.value(edit))
                prefs->Set(key, edit->text());
            break;
        }
        case PrefKind::Integer: {
            // A value outside its range keeps the stored one.
            const PrefCheck check = checkPrefText(f, textField(f)->text());
            // Unlike a text, a number is stored even when it was not edited. A stored logo index
            // outside its range, shown as 1, is therefore replaced by 1 once the window closes.
            if (check.ok)
                prefs->Set(key, int(check.value));
            else
                refused << check.message;
            break;
        }
        }
    }
    qDebug("Save Prefs Main");
    // The messages wait until the loop is done, so one refused number does not hold up the fields
    // after it.
    for (const QString &message : std::as_const(refused))
        Services::alert(message, this);
    QString why;
    // A failed save is only reported: the window still closes and the main window is still
    // redrawn.
    if (!prefs->Save(&why))
        Services::alert(QStringLiteral("Could not save preferences."), why, this);

    // A main window that is closing (the program quits) is left alone.
    Window1 *main = openMainWindow();
    if (!main)
        return;
    // This text is filled when a PNG file was dropped in this window. Calling setLogo then is
    // skipped, so the logo that ConvertPicture handed to the application is left alone.
    if (s.isEmpty()) {
        if (TessalyApp *app = App())
            app->setLogo(false);
    }
    main->UpdateScreen(true);
}

void PrefsWindow::closeEvent(QCloseEvent *event)
{
    // The alerts in Event_Closing can let another close request arrive before the first is
    // finished. The flag keeps the values from being stored and saved twice.
    if (!m_closing)
        Event_Closing();
    event->accept();
}

// ---- The drop well's handlers ----

void PrefsWindow::dropLogoCanvas_DropObject(const QMimeData *mime)
{
    if (!mime)
        return;
    // A drop can carry both a file and image data. The file is tried first, and once a path is
    // found the image data is not used, even if the file is refused.
    const QString path = droppedFile(mime);
    if (!path.isEmpty()) {
        // The type is judged by name and content together. This only gives an early, clear
        // refusal; readLogoPngFile still has to decode the file as PNG.
        const QString type = QMimeDatabase().mimeTypeForFile(path).name();
        if (type != QLatin1String("image/png")) {
            Services::alert(QStringLiteral("Unsupported File Type ") + type, this);
            return;
        }
        DropCode(path);
        return;
    }
    if (mime->hasImage()) {
        // A picture only previews: the logo stays.
        const QImage picture = qvariant_cast<QImage>(mime->imageData());
        if (picture.isNull())
            return;
        // One ratio serves both sides and may enlarge: 328 x 164 becomes 164 x 82 in this well,
        // and 41 x 41 becomes 164 x 164.
        dropImage = gProportionalScale(picture, dropLogoCanvas->width(), dropLogoCanvas->height());
        dropLogoCanvas->update();
    }
}

void PrefsWindow::DropCode(const QString &path)
{
    const LogoPicture logo = readLogoPngFile(path);
    // Nothing has been changed yet, so a refused file leaves the earlier preview and logo in
    // place.
    if (!logo.ok()) {
        Services::alert(logo.error, this);
        return;
    }
    dropImage = gProportionalScale(logo.picture, dropLogoCanvas->width(), dropLogoCanvas->height());
    dropLogoCanvas->update();
    ConvertPicture(logo);
    update();
}

// Makes an accepted PNG the temporary logo. The Base64 text is kept in the window, which
// Event_Closing looks at, and is passed to the application if the main window is open. It is not
// written to the preferences here.
void PrefsWindow::ConvertPicture(const LogoPicture &logo)
{
    if (logo.base64.isEmpty())
        return;
    s = QString::fromLatin1(logo.base64);
    if (DebugLog::enabled())
        debugLog(s);
    Window1 *main = openMainWindow();
    TessalyApp *app = App();
    // Without an open main window the text stays in this window, but nothing is decoded or
    // redrawn.
    if (!main || !app)
        return;
    // The picture and its opacity must both be set before the redraw, or the main window would be
    // drawn with the earlier ones.
    app->decodePicture(s);
    app->logoOpacity = 10;
    main->UpdateScreen(true);
}

} // namespace tessaly
