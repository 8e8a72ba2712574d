#include "port/handover.h"

namespace kalvo {

HandOverChannel::HandOverChannel(std::function<void()> post,
                                 std::function<void(const std::exception_ptr&)> onException)
    : post_(std::move(post)), onException_(std::move(onException)) {}

bool HandOverChannel::call(std::function<void()> fn) {
  auto request = std::make_shared<Request>();
  request->fn = std::move(fn);
  std::unique_lock lock(mutex_);
  if (closed_) return false;
  queue_.push_back(request);
  // Posted while the lock is held: close() on the main thread cannot complete in between, and
  // the component, to which the call is posted, outlives its open channel.
  post_();
  cv_.wait(lock, [&] { return request->done || closed_; });
  return request->done;
}

void HandOverChannel::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
  }
  cv_.notify_all();
}

void HandOverChannel::serveOne() {
  std::shared_ptr<Request> request;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return;
    request = queue_.front();
    queue_.pop_front();
  }
  // The program's handler may close the port, open it again, run a nested event loop or destroy
  // the component: the caller keeps this channel alive, and nothing else is touched after it. An
  // exception goes to the program, and the worker goes on.
  try {
    request->fn();
  } catch (...) {
    try {
      if (onException_) onException_(std::current_exception());
    } catch (...) {
      // Nothing more can be done for an error while reporting an error.
    }
  }
  {
    std::lock_guard lock(mutex_);
    request->done = true;
  }
  cv_.notify_all();
}

}  // namespace kalvo
