#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <stdexcept>

class QWidget;

namespace kalvo::test {

// The descendant of `root` with the object name `name` and type T; a missing one fails the test
// (an exception that GoogleTest reports) rather than crashing it.
template <class T>
T* child(const QObject& root, const QString& name) {
  T* found = root.findChild<T*>(name);
  if (found == nullptr) {
    throw std::runtime_error("no child named " + name.toStdString() + " of the expected type");
  }
  return found;
}

// What a user would see wrong in a window as it is laid out now, one line per fault, empty when
// none:
// - two visible sibling widgets whose rectangles overlap (composite controls such as spin boxes,
//   combo boxes, tab bars and scroll areas are taken as one control, not looked into);
// - a visible control smaller than its minimum size (its text or content is cut), a label whose
//   text is wider than the label, a tab bar whose visible tabs do not fit beside each other.
// Lays the window out first; it need not be shown.
QStringList layoutProblems(QWidget& root);

// Saves what `widget` shows as <name>.png into the folder named by KALVO_RENDER_DIR, when that is
// set (to look at a window while working on it); nothing otherwise.
void saveRender(QWidget& widget, const QString& name);

}  // namespace kalvo::test
