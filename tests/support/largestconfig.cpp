/*
 * Writes the largest configuration into the temporary folder: first the main file in one batch,
 * then one detector table per device, each in its own batch. Every value is derived from loop
 * counters, so each run writes the same content. The relay lambda gives relay sections of device
 * lines, modules and addressed units the same four keys. Sections that point at others (directions
 * naming a relay, a module or a scenario) use names that the loops above also write.
 */
#include "tests/support/largestconfig.h"

#include "common/inifile.h"

namespace kalvo::test {

namespace {

// 422 distinct texts of 20 characters fit beside the nine device names; 46 per device.
constexpr int kDistinctTextsPerDevice = 46;

// The number is reduced modulo 46 and padded to three digits, so texts repeat after 46 within a
// device: device 3, n 50 gives "ШКАФ УПРАВЛЕНИЯ 3004" (50 % 46 = 4), 20 characters because the
// device is one digit.
QString detectorText(int device, int n) {
  return QStringLiteral("ШКАФ УПРАВЛЕНИЯ %1%2")
      .arg(device)
      .arg(n % kDistinctTextsPerDevice, 3, 10, QChar('0'));
}

// Width 2 is a minimum: 7 gives "07", but 100 stays "100".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }

}  // namespace

// The prefix is 13 characters and the padded number 3, so zones up to 999 give 16 characters; zone
// 1000 would give 17.
QString LargestConfig::zoneName(int zone) {
  return QStringLiteral("МАШИННЫЙ ЗАЛ %1").arg(zone, 3, 10, QChar('0'));
}

LargestConfig::LargestConfig() {
  IniFile config(path());
  {
    IniFile::Batch batch(config);
    // The console has its own key; the loop from 1 adds the panels ППКП1 to ППКП8, kDevices
    // entries in all.
    config.WriteString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ПУ-П"), QStringLiteral("-8"));
    for (int p = 1; p < kDevices; ++p) {
      config.WriteString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП%1").arg(p),
                         QStringLiteral("-8"));
    }
    for (int z = 1; z <= 256; ++z) {
      config.WriteString(QStringLiteral("ЗОНА"), QString::number(z), zoneName(z));
    }
    // Delay is n modulo 256; with n at most 72 in the calls below, it equals n.
    const auto relay = [&](const QString& section, int n) {
      config.WriteString(section, QStringLiteral("РЕЖИМ"), QStringLiteral("1 В ЗОНЕ"));
      config.WriteString(section, QStringLiteral("ЗОНА"), zoneName(n));
      config.WriteInteger(section, QStringLiteral("ЗАДЕРЖКА"), n % 256);
      config.WriteInteger(section, QStringLiteral("КОНТРОЛЬ"), 1);
    };
    for (int d = 0; d < kDevices; ++d) {
      for (int l = 1; l <= kLines; ++l) relay(QStringLiteral("РЕЛЕ %1%2").arg(d).arg(l), d * 8 + l);
    }
    for (int u = 1; u <= 6; ++u) {
      for (int r = 1; r <= 8; ++r) relay(QStringLiteral("БРВУ %1%2").arg(u).arg(r), u * 8 + r);
    }
    for (int k = 1; k <= 64; ++k) {
      // Every id is also a relay section name (see the relay call below): k 1 gives "A01-02", and
      // k 64 gives "A08-05" (63 % 9 = 0, 63 / 9 + 1 = 8, 64 % 60 + 1 = 5).
      const QString id = QStringLiteral("A%1%2-%3")
                             .arg((k - 1) % 9)
                             .arg((k - 1) / 9 + 1)
                             .arg(twoDigits(k % 60 + 1));
      config.WriteString(QStringLiteral("БКА"), QStringLiteral("АДРЕС %1").arg(k), id);
      relay(id, k);
    }
    for (int k = 1; k <= 8; ++k) {
      const QString s = QStringLiteral("НАПРАВЛЕНИЕ %1").arg(k);
      config.WriteString(s, QStringLiteral("ЗОНА"), zoneName(k));
      config.WriteString(s, QStringLiteral("ЗАПУСК"), QStringLiteral("СЦЕН %1").arg(twoDigits(k)));
      config.WriteString(s, QStringLiteral("РЕЗЕРВ"), QStringLiteral("РЕЛЕ %1%2").arg(k).arg(k));
      config.WriteString(s, QStringLiteral("ТЕХНОЛ"), QStringLiteral("БРВУ 2%1").arg(k));
      for (int b = 1; b <= 3; ++b) {
        config.WriteString(s, QStringLiteral("БДУ %1").arg(twoDigits(b)),
                           QStringLiteral("%1%2/%3").arg(k).arg(b).arg(twoDigits(b)));
      }
    }
    for (int s = 1; s <= 2; ++s) {
      const QString section = QStringLiteral("СЕКЦИЯ %1").arg(s);
      config.WriteString(section, QStringLiteral("ВЕНТ. ВЫТЯЖНОЙ 1"), QStringLiteral("ПУ-П /01"));
      for (int v = 1; v <= 56; ++v) {
        config.WriteString(
            section, QStringLiteral("Э.М. КЛАПАН %1_РЕЛЕ").arg(twoDigits(v)),
            QStringLiteral("БКА%1%2/%3").arg(v % 9).arg(v % 8 + 1).arg(twoDigits(v)));
      }
    }
    for (int n = 1; n <= 64; ++n) {
      const QString s = QStringLiteral("СЦЕНАРИЙ %1").arg(twoDigits(n));
      // The mode cycles through 1 to 7.
      config.WriteInteger(s, QStringLiteral("РЕЖИМ"), n % 7 + 1);
      config.WriteInteger(s, QStringLiteral("ГРУППА/ЗОНА"), n);
      for (int i = 1; i <= 15; ++i) {
        config.WriteString(s, QStringLiteral("ШАГ %1").arg(twoDigits(i)),
                           QStringLiteral("ППКП%1/%2/ВЫКЛ/%3")
                               .arg(i % 8 + 1)
                               .arg(twoDigits(i % 8 + 1))
                               .arg(i * 10, 3, 10, QChar('0')));
      }
    }
    batch.commit();
  }
  // Each table is written through its own IniFile and batch, into "largest.tb<d>".
  for (int d = 0; d < kDevices; ++d) {
    IniFile table(dir_.filePath(QStringLiteral("largest.tb%1").arg(d)));
    IniFile::Batch batch(table);
    for (int l = 1; l <= kLines; ++l) {
      for (int n = 1; n <= 60; ++n) {
        const QString id = QStringLiteral("И%1%2-%3").arg(d).arg(l).arg(twoDigits(n));
        table.WriteString(id, QStringLiteral("ТИП"), QStringLiteral("ТЕПЛОВОЙ"));
        table.WriteString(id, QStringLiteral("ЗОНА"), zoneName(l * n));
        table.WriteString(id, QStringLiteral("ТЕКСТ"), detectorText(d, (l - 1) * 60 + n));
        table.WriteString(id, QStringLiteral("СОСТОЯНИЕ"), QStringLiteral("ВКЛ"));
      }
    }
    batch.commit();
  }
}

}  // namespace kalvo::test
