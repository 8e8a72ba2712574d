#pragma once

#include <QKeyCombination>
#include <QList>

class QAction;
class QKeyEvent;

namespace kalvo {

// Key commands with letters whatever keyboard layout is active.
//
// The operators type on a Russian layout, where the key E gives 'У'. A letter shortcut is
// matched by the key's place on the keyboard, taken from what the platform tells of the key:
// - key() itself when it is the Latin letter (a Latin layout; on X11 Qt also gives the Latin
//   letter for Ctrl+key when the keymap holds a Latin layout beside the Russian one);
// - else the native virtual key when it names a Latin letter: the layout-independent virtual
//   key of Windows (VK_E), and on X11 (xcb) the keysym of the active layout (nativeScanCode is
//   the X keycode there), which is Latin ('e') when that layout resolves the key so;
// - else the Cyrillic letter of key(), read as the Latin letter on the same key of the standard
//   Russian layout (ЙЦУКЕН over QWERTY): X11 with a Cyrillic keysym, and platforms that give no
//   native key.
// Other keys (function keys, Ins, Del, digits) are the same on every layout and match by key().
// Modifiers must match exactly (Shift, Ctrl, Alt, Meta, keypad).
bool matchesShortcut(const QKeyEvent& event, QKeyCombination shortcut);

// Qt's own shortcuts do not see the layout rule: a press of Ctrl+'Щ' never reaches a QAction
// whose shortcut is Ctrl+O. A window passes its key presses here (before its controls see them):
// the first enabled action among `actions` with a one-key letter shortcut that the press matches
// only through the rule above is triggered, and true returned (the press is then consumed).
// A press whose key() is the shortcut's own key is left to Qt.
bool triggerLayoutShortcut(const QList<QAction*>& actions, const QKeyEvent& event);

}  // namespace kalvo
