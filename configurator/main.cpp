#include <QApplication>

#include "common/services.h"
#include "configurator/ui/mainwindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KalvoConfigP"));
  kalvo::installRussianTranslations();
  kalvo::TForm1 Form1;
  Form1.show();
  Form1.CreateElementDialog();
  return QApplication::exec();
}
