#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace kalvo::test {

// A pseudo-terminal pair standing in for a serial line: the program opens the slave as COM n
// (KALVO_COM<n> names it while this object lives), the test speaks through the master as the
// device at the other end. Bytes written here while the program's side is closed wait for its
// next open, which drops them. The pair is raw from the start, so nothing is echoed back.
//
// read() and write() on the main thread process events while they wait, so the port's
// hand-overs (and the program's handlers) keep running; on another thread they only wait.
class PtyPort {
 public:
  explicit PtyPort(int comNumber = 1);
  ~PtyPort();  // puts KALVO_COM<n> back as it was; closes the master
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  bool ok() const { return master_ >= 0; }
  QString devicePath() const { return path_; }  // what the program opens
  int masterFd() const { return master_; }      // the peer's end

  // Some process has the program's side open.
  bool programOpen() const;
  bool waitProgramClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Sends all bytes to the program's side; false when they did not all go within the time-out.
  bool write(const QByteArray& bytes, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until count bytes came from the program or the time-out ended; returns what came.
  QByteArray read(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // What came from the program and waits now, after the line stayed quiet for `quiet`.
  QByteArray readAll(std::chrono::milliseconds quiet = std::chrono::milliseconds(0));

 private:
  int master_ = -1;
  QString path_;
  QByteArray variable_;
  std::optional<QByteArray> previous_;
};

}  // namespace kalvo::test
