#pragma once

#include <QString>
#include <QWidget>

namespace kalvo {

struct ConfigState;

// A screen of the main window, on a tab of its own: it owns its widgets and works on the open
// configuration through the state the window shares with every screen.
class ConfigScreen : public QWidget {
  Q_OBJECT
 protected:
  ConfigScreen(const char* name, ConfigState& state, QWidget* parent)
      : QWidget(parent), state_(state) {
    setObjectName(QString::fromLatin1(name));
  }

  ConfigState& state_;
};

}  // namespace kalvo
