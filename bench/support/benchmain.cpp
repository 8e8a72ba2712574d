/*
 * Runs the program's Google benchmarks inside a Qt application object, adding the caller's minimum
 * time to the command line when it names none. ErrorCounter wraps the library's default display,
 * passing each call through while counting runs that ended in error. The exit status is 2 for
 * unrecognized arguments, 1 when any run errored or none ran, and 0 otherwise.
 */
#include "bench/support/benchmain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kalvo::bench {
namespace {

// The library's own display, counting the benchmarks that ended in an error.
class ErrorCounter final : public benchmark::BenchmarkReporter {
 public:
  ErrorCounter() : display_(benchmark::CreateDefaultDisplayReporter()) {}
  bool ReportContext(const Context& context) override { return display_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) ++errors;
    }
    display_->ReportRuns(runs);
  }
  void Finalize() override { display_->Finalize(); }
  int errors = 0;

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> display_;
};

}  // namespace

int runBenchmarks(int argc, char** argv, std::optional<double> minTime) {
  QCoreApplication app(argc, argv);
  std::vector<char*> args(argv, argv + argc);
  bool named = false;
  for (const char* arg : args) {
    named = named || std::string_view(arg).starts_with("--benchmark_min_time");
  }
  std::string own;
  if (minTime && !named) {
    // With minTime 2.0, std::to_string gives "--benchmark_min_time=2.000000". own must outlive
    // args, which holds its buffer.
    own = "--benchmark_min_time=" + std::to_string(*minTime);
    args.push_back(own.data());
  }
  int count = static_cast<int>(args.size());
  // The list ends in a null pointer, as argv does; count leaves it out.
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  // Initialize takes out the library's flags and lowers count, so whatever remains apart from the
  // program name is unrecognized.
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  ErrorCounter reporter;
  const std::size_t ran = benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (ran == 0) {
    std::fprintf(stderr, "no benchmark ran\n");
    return 1;
  }
  return reporter.errors > 0 ? 1 : 0;
}

}  // namespace kalvo::bench
