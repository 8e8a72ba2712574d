#include "common/widgets/keyshortcut.h"

#include <QAction>
#include <QChar>
#include <QKeyEvent>
#include <QKeySequence>

namespace kalvo {

namespace {

constexpr Qt::KeyboardModifiers kCountedModifiers = Qt::ShiftModifier | Qt::ControlModifier |
                                                    Qt::AltModifier | Qt::MetaModifier |
                                                    Qt::KeypadModifier;

bool isLatinLetter(int key) { return key >= Qt::Key_A && key <= Qt::Key_Z; }

// The Latin letter on the key that carries `letter` in the standard Russian layout; 0 for the
// letters that sit on punctuation keys there.
int latinOnRussianKey(char16_t letter) {
  static constexpr char16_t kRussian[] = u"ФИСВУАПРШОЛДЬТЩЗЙКЫЕГМЦЧНЯ";
  for (int i = 0; i < 26; ++i) {
    if (kRussian[i] == letter) return Qt::Key_A + i;
  }
  return 0;
}

// The Latin letter of the key pressed, by its place on the keyboard; 0 when it is none.
int latinLetterOf(const QKeyEvent& event) {
  const int key = event.key();
  if (isLatinLetter(key)) return key;
  // Only a letter of another alphabet is translated: native codes of other keys (Windows gives
  // F1 as 0x70, a lower-case 'p') must not turn into letters.
  if (key <= 0 || key > 0xFFFF || !QChar(key).isLetter()) return 0;
  const quint32 native = event.nativeVirtualKey();
  if (native >= 'A' && native <= 'Z') return static_cast<int>(native);
  if (native >= 'a' && native <= 'z') return static_cast<int>(native - 'a' + 'A');
  return latinOnRussianKey(QChar(key).toUpper().unicode());
}

}  // namespace

bool matchesShortcut(const QKeyEvent& event, QKeyCombination shortcut) {
  if ((event.modifiers() & kCountedModifiers) !=
      (shortcut.keyboardModifiers() & kCountedModifiers)) {
    return false;
  }
  const int wanted = shortcut.key();
  if (event.key() == wanted) return true;
  return isLatinLetter(wanted) && latinLetterOf(event) == wanted;
}

bool triggerLayoutShortcut(const QList<QAction*>& actions, const QKeyEvent& event) {
  if (isLatinLetter(event.key())) return false;
  for (QAction* action : actions) {
    if (!action->isEnabled()) continue;
    for (const QKeySequence& sequence : action->shortcuts()) {
      if (sequence.count() != 1 || !isLatinLetter(sequence[0].key())) continue;
      if (!matchesShortcut(event, sequence[0])) continue;
      action->trigger();
      return true;
    }
  }
  return false;
}

}  // namespace kalvo
