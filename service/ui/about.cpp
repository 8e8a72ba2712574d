/*
 * Builds the fixed-size "О программе" box: the program name and "Версия: " with kProgramVersion,
 * stacked vertically, under a title bar that has a close button and system menu.
 */
#include "service/ui/about.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kalvo::service {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("О программе"));
  // With CustomizeWindowHint only the hints listed show, so the title bar offers no minimize or
  // maximize button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  auto* name = new QLabel(QStringLiteral("Программа KalvoServiceP"), this);
  name->setObjectName(QStringLiteral("ProductName"));
  auto* version =
      new QLabel(QStringLiteral("Версия: ") + QString::fromLatin1(kProgramVersion), this);
  version->setObjectName(QStringLiteral("Version"));
  layout->addWidget(name);
  layout->addWidget(version);
  setFixedSize(260, 100);
}

}  // namespace kalvo::service
