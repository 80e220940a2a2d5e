#pragma once
// The application object: program-wide state that outlives any window
// (debug flag, LED type list, unsaved-changes flag, logo transparency),
// start-up and shut-down, and the one unsaved-changes question.

#include "core/ledtype.h"

#include <QApplication>
#include <QImage>

class QFileOpenEvent;

namespace tessaly {

class Window1;

class TessalyApp : public QApplication
{
    Q_OBJECT
public:
    static constexpr const char *ShortVersion = "2.220";
    static constexpr int BuildNumber = 1728;

    TessalyApp(int &argc, char **argv);
    ~TessalyApp() override;

    // State
    bool debug = false;
    int logoOpacity = 0; // percent, 0 opaque
    bool newChanges = false;
    LedTypeList types;

    // Start-up: data folder, debug mode, preferences, LED types, logo, default grid list.
    void Event_Opening();
    // A document handed over by the system (a path on the command line).
    void Event_DocumentOpened(const QString &path);
    // Quit requested: closes every window; never cancels.
    bool Event_CancelClosing();
    // The program is ending: writes the preference file.
    void Event_Closing();

    // Asks about unsaved changes; true when the caller may go on.
    bool checkChanges();
    // Run once, half a second after the main window opens.
    void StartCheck();

    bool LoadTypes();
    void defaultTypeWrite();
    void setLogo(bool fromPrefs = true);
    void decodePicture(const QString &base64Png);

    bool notify(QObject *receiver, QEvent *event) override;

protected:
    bool event(QEvent *e) override;
};

// The running application object.
TessalyApp *App();

} // namespace tessaly
