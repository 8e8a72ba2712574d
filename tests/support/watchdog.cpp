/*
 * A thread waits on the condition variable for up to the limit. The destructor sets finished_ and
 * wakes it. If the limit passes first, the thread prints the message and ends the process with
 * _Exit, which runs no destructors or exit handlers.
 */
#include "tests/support/watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace kalvo::test {

Watchdog::Watchdog(std::string what, std::chrono::seconds limit)
    : thread_([this, what = std::move(what), limit] {
        std::unique_lock lock(mutex_);
        if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
        std::fflush(stdout);  // what the test reported so far
        std::fprintf(stderr, "Hung for %lld s: %s\n", static_cast<long long>(limit.count()),
                     what.c_str());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
      }) {}

Watchdog::~Watchdog() {
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  done_.notify_one();
  thread_.join();
}

}  // namespace kalvo::test
