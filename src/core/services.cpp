/*
 * Puts a replaceable layer between the windows and Qt's dialogs, keyboard queries, palette and URL
 * opening. A service first looks in one of two shared stores for a handler or a forced value; if
 * one is set it answers, otherwise Qt does the work. The alert and caution helpers only fill in a
 * request and pass it to showMessage, so one message handler catches them too. Setters write to
 * the same stores, and a change takes effect from the next call.
 */
#include "core/services.h"

#include <QApplication>
#include <QColorDialog>
#include <QMenu>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>

namespace tessaly::Services {

namespace {
// An empty member means that the real service runs. The two flags are optional so that a forced
// false differs from no override.
struct Hooks
{
    MessageHandler message;
    FileDialogHandler open;
    FileDialogHandler save;
    UrlHandler url;
    std::optional<bool> alt;
    std::optional<bool> dark;
};

// Built on first use and returned by reference, so setters and services work on the same object.
Hooks &hooks()
{
    static Hooks h;
    return h;
}
} // namespace

// Blocks in exec until the box closes, then finds the answer by comparing the clicked button's
// pointer with those added here. The box owns its buttons, so the pointers hold until the return.
MessageAnswer showMessage(const MessageRequest &r, QWidget *parent)
{
    if (hooks().message)
        return hooks().message(r, parent);
    QMessageBox box(parent);
    switch (r.icon) {
    case MessageRequest::Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageRequest::Icon::Note:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageRequest::Icon::Caution:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageRequest::Icon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setWindowTitle(r.title);
    box.setText(r.message);
    box.setInformativeText(r.explanation);
    QPushButton *action = box.addButton(r.actionCaption, QMessageBox::AcceptRole);
    QPushButton *alternate = nullptr;
    QPushButton *cancel = nullptr;
    // Stays null without a caption; the escape choice and the answer below both rely on that.
    if (!r.alternateCaption.isEmpty())
        alternate = box.addButton(r.alternateCaption, QMessageBox::DestructiveRole);
    if (r.cancelShown)
        cancel = r.cancelCaption.isEmpty() ? box.addButton(QMessageBox::Cancel)
                                           : box.addButton(r.cancelCaption, QMessageBox::RejectRole);
    box.setDefaultButton(action);
    // A shown cancel button wins over alternateIsCancel. With neither, Qt picks the escape button:
    // when action is the only button, Esc presses it and the answer is Action.
    if (cancel)
        box.setEscapeButton(cancel);
    else if (alternate && r.alternateIsCancel)
        box.setEscapeButton(alternate);
    box.exec();
    if (box.clickedButton() == action)
        return MessageAnswer::Action;
    // The null test matters: clickedButton can be null too, and would then equal a missing
    // alternate.
    if (alternate && box.clickedButton() == alternate)
        return MessageAnswer::Alternate;
    return MessageAnswer::Cancel;
}

void alert(const QString &text, QWidget *parent)
{
    alert(text, QString(), parent);
}

void alert(const QString &text, const QString &explanation, QWidget *parent)
{
    MessageRequest r;
    r.icon = MessageRequest::Icon::Note;
    r.message = text;
    r.explanation = explanation;
    showMessage(r, parent);
}

void caution(const QString &message, const QString &explanation, QWidget *parent)
{
    MessageRequest r;
    r.icon = MessageRequest::Icon::Caution;
    r.message = message;
    r.explanation = explanation;
    showMessage(r, parent);
}

// The handler type is shared with the save dialog, so the suggested name is passed empty here.
QString openFileName(QWidget *parent, const QString &title, const QString &filter)
{
    if (hooks().open)
        return hooks().open(parent, title, QString(), filter);
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString saveFileName(QWidget *parent, const QString &title, const QString &suggestedName,
                     const QString &filter)
{
    if (hooks().save)
        return hooks().save(parent, title, suggestedName, filter);
    return QFileDialog::getSaveFileName(parent, title, suggestedName, filter);
}

// Asks the window system for the keys held now, not those of the last event handled, so it also
// works from a timer.
bool altKeyDown()
{
    if (hooks().alt)
        return *hooks().alt;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

bool isDarkMode()
{
    if (hooks().dark)
        return *hooks().dark;
    const QPalette pal = QGuiApplication::palette();
    // Dark means a background darker than its text: lightness 50 under 255 gives true, equal
    // values give false.
    return pal.color(QPalette::Window).lightness() < pal.color(QPalette::WindowText).lightness();
}

void openUrl(const QUrl &url)
{
    if (hooks().url) {
        hooks().url(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void setMessageHandler(MessageHandler handler) { hooks().message = std::move(handler); }
void setOpenFileHandler(FileDialogHandler handler) { hooks().open = std::move(handler); }
void setSaveFileHandler(FileDialogHandler handler) { hooks().save = std::move(handler); }
void setUrlHandler(UrlHandler handler) { hooks().url = std::move(handler); }
void setAltKeyOverride(std::optional<bool> held) { hooks().alt = held; }
void setDarkModeOverride(std::optional<bool> dark) { hooks().dark = dark; }

namespace {
struct MoreHooks
{
    std::optional<bool> shift;
    MenuHandler menu;
    ColourHandler colour;
};

MoreHooks &moreHooks()
{
    static MoreHooks h;
    return h;
}
} // namespace

bool shiftKeyDown()
{
    if (moreHooks().shift)
        return *moreHooks().shift;
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// Blocks until the menu closes. The menu is neither kept nor deleted here, so it stays the
// caller's.
QAction *popUpMenu(QMenu *menu, const QPoint &globalPos)
{
    if (moreHooks().menu)
        return moreHooks().menu(menu, globalPos);
    return menu->exec(globalPos);
}

QColor chooseColour(const QColor &initial, QWidget *parent, const QString &title)
{
    if (moreHooks().colour)
        return moreHooks().colour(initial, parent, title);
    return QColorDialog::getColor(initial, parent, title);
}

void setShiftKeyOverride(std::optional<bool> held) { moreHooks().shift = held; }
void setMenuHandler(MenuHandler handler) { moreHooks().menu = std::move(handler); }
void setColourHandler(ColourHandler handler) { moreHooks().colour = std::move(handler); }

} // namespace tessaly::Services
