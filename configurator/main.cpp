#include <QApplication>
#include <memory>

#include "common/guard.h"
#include "common/services.h"
#include "common/standardicons.h"
#include "configurator/ui/mainwindow.h"
#include "port/commport.h"
#include "port/commportlink.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KalvoConfigP"));
  kalvo::installRussianLocale();
  kalvo::shareStandardIcons();
  // An error in a handler that the serial port calls is shown as any handler's is.
  kalvo::setHandlerExceptionHandler(
      [](const std::exception_ptr& e) { kalvo::reportHandlerException(nullptr, e); });
  // CommPort1 with the component's own stored values, which are the configurator's.
  kalvo::TForm1 Form1(std::make_unique<kalvo::CommPortLink>());
  Form1.show();
  Form1.CreateElementDialog();
  return QApplication::exec();
}
