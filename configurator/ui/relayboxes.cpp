#include "configurator/ui/relayboxes.h"

#include <QKeyEvent>

#include "common/guard.h"
#include "configurator/ui/screenhost.h"

namespace kalvo {

RelayBoxes::RelayBoxes(ScreenHost& host, QObject* parent) : QObject(parent), host_(host) {}

void RelayBoxes::AddBox(QCheckBox* box) {
  connect(box, &QCheckBox::clicked, this, guard(box, [this, box] { CheckBox97Click(box); }));
  box->installEventFilter(this);
}

void RelayBoxes::open(QCheckBox* box) {
  DialogCheckBox = box;
  host_.ShowElementDialog(box->text());
}

void RelayBoxes::CheckBox97Click(QCheckBox* sender) {
  if (sender == nullptr || host_.ElementDialogShowing()) return;
  if (!host_.OnEnteredActivePage(sender)) return;
  open(sender);
}

bool RelayBoxes::CheckBox97KeyDown(QCheckBox* sender, const QKeyEvent& event) {
  if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return false;
  if (sender == nullptr || !sender->isChecked() || host_.ElementDialogShowing()) return false;
  open(sender);
  return true;
}

bool RelayBoxes::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    if (auto* box = qobject_cast<QCheckBox*>(watched)) {
      bool used = false;
      guarded(box, [&] { used = CheckBox97KeyDown(box, *static_cast<QKeyEvent*>(event)); });
      if (used) return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kalvo
