/*
 * Builds the main window's status bar from two sunken plain-text labels: panel 0 has a fixed
 * 300-pixel width, and panel 1 is centred and stretches over the remaining width.
 */
#include "configurator/ui/statusbar.h"

#include <QLabel>

namespace kalvo {

StatusBar::StatusBar(QWidget* parent) : QStatusBar(parent) {
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("Panel%1").arg(i));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    panels_[i] = label;
  }
  panels_[0]->setFixedWidth(300);
  panels_[1]->setMinimumWidth(50);
  panels_[1]->setAlignment(Qt::AlignCenter);
  addWidget(panels_[0]);
  addWidget(panels_[1], 1);
}

// Panel uses at(), so a panel index other than 0 or 1 throws std::out_of_range.
QString StatusBar::PanelText(int panel) const { return Panel(panel)->text(); }

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void StatusBar::SetPanelText(int panel, const QString& text) { Panel(panel)->setText(text); }

}  // namespace kalvo
