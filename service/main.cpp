#include <QApplication>
#include <memory>

#include "common/guard.h"
#include "common/services.h"
#include "common/standardicons.h"
#include "port/commport.h"
#include "service/ui/about.h"
#include "service/ui/mainwindow.h"
#include "service/ui/serviceport.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KalvoServiceP"));
  QApplication::setApplicationVersion(QString::fromLatin1(kalvo::service::kProgramVersion));
  kalvo::installRussianLocale();
  kalvo::shareStandardIcons();
  // An error in a handler that the serial port calls is shown as any handler's is.
  kalvo::setHandlerExceptionHandler(
      [](const std::exception_ptr& e) { kalvo::reportHandlerException(nullptr, e); });
  kalvo::service::TForm1 form(kalvo::service::makeServiceCommPort());
  form.show();
  return QApplication::exec();
}
