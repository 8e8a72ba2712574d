// Writes keys into an INI file one at a time (see inifile_kill_test.cpp).
//   ini_writer <path> <limit>           [DATA] K<i> and [STATE] COUNT, until killed; each run goes
//                                       on from the count it finds (the file is not removed)
//   ini_writer <path> <limit> <prefix>  [DATA] <prefix><i> = i for i = 1 to limit, then ends: two
//                                       of them at once write one file side by side
#include <QCoreApplication>
#include <QStringList>

#include "common/inifile.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) return 2;
  kalvo::IniFile ini(args[1]);
  const int limit = args[2].toInt();
  if (args.size() > 3) {
    for (int i = 1; i <= limit; ++i) {
      ini.WriteInteger(QStringLiteral("DATA"), args[3] + QString::number(i), i);
    }
    return 0;
  }
  int count = ini.ReadInteger(QStringLiteral("STATE"), QStringLiteral("COUNT"), 0);
  for (int i = count + 1; i <= limit; ++i) {
    ini.WriteInteger(QStringLiteral("DATA"), QStringLiteral("K%1").arg(i), i);
    ini.WriteInteger(QStringLiteral("STATE"), QStringLiteral("COUNT"), i);
  }
  return 0;
}
