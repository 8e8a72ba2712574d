#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace kalvo {

// Calls from the port's workers into the program: a worker hands a call to the main thread and
// waits until it has run there. One channel serves one open of the port. Closing the channel
// refuses further calls, drops those not yet started and releases every waiting worker at once, so
// a close never waits for the main thread: also not when it runs inside one of these calls, or
// inside a nested event loop of one.
class HandOverChannel {
 public:
  // post() asks the main thread to call serveOne() once, later (it is called by the workers).
  // onException() gets what a call threw; the worker that made the call goes on.
  HandOverChannel(std::function<void()> post,
                  std::function<void(const std::exception_ptr&)> onException);

  // Worker side. True when the call ran; false when the channel was closed first (the call then
  // did not run, or is still running on the main thread).
  bool call(std::function<void()> fn);
  // Main thread: runs the oldest waiting call, if any.
  void serveOne();
  // Main thread.
  void close();

 private:
  struct Request {
    std::function<void()> fn;
    bool done = false;
  };

  const std::function<void()> post_;
  const std::function<void(const std::exception_ptr&)> onException_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<Request>> queue_;
  bool closed_ = false;
};

}  // namespace kalvo
