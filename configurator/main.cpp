#include <QApplication>

#include "common/guard.h"
#include "common/services.h"
#include "configurator/ui/mainwindow.h"
#include "port/commport.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KalvoConfigP"));
  kalvo::installRussianLocale();
  // An error in a handler that the serial port calls is shown as any handler's is.
  kalvo::setHandlerExceptionHandler(
      [](const std::exception_ptr& e) { kalvo::reportHandlerException(nullptr, e); });
  kalvo::TForm1 Form1;
  Form1.show();
  Form1.CreateElementDialog();
  return QApplication::exec();
}
