#pragma once
// Which window is in front and how many windows are open, as File > Close
// sees them, and the one activation filter that the secondary windows (About,
// Preferences, the debug log, the live output) share: while one of them is
// active, File > Close is offered, and Ctrl+W reaches it there too.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tessaly {

class WindowStack
{
public:
    // Starts following window activation (once; later calls do nothing).
    static void install();

    // The active window; when none is active (the program is in the
    // background), the visible window activated last. nullptr when no
    // window is open.
    static QWidget *frontmost();

    // Visible windows the user sees as windows: menus, tooltips, message
    // boxes, hidden windows (the debug window while unused) don't count.
    static int windowCount();
    static bool countsAsWindow(const QWidget *w);

    // Gives a secondary window the shared activation handler and the Close
    // item (so its shortcut works while the window is in front).
    static void addSecondary(QWidget *window);

    // The shared activation handler: shows File > Close.
    static void secondaryActivated();

    // Closes the frontmost window, then hides File > Close when at most one
    // window is left.
    static void closeFrontmost();
};

} // namespace tessaly
