#pragma once
// Which keys pressed in a text field belong to the menu bar. A focused text
// field may claim a key before any shortcut sees it, and Qt's fields claim
// more than the keys people edit text with: under X11, Ctrl+E moves the caret
// to the end of the line. In the windows that show the menu bar the menu's
// shortcuts come first, except for the keys a field keeps on every desktop.

#include <QKeyCombination>
#include <QKeySequence>
#include <QList>

namespace tessaly {

// The keys a text field keeps even where a menu item names them: copy, cut,
// paste, undo and select all (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z, Ctrl+A), and
// every key pressed without Ctrl, Alt or Meta.
bool textFieldKeepsKey(QKeyCombination key);

// Whether key, pressed in a text field, goes to the menu: one of shortcuts
// is that key and the field does not keep it.
bool menuTakesKeyFromTextField(QKeyCombination key, const QList<QKeySequence> &shortcuts);

} // namespace tessaly
