// Writes keys into an INI file one at a time until it is killed (see inifile_kill_test.cpp).
// The file is not removed between runs: each run goes on from the count it finds.
#include <QCoreApplication>
#include <QStringList>

#include "common/inifile.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 3) return 2;
  kalvo::IniFile ini(args[1]);
  const int limit = args[2].toInt();
  int count = ini.ReadInteger(QStringLiteral("STATE"), QStringLiteral("COUNT"), 0);
  for (int i = count + 1; i <= limit; ++i) {
    ini.WriteInteger(QStringLiteral("DATA"), QStringLiteral("K%1").arg(i), i);
    ini.WriteInteger(QStringLiteral("STATE"), QStringLiteral("COUNT"), i);
  }
  return 0;
}
