#pragma once

#include <QStatusBar>
#include <array>

class QLabel;

namespace kalvo {

// The main window's status bar with its two panels, the labels "Panel0" and "Panel1": panel 0
// (300 pixels) names the source of the configuration, panel 1 (at least 50 pixels, centred,
// taking the rest of the width) shows transfer states and hints.
class StatusBar : public QStatusBar {
  Q_OBJECT
 public:
  explicit StatusBar(QWidget* parent = nullptr);

  QString PanelText(int panel) const;
  void SetPanelText(int panel, const QString& text);

 private:
  QLabel* Panel(int panel) const { return panels_.at(static_cast<std::size_t>(panel)); }

  std::array<QLabel*, 2> panels_{};
};

}  // namespace kalvo
