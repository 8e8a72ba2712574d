#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QObject;

namespace kalvo {

// An action of a window's menus and buttons, named for the code that finds it, with its caption,
// shortcut and hint.
QAction* makeAction(QObject* owner, const char* name, const QString& caption,
                    const QKeySequence& shortcut = {}, const QString& hint = {});

}  // namespace kalvo
