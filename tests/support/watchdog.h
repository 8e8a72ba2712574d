#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kalvo::test {

// Ends the test program with a message when the scope it guards has not ended within the limit:
// a call that hangs fails its test at once instead of holding ctest until its time-out. A hung
// thread cannot be unwound, so the program ends rather than the one test.
class Watchdog {
 public:
  explicit Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(5));
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace kalvo::test
