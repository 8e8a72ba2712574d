/*
 * Creates a named QAction parented to owner, so it is deleted with owner; an empty hint leaves the
 * tooltip unset.
 */
#include "common/widgets/actions.h"

#include <QAction>

namespace kalvo {

QAction* makeAction(QObject* owner, const char* name, const QString& caption,
                    const QKeySequence& shortcut, const QString& hint) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(QString::fromUtf8(name));
  action->setShortcut(shortcut);
  if (!hint.isEmpty()) action->setToolTip(hint);
  return action;
}

}  // namespace kalvo
