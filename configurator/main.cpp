#include <QApplication>

#include "common/services.h"
#include "configurator/ui/elementdialog.h"
#include "configurator/ui/mainwindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KalvoConfigP"));
  kalvo::installRussianTranslations();
  kalvo::TForm1 Form1;
  Form1.show();
  // The element dialog lives as long as the main window and stays hidden until a screen shows it.
  Form1.Form3 = new kalvo::TForm3(Form1);
  return QApplication::exec();
}
