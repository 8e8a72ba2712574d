#pragma once

#include <optional>

namespace kalvo::bench {

// Runs the Google benchmarks of the program as its command line asks, with a Qt application
// object (the port's events need its loop). minTime is the program's own minimum time a
// benchmark, unless the command line names one (a short run). The exit status fails when a
// benchmark could not run (SkipWithError), which the library reports only as text, or when none
// ran.
int runBenchmarks(int argc, char** argv, std::optional<double> minTime = std::nullopt);

}  // namespace kalvo::bench
