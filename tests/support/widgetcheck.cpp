/*
 * Layout checks on a widget tree for tests. layoutProblems lays the window out, then walks the
 * visible children level by level. It reports siblings that overlap, widgets smaller than their
 * minimum size hint, labels whose widest line is wider than their room, and tab bars wider than
 * their tab widget; it does not look inside composite controls. narrowComboBoxes checks each
 * visible combo box of the window: its field against the widest text it may show, and its open
 * list against the widest text of all. Each problem comes back as text that names the widget.
 */
#include "tests/support/widgetcheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace kalvo::test {

namespace {

QString nameOf(const QWidget* w) {
  const QString name = w->objectName();
  return name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name;
}

QString describe(const QWidget* w) {
  const QRect r = w->geometry();
  return QStringLiteral("%1 (%2,%3 %4x%5)")
      .arg(nameOf(w))
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height());
}

// Controls whose inner widgets are parts of one control.
bool isComposite(const QWidget* w) {
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
         qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QAbstractScrollArea*>(w) != nullptr ||
         qobject_cast<const QAbstractButton*>(w) != nullptr ||
         qobject_cast<const QLineEdit*>(w) != nullptr ||
         qobject_cast<const QTabBar*>(w) != nullptr || qobject_cast<const QMenuBar*>(w) != nullptr;
}

std::vector<QWidget*> visibleChildren(const QWidget* parent, const QWidget* root) {
  std::vector<QWidget*> children;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    // Windows are left out because they are not placed inside the parent. isVisibleTo(root) counts
    // a widget that would show once root shows, so a window that was never shown can still be
    // checked.
    if (w != nullptr && !w->isWindow() && w->isVisibleTo(root)) children.push_back(w);
  }
  return children;
}

void checkFit(const QWidget* w, QStringList& problems) {
  const QSize minimum = w->minimumSizeHint();
  // An invalid hint means there is no minimum to check against.
  if (minimum.isValid() && (w->width() < minimum.width() || w->height() < minimum.height())) {
    problems << QStringLiteral("%1 is smaller than its content (%2x%3)")
                    .arg(describe(w))
                    .arg(minimum.width())
                    .arg(minimum.height());
  }
  if (const auto* label = qobject_cast<const QLabel*>(w);
      label != nullptr && !label->wordWrap() && label->textFormat() != Qt::RichText) {
    const QFontMetrics metrics(label->font());
    // The room is the contents width less the margin on both sides and any positive indent. A
    // negative indent, Qt's default, counts as none.
    const int room = label->contentsRect().width() - 2 * label->margin() -
                     (label->indent() > 0 ? label->indent() : 0);
    // Each line of a text that has several.
    int widest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
      widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    if (widest > room) {
      problems << QStringLiteral("%1 cuts its text \"%2\"").arg(describe(w), label->text());
    }
  }
  if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
    if (tabs->tabBar()->sizeHint().width() > tabs->width()) {
      problems << QStringLiteral("%1: its tabs do not fit").arg(describe(w));
    }
  }
}

void check(QWidget* parent, const QWidget* root, QStringList& problems) {
  const std::vector<QWidget*> children = visibleChildren(parent, root);
  // Each pair of siblings is compared once: four children give six checks.
  for (std::size_t i = 0; i < children.size(); ++i) {
    for (std::size_t j = i + 1; j < children.size(); ++j) {
      if (children[i]->geometry().intersects(children[j]->geometry())) {
        problems
            << QStringLiteral("%1 overlaps %2").arg(describe(children[i]), describe(children[j]));
      }
    }
  }
  for (QWidget* w : children) {
    checkFit(w, problems);
    // The inner widgets of a composite overlap by design, so a composite is checked for fit but
    // not looked into.
    if (isComposite(w)) continue;
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      // The tab bar and the page frame are one control; the pages are looked into.
      if (QWidget* page = tabs->currentWidget()) check(page, root, problems);
      continue;
    }
    check(w, root, problems);
  }
}

void layOut(QWidget& root) {
  // Polishing first applies the style and font, so size hints are final before the layout runs.
  root.ensurePolished();
  if (QLayout* layout = root.layout()) layout->activate();
  // Nested layouts settle as the posted layout requests are handled.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The texts a combo box may show in its field.
QStringList comboTexts(const QComboBox& box) {
  QStringList texts;
  for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
  // currentText covers an editable box, whose text need not be an item. The placeholder shows only
  // while no item is chosen (index -1).
  texts << box.currentText();
  if (box.currentIndex() < 0) texts << box.placeholderText();
  return texts;
}

// The room for the text: the field inside the frame and the arrow, less what the box (one pixel
// each side, as the common style draws the label) or its line edit (two each side) keeps free.
int comboTextRoom(const QComboBox& box) {
  QStyleOptionComboBox option;
  option.initFrom(&box);
  option.editable = box.isEditable();
  option.frame = box.hasFrame();
  option.subControls = QStyle::SC_All;
  const QRect field =
      box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
  if (const QLineEdit* edit = box.lineEdit()) {
    const QMargins margins = edit->textMargins();
    // A 120-pixel field with text margins of 3 on each side leaves 120 - 4 - 6 = 110.
    return field.width() - 2 * 2 - margins.left() - margins.right();
  }
  return field.width() - 2 * 1;
}

QString widestOf(const QStringList& texts, const QFontMetrics& metrics) {
  QString widest;
  for (const QString& text : texts) {
    // On a tie the first text is kept. An empty list gives an empty string, whose width of 0 never
    // exceeds the room.
    if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) widest = text;
  }
  return widest;
}

// The open list of `box` shows `text` whole.
bool listShowsWhole(QComboBox& box, const QString& text) {
  // The popup is shown so that the view has its real width, and it is hidden again before this
  // returns.
  box.showPopup();
  QAbstractItemView* view = box.view();
  const QFontMetrics metrics(view->font());
  // The column's size hint includes the item padding; the plain advance covers a text that is not
  // an item, such as a placeholder.
  const int needed = std::max(view->sizeHintForColumn(0), metrics.horizontalAdvance(text));
  const bool whole = view->viewport()->width() >= needed;
  box.hidePopup();
  return whole;
}

}  // namespace

QString objectPath(const QWidget& root, const QWidget& widget) {
  QStringList names;
  // Walks up from the widget to root. Root's own name is left out, and so is any widget with no
  // name.
  for (const QWidget* w = &widget; w != nullptr && w != &root; w = w->parentWidget()) {
    // Qt's own inner widgets ("qt_scrollarea_viewport") add nothing to the path.
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("qt_"))) {
      names.prepend(w->objectName());
    }
  }
  // When the widget itself has no name, or nothing named lies on the way up, its class name ends
  // the path, as in "panel/QComboBox".
  if (names.isEmpty() || widget.objectName().isEmpty()) {
    names << QString::fromLatin1(widget.metaObject()->className());
  }
  return names.join(QLatin1Char('/'));
}

QStringList narrowComboBoxes(QWidget& root, QStringList* checked, const FieldTexts& fieldTexts) {
  layOut(root);
  QStringList problems;
  for (QComboBox* box : root.findChildren<QComboBox*>()) {
    // Combo boxes in child windows, such as dialogs owned by root, belong to the check of their
    // own window.
    if (box->window() != &root || !box->isVisibleTo(&root)) continue;
    const QString path = objectPath(root, *box);
    if (checked != nullptr) checked->append(path);
    const QStringList texts = comboTexts(*box);
    const QFontMetrics metrics = box->fontMetrics();
    // fieldTexts, when given, narrows what the field must show; the open list is still checked
    // against every text.
    const QString fieldWidest = widestOf(fieldTexts ? fieldTexts(*box, texts) : texts, metrics);
    const int room = comboTextRoom(*box);
    if (metrics.horizontalAdvance(fieldWidest) > room) {
      problems << QStringLiteral("%1 (%2 wide) cuts \"%3\" (%4 wide)")
                      .arg(path)
                      .arg(room)
                      .arg(fieldWidest)
                      .arg(metrics.horizontalAdvance(fieldWidest));
    }
    const QString widest = widestOf(texts, metrics);
    // When the field's widest text is also the widest of all, the field check alone covers it.
    if (widest != fieldWidest && !listShowsWhole(*box, widest)) {
      problems << QStringLiteral("%1: its open list cuts \"%2\"").arg(path, widest);
    }
  }
  return problems;
}

QStringList layoutProblems(QWidget& root) {
  layOut(root);
  QStringList problems;
  check(&root, &root, problems);
  return problems;
}

void saveRender(QWidget& widget, const QString& name) {
  const QString folder = qEnvironmentVariable("KALVO_RENDER_DIR");
  // Renders are saved only when KALVO_RENDER_DIR is set; otherwise this does nothing.
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace kalvo::test
