#pragma once

#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace kalvo {

// Shows an error that ended an action: the program's name as the caption, the error icon, OK.
void reportHandlerError(QWidget* parent, const QString& message);
// The same for an exception caught elsewhere (the serial port's calls into the program).
void reportHandlerException(QWidget* parent, const std::exception_ptr& error) noexcept;

// Runs one event handler. An exception ends the action where it was raised and its message is
// shown, as a desktop program's default error handler does; nothing crosses the event loop.
template <class F>
void guarded(QWidget* parent, F&& handler) noexcept {
  try {
    std::forward<F>(handler)();
  } catch (...) {
    reportHandlerException(parent, std::current_exception());
  }
}

// Wraps a handler for QObject::connect: guard(this, [this] { NewConfigExecute(); }).
template <class F>
auto guard(QWidget* parent, F handler) {
  return [ parent, handler = std::move(handler) ](
             auto&&... args) -> void requires std::invocable<const F&, decltype(args)...> {
    guarded(parent, [&] { std::invoke(handler, std::forward<decltype(args)>(args)...); });
  };
}

}  // namespace kalvo
