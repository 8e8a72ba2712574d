#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QComboBox;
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

// The combo boxes of `root` that cut a text, one line per box, empty when none: a box shown in the
// window as it is laid out now whose text field is narrower than the widest text it may show (any
// of its entries, its edit text, its placeholder), by its own font. `fieldTexts`, when given,
// answers for a box which of those texts its field must hold (all of them by default); a box whose
// field need not hold some text must show it whole in its open list instead, and the list is
// opened to see that. The paths of the boxes looked at are added to `checked` when given (boxes
// that are not shown are not looked at).
using FieldTexts = std::function<QStringList(const QComboBox& box, const QStringList& texts)>;
QStringList narrowComboBoxes(QWidget& root, QStringList* checked = nullptr,
                             const FieldTexts& fieldTexts = {});
// The path of object names from `root` down to `widget` ("TabSheet4/GroupBox21/ComboBox20"); a
// widget without a name stands for its class.
QString objectPath(const QWidget& root, const QWidget& widget);

// Saves what `widget` shows as <name>.png into the folder named by KALVO_RENDER_DIR, when that is
// set (to look at a window while working on it); nothing otherwise.
void saveRender(QWidget& widget, const QString& name);

}  // namespace kalvo::test
