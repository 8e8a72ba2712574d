// Any bytes as an INI file: reading never fails, and writes keep the profile rules.
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/errors.h"
#include "common/inifile.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = QDir::current().filePath(QStringLiteral("fuzz.ini"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  kalvo::IniFile ini(path);
  const QStringList sections = ini.ReadSections();
  for (const QString& section : sections) {
    check(ini.SectionExists(section));
    const QStringList keys = ini.ReadSection(section);
    check(!keys.isEmpty());
    for (const QString& key : keys) {
      check(ini.ReadString(section, key, QString()).size() <= kalvo::IniFile::kMaxValueLength);
      ini.ReadInteger(section, key, 0);
    }
  }
  try {
    ini.WriteString(QStringLiteral("ЗОНА"), QStringLiteral("1"), QStringLiteral(" ЗАЛ "));
    check(ini.ReadString(QStringLiteral("зона"), QStringLiteral("1"), {}) == QStringLiteral("ЗАЛ"));
    if (!sections.isEmpty()) {
      const QString first = sections.front();
      ini.WriteInteger(first, QStringLiteral("НОВЫЙ"), 5);
      check(ini.ReadInteger(first, QStringLiteral("новый"), 0) == 5);
      ini.EraseSection(first);
      check(!ini.SectionExists(first));
    }
  } catch (const kalvo::Error&) {
    // A name from the input may be one that cannot be written back; that is refused cleanly.
  }
  return 0;
}
