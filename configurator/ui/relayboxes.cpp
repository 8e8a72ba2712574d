#include "configurator/ui/relayboxes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <algorithm>
#include <cstdlib>

#include "common/guard.h"
#include "complex/elements.h"
#include "configurator/ui/controls.h"
#include "configurator/ui/screenhost.h"

namespace kalvo {
namespace {

constexpr int kBoxPitch = 20;  // pixels from one box of a column to the next

// An arrow with any of these held is not a move (a keypad arrow is).
const Qt::KeyboardModifiers kHeldModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool canTakeFocus(const QCheckBox* box) { return box->isVisible() && box->isEnabled(); }

}  // namespace

RelayBoxes::RelayBoxes(ScreenHost& host, QObject* parent) : QObject(parent), host_(host) {
  setObjectName(QStringLiteral("Relays"));
}

void RelayBoxes::AddBox(QCheckBox* box) {
  connect(box, &QCheckBox::clicked, this, guard(box, [this, box] { CheckBox97Click(box); }));
  box->installEventFilter(this);
  boxes_.emplace_back(box);
}

std::vector<QCheckBox*> RelayBoxes::AddColumn(QWidget* parent, QGridLayout* grid, int column,
                                              const QStringList& names) {
  grid->setVerticalSpacing(0);
  std::vector<QCheckBox*> made;
  for (const QString& name : names) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    // One pitch for every row, whatever the caption; more only when the font needs it.
    box->setFixedHeight(std::max(kBoxPitch, box->sizeHint().height()));
    if (!made.empty()) box->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(box, static_cast<int>(made.size()), column);
    AddBox(box);
    made.push_back(box);
  }
  return made;
}

RelayBoxes::Group RelayBoxes::AddGroup(QWidget* parent, const QString& name, const QString& title,
                                       const QStringList& boxNames, const QStringList& captions) {
  Group group;
  group.box = new QGroupBox(title, parent);
  group.box->setObjectName(name);
  group.boxes = AddColumn(group.box, new QGridLayout(group.box), 0, boxNames);
  for (std::size_t i = 0; i < group.boxes.size(); ++i) {
    group.boxes[i]->setText(captions.value(static_cast<qsizetype>(i)));
  }
  return group;
}

void RelayBoxes::AlignWidths(const std::vector<QGroupBox*>& groups) {
  int width = 0;
  for (const QGroupBox* group : groups) {
    // The title may be wider than the boxes below it.
    width = std::max({width, group->sizeHint().width(), group->minimumSizeHint().width()});
  }
  for (QGroupBox* group : groups) group->setMinimumWidth(width);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the box it points to
void RelayBoxes::SetDialogBoxChecked(bool checked) {
  if (DialogCheckBox != nullptr) DialogCheckBox->setChecked(checked);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the box it points to
void RelayBoxes::SetDialogBoxCaption(const QString& caption) {
  if (DialogCheckBox != nullptr) DialogCheckBox->setText(caption);
}

int RelayBoxes::DialogBoxSlot() const {
  return DialogCheckBox != nullptr ? Tag(DialogCheckBox) : 0;
}

void RelayBoxes::open(QCheckBox* box) {
  DialogCheckBox = box;
  host_.ShowElementDialog(box->text());
}

void RelayBoxes::CheckBox97Click(QCheckBox* sender) {
  if (sender == nullptr || host_.ElementDialogShowing()) return;
  if (!host_.OnEnteredActivePage(sender)) return;
  // A caption the dialog cannot open on (a [БКА] value edited by hand) is reported instead; the
  // box goes back to what the tab showed, as nothing changed in the file.
  if (!parseElementName(sender->text())) sender->setChecked(!sender->isChecked());
  open(sender);
}

bool RelayBoxes::CheckBox97KeyDown(QCheckBox* sender, const QKeyEvent& event) {
  if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
  if (sender == nullptr || !sender->isChecked() || host_.ElementDialogShowing()) return false;
  if (!host_.OnEnteredActivePage(sender)) return false;
  open(sender);
  return true;
}

bool RelayBoxes::moveFocus(QCheckBox* from, int key) {
  const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
  if (!forward && key != Qt::Key_Up && key != Qt::Key_Left) return false;
  std::vector<QCheckBox*> group;
  for (const QPointer<QCheckBox>& box : boxes_) {
    if (box != nullptr && box->parentWidget() == from->parentWidget()) group.push_back(box);
  }
  const auto at = std::find(group.begin(), group.end(), from);
  if (at == group.end()) return true;

  QCheckBox* target = nullptr;
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    // The nearest box of the same row in that direction.
    const QPoint origin = from->pos();
    for (QCheckBox* box : group) {
      const int dx = box->x() - origin.x();
      if (box->y() != origin.y() || !canTakeFocus(box) || (forward ? dx <= 0 : dx >= 0)) continue;
      if (target == nullptr || std::abs(dx) < std::abs(target->x() - origin.x())) target = box;
    }
  }
  const bool oneColumn = std::all_of(group.begin(), group.end(),
                                     [from](QCheckBox* box) { return box->x() == from->x(); });
  if (target == nullptr && (key == Qt::Key_Up || key == Qt::Key_Down || oneColumn)) {
    const auto count = static_cast<std::ptrdiff_t>(group.size());
    std::ptrdiff_t index = at - group.begin();
    for (std::ptrdiff_t step = 1; step < count; ++step) {
      index = (index + (forward ? 1 : count - 1)) % count;
      QCheckBox* box = group[static_cast<std::size_t>(index)];
      if (canTakeFocus(box)) {
        target = box;
        break;
      }
    }
  }
  if (target != nullptr) target->setFocus(Qt::OtherFocusReason);
  return true;
}

bool RelayBoxes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (auto* box = qobject_cast<QCheckBox*>(watched)) {
      const auto& key = *static_cast<QKeyEvent*>(event);
      bool used = false;
      guarded(box, [&] {
        used = CheckBox97KeyDown(box, key) ||
               ((key.modifiers() & kHeldModifiers) == Qt::NoModifier && moveFocus(box, key.key()));
      });
      if (used) return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kalvo
