// Decoding the largest image (the console and eight panels of 8 lines, every detector with a
// text), as a read from the console does after its last block:
// - BM_DecodeIntoDocuments: the check and the decoders into the documents of the configuration
//   file and its nine detector tables, kept in memory. Target: at most 25 ms.
// - BM_DecodeToFiles: the same written to the files on disk, each synced before the decoder
//   goes on, and the two archive files. Target: at most 0.1 s.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "bench/support/benchmain.h"
#include "common/inifile.h"
#include "common/inistore.h"
#include "configurator/image/decoder/archiveexport.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"
#include "tests/configurator/image/decoder/imagebuilder.h"

namespace {

// Decodes into files of store; false (and the benchmark stopped) when the image is refused.
bool decode(benchmark::State& state, const kalvo::ConfigImage& image, const QString& base,
            kalvo::IniStore& store) {
  const kalvo::ImageCheck check = kalvo::ValidateImage(image);
  if (!check.canDecode()) {
    state.SkipWithError("the full image was refused");
    return false;
  }
  kalvo::IniFile config(base + QStringLiteral(".cnf"), store);
  kalvo::ImageDecoder(image, *check.layout, config).DecodeAll();
  return true;
}

void BM_DecodeIntoDocuments(benchmark::State& state) {
  const kalvo::ConfigImage image = kalvo::test::fullImage();
  QTemporaryDir folder;
  const QString base = folder.filePath(QStringLiteral("obj"));
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts iterations
  for (auto _ : state) {
    kalvo::IniMemoryStore memory;
    if (!decode(state, image, base, memory)) break;
  }
}
BENCHMARK(BM_DecodeIntoDocuments)->Unit(benchmark::kMillisecond);

void BM_DecodeToFiles(benchmark::State& state) {
  const kalvo::ConfigImage image = kalvo::test::fullImage();
  QTemporaryDir folder;
  const QString base = folder.filePath(QStringLiteral("obj"));
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the loop variable only counts iterations
  for (auto _ : state) {
    if (!decode(state, image, base, kalvo::IniStore::disk())) break;
    kalvo::ExportFailureArchive(image, base);
    kalvo::ExportFireArchive(image, base);
  }
}
BENCHMARK(BM_DecodeToFiles)->Unit(benchmark::kMillisecond);

}  // namespace

// Two seconds a benchmark, unless the command line names its own time.
int main(int argc, char** argv) { return kalvo::bench::runBenchmarks(argc, argv, 2.0); }
