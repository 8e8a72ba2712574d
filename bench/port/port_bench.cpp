// Round trip of one byte through TCommPort: the program writes it, a peer echoes it back over a
// pseudo-terminal, the program gets OnTriggerAvail and reads it. Reports the median of the round
// trips (median_us); the writer and the reader are woken at once, so this is far below the
// 100 ms pacing of the writer.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/support/benchmain.h"
#include "port/commport.h"
#include "tests/support/serial/ptyport.h"

namespace {

using Clock = std::chrono::steady_clock;

void echo(int fd, const std::atomic<bool>& stop) {
  char buffer[256];
  while (!stop) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0 || (p.revents & POLLIN) == 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0 && write(fd, buffer, static_cast<size_t>(n)) != n) break;
  }
}

void BM_OneByteRoundTrip(benchmark::State& state) {
  kalvo::test::PtyPort pty(9);
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  kalvo::TCommPort port;
  port.setComNumber(9);
  bool arrived = false;
  port.OnTriggerAvail = [&](QObject*, std::uint16_t) { arrived = true; };
  port.setOpen(true);
  if (!port.Open()) {
    state.SkipWithError("the port did not open");
    return;
  }
  std::atomic<bool> stop{false};
  std::thread peer(echo, pty.masterFd(), std::cref(stop));
  QTimer tick;  // a wake-up now and then, so that a lost byte cannot block the loop for good
  tick.start(100);
  std::vector<double> samples;
  // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the benchmark's own loop form
  for (auto _ : state) {
    arrived = false;
    const auto start = Clock::now();
    port.WriteByte(0x55);
    const auto deadline = start + std::chrono::seconds(2);
    while (!arrived && Clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!arrived) {
      state.SkipWithError("no echo within 2 s");
      break;
    }
    port.ReadByte();
    state.SetIterationTime(took.count());
    samples.push_back(took.count() * 1e6);
  }
  stop = true;
  peer.join();
  port.setOpen(false);
  if (!samples.empty()) {
    std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2),
                     samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
  }
}
BENCHMARK(BM_OneByteRoundTrip)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return kalvo::bench::runBenchmarks(argc, argv); }
