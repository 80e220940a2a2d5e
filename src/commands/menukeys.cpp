/*
 * The field's own claim is settled first, and only then are the menu's shortcuts compared, so a
 * menu item on Ctrl+C never takes that key from a field.
 */
#include "commands/menukeys.h"

#include <algorithm>

namespace tessaly {

bool textFieldKeepsKey(QKeyCombination key)
{
    // The keypad flag would spoil the exact comparison with Ctrl below.
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return true;
    // Ctrl+Shift+Z fails this test and may go to the menu.
    if (modifiers != Qt::ControlModifier)
        return false;
    switch (key.key()) {
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
    case Qt::Key_Z:
    case Qt::Key_A:
        return true;
    default:
        return false;
    }
}

bool menuTakesKeyFromTextField(QKeyCombination key, const QList<QKeySequence> &shortcuts)
{
    if (textFieldKeepsKey(key))
        return false;
    const QKeySequence pressed(key);
    return std::any_of(shortcuts.cbegin(), shortcuts.cend(), [&pressed](const QKeySequence &shortcut) {
        return shortcut.matches(pressed) == QKeySequence::ExactMatch;
    });
}

} // namespace tessaly
