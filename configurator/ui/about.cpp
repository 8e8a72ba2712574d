/*
 * Builds the About dialog: a column with the program's name, the version read from
 * configuratorVersion and one OK button that accepts the dialog.
 */
#include "configurator/ui/about.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "complex/configfiles.h"

namespace kalvo {

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("О программе"));
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(QStringLiteral("Программа KalvoConfigP"), this);
  name->setObjectName(QStringLiteral("ProductName"));
  // The version without the leading "V" of the caption: "2.06".
  auto* version = new QLabel(QStringLiteral("Версия: ") + configuratorVersion().mid(1), this);
  version->setObjectName(QStringLiteral("Version"));
  layout->addWidget(name);
  layout->addWidget(version);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kalvo
