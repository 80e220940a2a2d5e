#include "core/tessalyapp.h"

#include "core/datafolder.h"
#include "core/debuglog.h"
#include "core/prefs.h"
#include "core/services.h"
#include "document/window1.h"

#include <QFileInfo>

namespace tessaly {

TessalyApp::TessalyApp(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Tessaly"));
    setApplicationVersion(QString::fromLatin1(ShortVersion));
}

TessalyApp::~TessalyApp() = default;

TessalyApp *App()
{
    return qobject_cast<TessalyApp *>(QCoreApplication::instance());
}

void TessalyApp::Event_Opening()
{
    debug = Services::altKeyDown();
    DebugLog::instance().setEnabled(debug);
    PreferencesModule::Initialize(QStringLiteral("Tessaly"));
    PreferencesModule::Preferences()->Load();
    LoadTypes();
    Window1::instance()->show();
}

void TessalyApp::Event_DocumentOpened(const QString &path)
{
    Window1::instance()->show();
    Q_UNUSED(path);
}

bool TessalyApp::Event_CancelClosing()
{
    return false;
}

void TessalyApp::Event_Closing()
{
    if (Prefs *p = PreferencesModule::Preferences()) {
        if (!p->Save())
            Services::alert(QStringLiteral("Could not save preferences."));
    }
}

bool TessalyApp::checkChanges()
{
    return true;
}

void TessalyApp::StartCheck() {}

bool TessalyApp::LoadTypes()
{
    return true;
}

void TessalyApp::defaultTypeWrite() {}

void TessalyApp::setLogo(bool) {}

void TessalyApp::decodePicture(const QString &) {}

bool TessalyApp::notify(QObject *receiver, QEvent *event)
{
    return QApplication::notify(receiver, event);
}

bool TessalyApp::event(QEvent *e)
{
    return QApplication::event(e);
}

} // namespace tessaly
