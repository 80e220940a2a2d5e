#pragma once
// Services the windows use that tests must be able to replace: modal message
// dialogs, open and save dialogs, the Alt-key state, the dark-mode query and
// opening web addresses and folders.

#include <QColor>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QWidget;
class QMenu;
class QAction;

namespace tessaly {

struct MessageRequest
{
    enum class Icon { None, Note, Caution, Stop };
    Icon icon = Icon::Note;
    QString title;
    QString message;     // the bold first text
    QString explanation; // the smaller text below it
    QString actionCaption = QStringLiteral("OK"); // default button
    bool cancelShown = false;                      // a "Cancel" button
    QString alternateCaption;                      // empty: no third button
    bool alternateIsCancel = false;                // Esc presses the alternate button
    QString cancelCaption;                         // the cancel button's text; empty: "Cancel"
};

enum class MessageAnswer { Action, Alternate, Cancel };

namespace Services {

using MessageHandler = std::function<MessageAnswer(const MessageRequest &, QWidget *parent)>;
using FileDialogHandler = std::function<QString(QWidget *parent, const QString &title,
                                                const QString &suggested, const QString &filter)>;
using UrlHandler = std::function<void(const QUrl &)>;

// A modal message with up to three buttons.
MessageAnswer showMessage(const MessageRequest &request, QWidget *parent = nullptr);
// A plain alert with one text and an OK button.
void alert(const QString &text, QWidget *parent = nullptr);
// The same with the smaller text of an explanation below it (the reason of a
// failure, say).
void alert(const QString &text, const QString &explanation, QWidget *parent = nullptr);
// A caution with a message, its explanation and an OK button.
void caution(const QString &message, const QString &explanation, QWidget *parent = nullptr);

// Open and save dialogs; an empty text when cancelled. The save dialog offers
// suggestedName as given: names made with fileNameSafe (picturenames.h) hold
// nothing the dialog would read otherwise.
QString openFileName(QWidget *parent, const QString &title, const QString &filter);
QString saveFileName(QWidget *parent, const QString &title, const QString &suggestedName,
                     const QString &filter);

// The Alt (Option) key held right now.
bool altKeyDown();
// Dark appearance of the system, read from the palette.
bool isDarkMode();

// Opens a web address or a local folder in the system's browser.
void openUrl(const QUrl &url);

// Test hooks: replace a service; an empty function or nullopt restores it.
void setMessageHandler(MessageHandler handler);
void setOpenFileHandler(FileDialogHandler handler);
void setSaveFileHandler(FileDialogHandler handler);
void setUrlHandler(UrlHandler handler);
void setAltKeyOverride(std::optional<bool> held);
void setDarkModeOverride(std::optional<bool> dark);

// The Shift key held right now.
bool shiftKeyDown();
// Pops a menu up at a desktop position and answers the chosen item, or
// nullptr when the menu was dismissed.
QAction *popUpMenu(QMenu *menu, const QPoint &globalPos);
// The colour dialog, started on initial; an invalid colour when cancelled.
QColor chooseColour(const QColor &initial, QWidget *parent, const QString &title);

using MenuHandler = std::function<QAction *(QMenu *menu, const QPoint &globalPos)>;
using ColourHandler = std::function<QColor(const QColor &initial, QWidget *parent, const QString &title)>;
void setShiftKeyOverride(std::optional<bool> held);
void setMenuHandler(MenuHandler handler);
void setColourHandler(ColourHandler handler);

} // namespace Services
} // namespace tessaly
