#pragma once
// The application object: program-wide state that outlives any window
// (debug flag, LED type list, unsaved-changes flag, logo transparency),
// start-up and shut-down, and the one unsaved-changes question.

#include "core/ledtype.h"

#include <QApplication>
#include <QImage>
#include <QStringList>
#include <functional>

class QFileOpenEvent;

namespace tessaly {

class Window1;

class TessalyApp : public QApplication
{
    Q_OBJECT
public:
    static constexpr const char *ShortVersion = "2.220";
    static constexpr int MajorVersion = 2;
    static constexpr int MinorVersion = 220;
    static constexpr int BugVersion = 0;
    static constexpr int BuildNumber = 1728;
    static constexpr int StageCode = 3; // final release
    static constexpr const char *LongVersion = "LED screen test pattern generator";

    TessalyApp(int &argc, char **argv);
    ~TessalyApp() override;

    // State
    bool debug = false;
    int logoOpacity = 0; // percent, 0 opaque
    bool newChanges = false;
    LedTypeList types;
    // The per-user LED type list exists but start-up could not read it: the
    // LED Type Editor then replaces it only with a list the user made.
    bool typesUnread = false;
    // The same for the default grid list: "Save Default list" then replaces
    // it only with a copy of it kept beside it.
    bool defaultUnread = false;

    // "2.220-1728": the version written into the files the program makes.
    static QString versionTag();

    // The per-user default grid list (set by Event_Opening).
    QString defaultFilePath() const { return m_defaultFile; }

    // Start-up: data folder, debug mode, preferences, LED types, logo, default grid list.
    void Event_Opening();
    // A document handed over by the system (a path on the command line).
    void Event_DocumentOpened(const QString &path);
    // Quit requested: closes every window; never cancels by itself.
    bool Event_CancelClosing();
    // The program is ending: writes the preference file.
    void Event_Closing();
    // The report of an exception nothing caught: the type name, an empty line
    // and the stack lines. Answers false: the program then ends.
    bool Event_UnhandledException(const QString &typeName, const QStringList &stack);

    // Asks about unsaved changes; true when the caller may go on. Choosing
    // "Save" goes on only when the document was really saved.
    bool checkChanges();
    // Run once, half a second after the main window opens.
    void StartCheck();

    bool LoadTypes();
    void defaultTypeWrite();
    void setLogo(bool fromPrefs = true);
    void decodePicture(const QString &base64Png);

    bool notify(QObject *receiver, QEvent *event) override;

    // Test hooks. The save hook replaces "save the document with a save
    // dialog" in checkChanges and answers whether it was saved; the
    // termination hook replaces ending the program after an unhandled
    // exception was reported. Empty functions restore the real behaviour.
    void setSaveDocumentHook(std::function<bool()> hook) { m_saveHook = std::move(hook); }
    static void setTerminationHook(std::function<void()> hook);

    // Reports the exception being handled (call inside a catch block) and ends
    // the program. context says what the program was doing.
    void reportCurrentException(const QString &context);

protected:
    bool event(QEvent *e) override;

private:
    bool saveDocument();

    QString m_defaultFile;
    std::function<bool()> m_saveHook;
    bool m_reporting = false;
};

// The running application object.
TessalyApp *App();

} // namespace tessaly
