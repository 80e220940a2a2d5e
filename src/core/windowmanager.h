#pragma once
// What the window system does for the program's windows by itself.

class QWindow;

namespace tessaly {

// Whether asking for full screen is enough to put `window` in full screen.
// On X11 that is the window manager's work: it takes a running manager that
// offers the full-screen state, and then the manager also gives the window
// back its place when it leaves full screen. Without one the window keeps its
// size and place, and the program has to size it. Other platforms switch
// their windows themselves.
bool windowSystemDoesFullScreen(QWindow *window);

} // namespace tessaly
