// Encoding the largest configuration (LargestConfig: the console and eight panels of 8 lines,
// every detector, zone, relay, module, direction, smoke output and scenario step in use).
// - BM_BuildFromFiles: the whole build as the write runs it from disk (reading the configuration
//   file and nine detector tables), without the ".bin". Target: at most 15 ms;
// - BM_EncodeBank: the bank alone, from tables already in memory;
// - BM_EncodeScenarios: 64 scenarios of 15 steps into the menu-text bank.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdint>
#include <vector>

#include "bench/support/benchmain.h"
#include "common/inifile.h"
#include "configurator/image/configimage.h"
#include "configurator/image/encoder/encodersource.h"
#include "configurator/image/encoder/imageencoder.h"
#include "tests/support/largestconfig.h"

namespace {

using kalvo::IniFile;
using kalvo::test::LargestConfig;

constexpr int kDevices = LargestConfig::kDevices;
constexpr int kLines = LargestConfig::kLines;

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
