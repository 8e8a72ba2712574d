// Encoding the largest configuration: the console and eight panels of 8 lines, every detector with
// a 20-character text (as many distinct texts as the text area holds, the rest repeated within
// their device), every zone named, every relay, module, direction, smoke output and scenario step
// in use.
// - BM_BuildFromFiles: the whole build as the write runs it from disk (reading the configuration
//   file and nine detector tables), without the ".bin". Target: at most 15 ms;
// - BM_EncodeBank: the bank alone, from tables already in memory;
// - BM_EncodeScenarios: 64 scenarios of 15 steps into the menu-text bank.
#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "bench/support/benchmain.h"
#include "common/inifile.h"
#include "configurator/image/configimage.h"
#include "configurator/image/encoder/encodersource.h"
#include "configurator/image/encoder/imageencoder.h"

namespace {

using kalvo::IniFile;

constexpr int kDevices = 9;
constexpr int kLines = 8;
// 422 distinct texts of 20 characters fit beside the nine device names; 46 per device.
constexpr int kDistinctTextsPerDevice = 46;

QString detectorText(int device, int n) {
  return QStringLiteral("ПОМЕЩЕНИЕ %1-%2")
      .arg(device)
      .arg(n % kDistinctTextsPerDevice, 3, 10, QChar('0'))
      .leftJustified(20, QChar('.'));
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }

// The largest configuration in a temporary folder, written once.
class LargestConfig {
 public:
  LargestConfig() {
    IniFile config(path());
    {
      IniFile::Batch batch(config);
      config.WriteString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ПУ-П"), QStringLiteral("-8"));
      for (int p = 1; p < kDevices; ++p) {
        config.WriteString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП%1").arg(p),
                           QStringLiteral("-8"));
      }
      for (int z = 1; z <= 256; ++z) {
        config.WriteString(QStringLiteral("ЗОНА"), QString::number(z),
                           QStringLiteral("ЗОНА %1").arg(z));
      }
      const auto relay = [&](const QString& section, int n) {
        config.WriteString(section, QStringLiteral("РЕЖИМ"), QStringLiteral("1 В ЗОНЕ"));
        config.WriteString(section, QStringLiteral("ЗОНА"), QStringLiteral("ЗОНА %1").arg(n));
        config.WriteInteger(section, QStringLiteral("ЗАДЕРЖКА"), n % 256);
        config.WriteInteger(section, QStringLiteral("КОНТРОЛЬ"), 1);
      };
      for (int d = 0; d < kDevices; ++d) {
        for (int l = 1; l <= kLines; ++l)
          relay(QStringLiteral("РЕЛЕ %1%2").arg(d).arg(l), d * 8 + l);
      }
      for (int u = 1; u <= 6; ++u) {
        for (int r = 1; r <= 8; ++r) relay(QStringLiteral("БРВУ %1%2").arg(u).arg(r), u * 8 + r);
      }
      for (int k = 1; k <= 64; ++k) {
        const QString id = QStringLiteral("A%1%2-%3")
                               .arg((k - 1) % 9)
                               .arg((k - 1) / 9 + 1)
                               .arg(twoDigits(k % 60 + 1));
        config.WriteString(QStringLiteral("БКА"), QStringLiteral("АДРЕС %1").arg(k), id);
        relay(id, k);
      }
      for (int k = 1; k <= 8; ++k) {
        const QString s = QStringLiteral("НАПРАВЛЕНИЕ %1").arg(k);
        config.WriteString(s, QStringLiteral("ЗОНА"), QStringLiteral("ЗОНА %1").arg(k));
        config.WriteString(s, QStringLiteral("ЗАПУСК"),
                           QStringLiteral("СЦЕН %1").arg(twoDigits(k)));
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
    for (int d = 0; d < kDevices; ++d) {
      IniFile table(dir_.filePath(QStringLiteral("largest.tb%1").arg(d)));
      IniFile::Batch batch(table);
      for (int l = 1; l <= kLines; ++l) {
        for (int n = 1; n <= 60; ++n) {
          const QString id = QStringLiteral("И%1%2-%3").arg(d).arg(l).arg(twoDigits(n));
          table.WriteString(id, QStringLiteral("ТИП"), QStringLiteral("ТЕПЛОВОЙ"));
          table.WriteString(id, QStringLiteral("ЗОНА"), QStringLiteral("ЗОНА %1").arg(l * n));
          table.WriteString(id, QStringLiteral("ТЕКСТ"), detectorText(d, (l - 1) * 60 + n));
          table.WriteString(id, QStringLiteral("СОСТОЯНИЕ"), QStringLiteral("ВКЛ"));
        }
      }
      batch.commit();
    }
  }

  QString path() const { return dir_.filePath(QStringLiteral("largest.cnf")); }

 private:
  QTemporaryDir dir_;
};

const LargestConfig& largest() {
  static const LargestConfig config;
  return config;
}

// The tables read once, handed to the encoder as the window would.
class LoadedSource : public kalvo::EncoderSource {
 public:
  explicit LoadedSource(const QString& path) {
    kalvo::FileEncoderSource files(path);
    counts_ = files.lineCountTexts();
    zones_ = files.zoneNames();
    for (int d = 0; d < kDevices; ++d) tables_.push_back(files.detectorRows(d, kLines));
  }
  kalvo::LineCountTexts lineCountTexts() override { return counts_; }
  QStringList zoneNames() override { return zones_; }
  std::vector<kalvo::DetectorCells> detectorRows(int device, int) override {
    return tables_[static_cast<std::size_t>(device)];
  }

 private:
  kalvo::LineCountTexts counts_;
  QStringList zones_;
  std::vector<std::vector<kalvo::DetectorCells>> tables_;
};

void BM_BuildFromFiles(benchmark::State& state) {
  const QString path = largest().path();
  kalvo::EncodeSummary summary;
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark's own loop form
  for (auto _ : state) {
    kalvo::ConfigImage image = kalvo::encodeConfigFile(path, &summary);
    benchmark::DoNotOptimize(image.bytes().data());
  }
  state.counters["texts"] = summary.storedTexts;
  state.counters["free_bytes"] = static_cast<double>(summary.textAreaEnd - summary.textAreaNext);
}
BENCHMARK(BM_BuildFromFiles)->Unit(benchmark::kMillisecond);

void BM_EncodeBank(benchmark::State& state) {
  LoadedSource source(largest().path());
  const IniFile config(largest().path());
  kalvo::ConfigImage image;
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark's own loop form
  for (auto _ : state) {
    kalvo::EncodeConfigBank(image, config, source);
    benchmark::DoNotOptimize(image.bytes().data());
  }
}
BENCHMARK(BM_EncodeBank)->Unit(benchmark::kMillisecond);

void BM_EncodeScenarios(benchmark::State& state) {
  const IniFile config(largest().path());
  std::vector<std::uint8_t> bank(0x8000, 0xFF);
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark's own loop form
  for (auto _ : state) {
    kalvo::EncodeScenarios(bank, config, 8);
    benchmark::DoNotOptimize(bank.data());
  }
}
BENCHMARK(BM_EncodeScenarios)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kalvo::bench::runBenchmarks(argc, argv); }
