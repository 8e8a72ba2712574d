// Decoding the largest image (the console and eight panels of 8 lines, every detector with a
// text) into its configuration file, nine detector tables and two archive files, as a read from
// the console does after its last block. Target: under 0.5 s.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "common/inifile.h"
#include "configurator/image/decoder/archiveexport.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"
#include "tests/configurator/image/decoder/imagebuilder.h"

namespace {

void BM_DecodeFullImage(benchmark::State& state) {
  const kalvo::ConfigImage image = kalvo::test::fullImage();
  QTemporaryDir folder;
  const QString base = folder.filePath(QStringLiteral("obj"));
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts iterations
  for (auto _ : state) {
    const kalvo::ImageCheck check = kalvo::ValidateImage(image);
    if (!check.canDecode()) {
      state.SkipWithError("the full image was refused");
      break;
    }
    kalvo::IniFile config(base + QStringLiteral(".cnf"));
    kalvo::ImageDecoder(image, *check.layout, config).DecodeAll();
    kalvo::ExportFailureArchive(image, base);
    kalvo::ExportFireArchive(image, base);
  }
}
BENCHMARK(BM_DecodeFullImage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
