#pragma once
// The program's dark look: when the system is not in dark mode, every window
// paints its own dark grey background (#515352) and its labels turn white
// (LabelClass). In dark mode the system's colours are kept.

#include <QColor>

class QWidget;

namespace tessaly {

// The windows' own background colour.
inline QColor darkLookColour() { return QColor(0x51, 0x53, 0x52); }

// Gives a window the dark background (or the colour given) unless the system
// is dark already.
void applyDarkLook(QWidget *window, const QColor &colour = darkLookColour());

} // namespace tessaly
