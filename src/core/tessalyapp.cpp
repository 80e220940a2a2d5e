#include "core/tessalyapp.h"

#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/debugwindow.h"
#include "core/filetypes.h"
#include "core/ledtypefile.h"
#include "core/pictures.h"
#include "core/platform.h"
#include "core/prefs.h"
#include "core/safefile.h"
#include "core/services.h"
#include "document/window1.h"
#include "ledtypes/ledtypeeditor.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMetaEnum>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

#ifndef TESSALY_COMPANY
#define TESSALY_COMPANY "Nembrook"
#endif

namespace tessaly {

namespace {

std::function<void()> &terminationHook()
{
    static std::function<void()> hook;
    return hook;
}

QString demangle(const char *name)
{
    int status = 0;
    char *readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString out = QString::fromLatin1(status == 0 && readable ? readable : name);
    std::free(readable);
    return out;
}

QString eventTypeName(QEvent::Type type)
{
    const QMetaEnum e = QMetaEnum::fromType<QEvent::Type>();
    const char *key = e.valueToKey(type);
    return key ? QString::fromLatin1(key) : QString::number(int(type));
}

} // namespace

TessalyApp::TessalyApp(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tessaly"));
    setApplicationVersion(QString::fromLatin1(ShortVersion));
    setOrganizationName(QStringLiteral(TESSALY_COMPANY));
    setDesktopFileName(QStringLiteral("tessaly"));
    installDebugWindow();
}

TessalyApp::~TessalyApp() = default;

TessalyApp *App()
{
    return qobject_cast<TessalyApp *>(QCoreApplication::instance());
}

QString TessalyApp::versionTag()
{
    return QString::fromLatin1(ShortVersion) + QLatin1Char('-') + Str(BuildNumber);
}

void TessalyApp::Event_Opening()
{
    // 1. The data folder and the default grid list in it (nothing created yet).
    const QString folder = dataFolderPath();
    m_defaultFile = QDir(folder).filePath(QStringLiteral("default.ty3"));

    // 2. Debug mode while Alt is held at start; the data folder opens with it.
    debug = false;
    DebugLog::instance().setEnabled(false);
    if (Services::altKeyDown()) {
        debug = true;
        DebugLog::instance().setEnabled(true);
        ensureDataFolder(); // on a first start it does not exist yet
        Services::openUrl(QUrl::fromLocalFile(folder));
    }

    // 3. The preference store (Load creates the data folder).
    PreferencesModule::Initialize(QStringLiteral("Tessaly"));
    Prefs *prefs = PreferencesModule::Preferences();
    if (!prefs->Load()) {
        // 4. First-start values; they reach the disk with the next Save.
        prefs->Set(QStringLiteral("icon"), 1);
        prefs->Set(QStringLiteral("AEframerate"), 25);
        prefs->Set(QStringLiteral("AEduration"), 60);
        prefs->Set(QStringLiteral("AErandom"), true);
        prefs->Set(QStringLiteral("fullcursor"), true);
        prefs->Set(QStringLiteral("brCursor"), false);
        prefs->Set(QStringLiteral("gridStats"), false);
        prefs->Set(QStringLiteral("omitWeight"), true);
        prefs->Set(QStringLiteral("halfTilePos"), true);
        prefs->Set(QStringLiteral("CustomColour"), QStringLiteral("#1B8F8B00,#6BD83500,#2F3E9200"));
        prefs->Set(QStringLiteral("FirstRun"), true);
        prefs->Set(QStringLiteral("Privacy"), false);
        prefs->Set(QStringLiteral("Version"), Str(BuildNumber));
        prefs->Set(QStringLiteral("maskOffset"), 0);
        prefs->Set(QStringLiteral("defRasterSize"), 1);
        debugLog(QStringLiteral("No preference file, created default"));
        // A file that was there but could not be read: the user is told
        // where it went before finding the defaults.
        if (!prefs->backupPath().isEmpty() || prefs->unreadableFileLeft()) {
            MessageRequest r;
            r.icon = MessageRequest::Icon::Caution;
            r.title = QStringLiteral("Preferences");
            r.message = QStringLiteral("The preferences could not be read.");
            r.explanation = prefs->unreadableFileLeft()
                ? QStringLiteral("The file \"%1\" is left as it is; no copy could be made. "
                                 "The program starts with its default preferences and will not save them.")
                      .arg(QDir::toNativeSeparators(prefs->filePath()))
                : QStringLiteral("A copy of the file was kept as \"%1\". "
                                 "The program starts with its default preferences.")
                      .arg(QDir::toNativeSeparators(prefs->backupPath()));
            Services::showMessage(r);
        }
    }

    // 5. The LED type list, 6. the logo.
    LoadTypes();
    setLogo(true);

    // 7. The program ends when its last window closes.
    setQuitOnLastWindowClosed(true);

    // 8. The main window, with the default grid list when there is one.
    Window1 *main = Window1::instance();
    main->show();
    debugWindow::placeBesideMainWindow();
    defaultUnread = false;
    if (QFileInfo::exists(m_defaultFile)) {
        main->LoadFileXml(m_defaultFile);
        // A default list that could not be read is kept before "Save
        // Default list" can write that name again; where no copy can be
        // made now, that save tries again and otherwise leaves the file.
        if (!main->lastLoadOk) {
            defaultUnread = true;
            const QString kept = keepBackupCopy(m_defaultFile);
            debugLog(QStringLiteral("Default list not read; ")
                     + (kept.isEmpty() ? QStringLiteral("no copy could be made of ") + m_defaultFile
                                       : QStringLiteral("kept a copy as ") + kept));
        }
    } else
        debugLog(QStringLiteral("No default file"));
}

void TessalyApp::Event_DocumentOpened(const QString &path)
{
    Window1 *main = Window1::instance();
    main->show();
    debugWindow::placeBesideMainWindow();
    main->raise();
    const QString type = fileTypeName(path);
    if (type == GridFileType::ty3().name) {
        if (checkChanges())
            main->LoadFileXml(path);
    } else if (type == GridFileType::ty2().name) {
        if (checkChanges())
            main->LoadFile(path);
    } else {
        Services::alert(QStringLiteral("Invalid FileType"), main);
    }
}

bool TessalyApp::Event_CancelClosing()
{
    qDebug("CancelClose");
    auto openWindows = [] {
        QList<QWidget *> list;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->isWindow())
                list.append(w);
        }
        return list;
    };
    for (qsizetype i = openWindows().size() - 1; i >= 0; --i) {
        // Closing one window can close others: look again each time.
        const QList<QWidget *> now = openWindows();
        if (i < now.size())
            now.at(i)->close();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // A hidden LED Type Editor (made by the cloud window's Download) is not
    // among the open windows, but its rows are committed all the same.
    ledTypeEditor::closeForQuit();
    return false;
}

void TessalyApp::Event_Closing()
{
    qDebug("Save Prefs Close");
    Prefs *prefs = PreferencesModule::Preferences();
    QString why;
    if (!prefs || !prefs->Save(&why))
        Services::alert(QStringLiteral("Could not save preferences."), why);
}

bool TessalyApp::Event_UnhandledException(const QString &typeName, const QStringList &stack)
{
    if (typeName.isEmpty())
        return false;
    const QString text = typeName + QStringLiteral("\n\n") + stack.join(QLatin1Char('\n'));
    std::fprintf(stderr, "Unhandled exception: %s\n", qPrintable(text));
    Services::alert(text);
    return false;
}

bool TessalyApp::checkChanges()
{
    if (!newChanges)
        return true;
    MessageRequest r;
    r.icon = MessageRequest::Icon::Caution;
    r.title = QStringLiteral("Un-saved Changes");
    r.message = QStringLiteral("Do you want to save changes to this document before closing?");
    r.explanation = QStringLiteral("If you don't save, your changes will be lost. ");
    r.actionCaption = QStringLiteral("Save");
    r.cancelShown = true;
    r.alternateCaption = QStringLiteral("Don't Save");
    // Esc answers Cancel: a slip of the key must never throw work away.
    r.alternateIsCancel = false;
    QWidget *parent = Window1::exists() ? Window1::instance() : nullptr;
    switch (Services::showMessage(r, parent)) {
    case MessageAnswer::Action:
        // Go on only when the document really reached a file; a cancelled
        // save dialog or a failed write keeps the changes and the question.
        if (!saveDocument())
            return false;
        newChanges = false;
        return true;
    case MessageAnswer::Alternate:
        newChanges = false;
        return true;
    case MessageAnswer::Cancel:
        break;
    }
    return false;
}

bool TessalyApp::saveDocument()
{
    if (m_saveHook)
        return m_saveHook();
    Window1 *main = Window1::instance();
    main->lastSaveOk = false;
    main->SaveFileXml(false);
    return main->lastSaveOk;
}

void TessalyApp::StartCheck()
{
    Prefs *prefs = PreferencesModule::Preferences();
    if (!prefs)
        return;
    if (prefs->textValue(QStringLiteral("Version")) != Str(BuildNumber)) {
        if (!prefs->boolValue(QStringLiteral("Privacy")))
            prefs->Set(QStringLiteral("FirstRun"), true);
    }
    if (prefs->boolValue(QStringLiteral("FirstRun")))
        prefs->Set(QStringLiteral("FirstRun"), false);
}

bool TessalyApp::LoadTypes()
{
    const QString path = dataFilePath(ledTypeFileName());
    if (!QFileInfo::exists(path))
        defaultTypeWrite();

    QByteArray text;
    QString problem;
    QFile f(path);
    QString why;
    if (openRegularFile(f, &why)) {
        text = f.readAll();
        if (f.error() != QFileDevice::NoError)
            problem = f.errorString();
    } else if (!QFileInfo::exists(path)) {
        // The built-in list could not be written: work from it in memory.
        text = builtInLedTypeText();
        debugLog(QStringLiteral("LED type list could not be created; using the built-in list"));
    } else {
        problem = why;
    }

    LedTypeFileContent content;
    if (problem.isEmpty())
        content = parseLedTypeList(text);
    else
        content.error = problem;

    typesUnread = false;
    if (!content.ok()) {
        // Keep the user's file before anything writes that name again.
        if (QFileInfo::exists(path)) {
            typesUnread = true;
            const QString kept = keepBackupCopy(path);
            const QString line = QStringLiteral("LED type list not read (")
                + (content.error.isEmpty() ? QStringLiteral("root is not ledType") : content.error)
                + QStringLiteral("); ")
                + (kept.isEmpty() ? QStringLiteral("no copy could be made of ") + path
                                  : QStringLiteral("kept a copy as ") + kept);
            qWarning().noquote() << line;
            debugLog(line);
        }
        Services::alert(QStringLiteral("Not a LEDList XML file."));
        return true;
    }

    types.clear();
    for (const LedTypeRow &row : content.rows)
        types.append(ledTypeFromRow(row));
    return true;
}

void TessalyApp::defaultTypeWrite()
{
    QString error;
    if (writeFileWhole(dataFilePath(ledTypeFileName()), builtInLedTypeText(), &error))
        debugLog(QStringLiteral("written default types"));
    else
        debugLog(QStringLiteral("default types could not be written: ") + error);
}

void TessalyApp::setLogo(bool)
{
    int index = 1;
    if (Prefs *prefs = PreferencesModule::Preferences())
        index = prefs->intValue(QStringLiteral("icon"));
    const LogoChoice choice = chooseLogo(index);
    decodePicture(QString::fromLatin1(builtInLogoBase64(choice.number)));
    logoOpacity = choice.transparency;
}

void TessalyApp::decodePicture(const QString &base64Png)
{
    const QImage picture = decodePngBase64(base64Png.toLatin1());
    if (picture.isNull()) {
        debugLog(QStringLiteral("Logo picture could not be decoded; the previous logo stays"));
        return;
    }
    Window1::instance()->icon = picture;
}

void TessalyApp::setTerminationHook(std::function<void()> hook)
{
    terminationHook() = std::move(hook);
}

void TessalyApp::reportCurrentException(const QString &context)
{
    QString typeName = QStringLiteral("unknown exception");
    QStringList stack;
    if (const std::type_info *t = abi::__cxa_current_exception_type())
        typeName = demangle(t->name());
    try {
        throw;
    } catch (const std::exception &e) {
        const QString what = QString::fromLocal8Bit(e.what());
        if (!what.isEmpty())
            stack += what.split(QLatin1Char('\n'));
    } catch (...) {
    }
    if (!context.isEmpty())
        stack += context;

    if (m_reporting) {
        // An exception while the report itself is shown: end at once.
        std::fprintf(stderr, "Unhandled exception while reporting one: %s\n", qPrintable(typeName));
        std::_Exit(EXIT_FAILURE);
    }
    m_reporting = true;
    Event_UnhandledException(typeName, stack);
    m_reporting = false;

    if (terminationHook()) {
        terminationHook()();
        return;
    }
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
}

bool TessalyApp::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        QString context = QStringLiteral("while handling ") + eventTypeName(event->type());
        if (receiver) {
            context += QStringLiteral(" for ") + QString::fromLatin1(receiver->metaObject()->className());
            if (!receiver->objectName().isEmpty())
                context += QStringLiteral(" \"") + receiver->objectName() + QLatin1Char('"');
        }
        reportCurrentException(context);
        return false;
    }
}

bool TessalyApp::event(QEvent *e)
{
    if (e->type() == QEvent::Quit) {
        // Every window has been asked once here; one that refused (Cancel)
        // keeps the program running, and Qt's own handling would ask again.
        Event_CancelClosing();
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->isWindow() && w->testAttribute(Qt::WA_QuitOnClose)) {
                e->ignore();
                return true;
            }
        }
    }
    if (e->type() == QEvent::FileOpen) {
        Event_DocumentOpened(static_cast<QFileOpenEvent *>(e)->file());
        return true;
    }
    return QApplication::event(e);
}

} // namespace tessaly
