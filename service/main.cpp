#include <QApplication>
#include <memory>

#include "common/services.h"
#include "service/ui/about.h"
#include "service/ui/mainwindow.h"
#include "service/ui/serviceport.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KalvoServiceP"));
  QApplication::setApplicationVersion(QString::fromLatin1(kalvo::service::kProgramVersion));
  kalvo::installRussianTranslations();
  kalvo::service::TForm1 form(kalvo::service::makeServiceCommPort());
  form.show();
  return QApplication::exec();
}
