/*
 * Builds the strip below the command pages: an "АДРЕС" group with the link unit, console and
 * detector fields and a dark red hint, and a "ПРИНТЕР" group whose tool button and underlined
 * label both fire the journal's clear action. The two groups share one QStackedLayout, and
 * showMode chooses which one shows. Each setter emits addressChanged at least once, even when the
 * value does not change, because the spin boxes and the line edit signal only real changes; typed
 * input reaches the same signal through the connections made in the constructor.
 */
#include "service/ui/addressbox.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QToolButton>

namespace kalvo::service {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QSpinBox* makeSpin(QWidget* parent, const char* name, int minimum, int maximum) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(minimum, maximum);
  // Each spin box starts at its minimum, so the link unit field starts at 1 and the console field
  // at 0.
  spin->setValue(minimum);
  return spin;
}

}  // namespace

AddressBox::AddressBox(QAction* clearBox, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("AddressBox"));

  GroupBox2 = new QGroupBox(QStringLiteral("АДРЕС"), this);
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  Label1 = makeLabel(GroupBox2, "Label1", QStringLiteral("АДС"));
  // setLinkUnit relies on this range: QSpinBox clamps the value, so setting 7 gives 5.
  SpinEdit1 = makeSpin(GroupBox2, "SpinEdit1", 1, 5);
  Label2 = makeLabel(GroupBox2, "Label2", QStringLiteral("ПУ"));
  SpinEdit2 = makeSpin(GroupBox2, "SpinEdit2", 0, 99);
  Label3 = makeLabel(GroupBox2, "Label3", QStringLiteral("ИЗВЕЩАТЕЛЬ"));
  Edit1 = new QLineEdit(QStringLiteral("И01-01"), GroupBox2);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMaximumWidth(90);
  // Beside the detector, in a smaller type; empty while the commands can act on it.
  detectorHint_ = new QLabel(GroupBox2);
  detectorHint_->setObjectName(QStringLiteral("DetectorHint"));
  detectorHint_->setWordWrap(true);
  QPalette red = detectorHint_->palette();
  red.setColor(QPalette::WindowText, Qt::darkRed);
  detectorHint_->setPalette(red);
  auto* address = new QHBoxLayout(GroupBox2);
  for (QWidget* w :
       std::initializer_list<QWidget*>{Label1, SpinEdit1, Label2, SpinEdit2, Label3, Edit1}) {
    address->addWidget(w);
  }
  // Stretch 1 gives the hint the spare width, and word wrap keeps long hints inside it.
  address->addWidget(detectorHint_, 1);
  // For every text change Edit1Changed is emitted first, then addressChanged.
  connect(Edit1, &QLineEdit::textChanged, this, [this] {
    emit Edit1Changed();
    emit addressChanged();
  });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, &AddressBox::addressChanged);
  connect(SpinEdit2, &QSpinBox::valueChanged, this, &AddressBox::addressChanged);

  GroupBox3 = new QGroupBox(QStringLiteral("ПРИНТЕР"), this);
  GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
  auto* clearButton = new QToolButton(GroupBox3);
  clearButton->setObjectName(QStringLiteral("PrinterClearButton"));
  // The tool button takes the action's icon, enabled state and trigger from the action.
  clearButton->setDefaultAction(clearBox);
  clearButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
  auto* clearLabel = new QPushButton(QStringLiteral("Очистить буфер"), GroupBox3);
  clearLabel->setObjectName(QStringLiteral("PrinterClearLabel"));
  clearLabel->setFlat(true);
  QFont underlined = clearLabel->font();
  underlined.setUnderline(true);
  clearLabel->setFont(underlined);
  // The flat label copies the action's enabled state now and follows its changes, and a click on
  // it triggers the action, so it works as a second button for the action.
  clearLabel->setEnabled(clearBox->isEnabled());
  connect(clearBox, &QAction::enabledChanged, clearLabel, &QWidget::setEnabled);
  connect(clearLabel, &QPushButton::clicked, clearBox, &QAction::trigger);
  auto* printer = new QHBoxLayout(GroupBox3);
  printer->addWidget(clearButton);
  printer->addWidget(clearLabel);
  printer->addStretch(1);

  // One place for both boxes: the one not shown is hidden.
  place_ = new QStackedLayout(this);
  place_->setContentsMargins(0, 0, 0, 0);
  place_->addWidget(GroupBox2);
  place_->addWidget(GroupBox3);
  // "АДРЕС" shows until showMode picks the printer box.
  place_->setCurrentWidget(GroupBox2);
}

int AddressBox::LinkUnit() const { return SpinEdit1->value(); }

void AddressBox::setLinkUnit(int unit) {
  SpinEdit1->setValue(unit);
  // Emitted even when the value was already there; when the value did change, valueChanged has
  // already emitted addressChanged once.
  emit addressChanged();
}

int AddressBox::ConsoleAddress() const { return SpinEdit2->value(); }

void AddressBox::setConsoleAddress(int address) {
  SpinEdit2->setValue(address);
  emit addressChanged();
}

QString AddressBox::Detector() const { return Edit1->text(); }

void AddressBox::setDetector(const QString& id) {
  Edit1->setText(id);
  emit addressChanged();
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void AddressBox::setDetectorHint(const QString& hint) {
  detectorHint_->setText(hint);
  // The hint also becomes Edit1's tooltip, and an empty hint clears both.
  Edit1->setToolTip(hint);
}

void AddressBox::showMode(CommMode mode) {
  // None leaves both the shown group and the link unit field as they are.
  if (mode == CommMode::None) return;
  place_->setCurrentWidget(mode == CommMode::Printer ? GroupBox3 : GroupBox2);
  // The link unit's label and field show in every mode except local.
  Label1->setVisible(mode != CommMode::Local);
  SpinEdit1->setVisible(mode != CommMode::Local);
}

}  // namespace kalvo::service
