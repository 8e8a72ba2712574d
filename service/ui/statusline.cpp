/*
 * Draws the status line: a round lamp, three sunken text fields for command, state and warning,
 * and a notice row shown only while it has text. At construction fitFont measures each field with
 * its longest known texts and makes the font smaller until the fields fit the width passed in; the
 * command and state fields then keep fixed widths, and the warning field takes what is left. The
 * setters only replace a text or the lamp's colour.
 */
#include "service/ui/statusline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "service/commands/servicecommands.h"
#include "service/ui/commandpages.h"

namespace kalvo::service {

namespace {

constexpr int kSpacing = 4;

// The font a step smaller; false at the smallest size that stays legible.
bool smaller(QFont& font) {
  if (font.pointSizeF() > 0) {
    if (font.pointSizeF() <= 6) return false;
    font.setPointSizeF(font.pointSizeF() - 0.5);
  } else {
    if (font.pixelSize() <= 8) return false;
    font.setPixelSize(font.pixelSize() - 1);
  }
  return true;
}

QLabel* makePanel(QWidget* parent, const char* name) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setMinimumHeight(20);
  // The texts change all the time; the fields keep their widths (StatusLine::fitFont).
  panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return panel;
}

}  // namespace

TShape::TShape(QWidget* parent) : QWidget(parent), brush_(palette().color(QPalette::Button)) {
  // The lamp keeps its hinted size and never stretches in the layout.
  setFixedSize(sizeHint());
}

void TShape::setBrushColor(const QColor& color) {
  // The same colour again triggers no repaint.
  if (color == brush_) return;
  brush_ = color;
  update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(brush_);
  // The half-pixel inset keeps the one-pixel outline inside the widget's edges; corners have a
  // 4-pixel radius.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

StatusLine::StatusLine(int width, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatusLine"));
  Shape1 = new TShape(this);
  Shape1->setObjectName(QStringLiteral("Shape1"));
  Panel13 = makePanel(this, "Panel13");
  Panel15 = makePanel(this, "Panel15");
  Panel17 = makePanel(this, "Panel17");
  // Warnings and journal notices share the red text palette.
  QPalette red = Panel17->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Panel17->setPalette(red);
  JournalNotice = makePanel(this, "JournalNotice");
  JournalNotice->setPalette(red);
  JournalNotice->hide();

  auto* layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kSpacing);
  layout->addWidget(Shape1);
  layout->addWidget(Panel13);
  layout->addWidget(Panel15);
  layout->addWidget(Panel17, 1);
  // The journal's notices get a line of their own below the fields, while there are any.
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  rows->addLayout(layout);
  rows->addWidget(JournalNotice);
  fitFont(width);
  // Set after fitFont, so the notice uses the fitted size of the other fields.
  JournalNotice->setFont(Panel13->font());
}

void StatusLine::fitFont(int width) {
  // The longest texts of each field; the warning field fits every warning whole.
  const struct {
    QLabel* panel;
    QStringList texts;
  } fields[] = {
      {Panel13, {ConsoleProtocol::kCommandLinkCheck}},
      {Panel15, {ConsoleProtocol::kStateRequest, ConsoleProtocol::kStateError}},
      {Panel17,
       {kDebugModeWarning, kQueueFullWarning,
        kModeChangeDroppedWarning.arg(ConsoleProtocol::kQueueSlots),
        kNoLinkUnitAddressWarning.arg(5)}},
  };
  QFont base = font();
  for (;;) {
    // The warning field is measured in the bold, underlined font it displays.
    QFont warning = base;
    warning.setBold(true);
    warning.setUnderline(true);
    Panel13->setFont(base);
    Panel15->setFont(base);
    Panel17->setFont(warning);
    // The lamp plus the three 4-pixel gaps between the four items, 12 pixels.
    int needed = Shape1->width() + 3 * kSpacing;
    for (const auto& field : fields) {
      field.panel->setMinimumWidth(0);  // else it counts in the hint
      int fits = 0;
      for (const QString& text : field.texts) {
        field.panel->setText(text);
        // The widest of the field's texts sets the field's width.
        fits = std::max(fits, field.panel->minimumSizeHint().width());
      }
      // Cleared after measuring, so every field starts empty.
      field.panel->clear();
      if (field.panel == Panel17) {
        field.panel->setMinimumWidth(fits);  // and whatever the others leave
      } else {
        field.panel->setFixedWidth(fits);
        field.panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
      }
      needed += fits;
    }
    // Stops once the fields fit, or at the smallest legible font even when they still do not fit.
    if (needed <= width || !smaller(base)) return;
  }
}

void StatusLine::setLamp(Lamp lamp) {
  switch (lamp) {
    case Lamp::ButtonFace:
      Shape1->setBrushColor(palette().color(QPalette::Button));
      break;
    case Lamp::Green:
      Shape1->setBrushColor(QColor(0x00, 0x80, 0x00));
      break;
    case Lamp::Yellow:
      Shape1->setBrushColor(QColor(0xFF, 0xFF, 0x00));
      break;
  }
}

void StatusLine::setCommandText(const QString& text) { Panel13->setText(text); }

void StatusLine::setStateText(const QString& text) { Panel15->setText(text); }

void StatusLine::setWarningText(const QString& text) { Panel17->setText(text); }

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widget it points to
void StatusLine::setJournalNotice(const QString& text) {
  JournalNotice->setText(text);
  JournalNotice->setToolTip(text);
  // An empty text hides the row, so the layout gives its height back.
  JournalNotice->setVisible(!text.isEmpty());
}

}  // namespace kalvo::service
