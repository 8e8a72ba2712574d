#pragma once

#include <QByteArray>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "tests/support/emulator/emulatedline.h"

// The console's side of the configurator's block exchange: the console's 64 KB memory moves in
// blocks of 64 bytes. The engineer puts the console into one of two modes:
// - Receive ("Запись конфигурации"): every 64 bytes from the program are one block, stored in the
//   memory at the block's place and answered with one byte;
// - Send ("Считывание конфигурации"): every request byte 0xAA is answered with the next block of
//   the memory.
// Blocks are counted from 0 in each session: every open of the port starts over, as the probe's
// block 0 shows.
namespace kalvo::test {

class BlockConsole final : public LineDevice {
 public:
  static constexpr int kMemorySize = 0x10000;
  static constexpr int kBlockSize = 64;
  static constexpr int kBlockCount = kMemorySize / kBlockSize;
  static constexpr std::uint8_t kReadRequest = 0xAA;
  static constexpr std::uint8_t kBlockAck = 0x06;  // the program does not look at its value

  enum class Mode { Receive, Send };

  // Faults, each counted in blocks of a session (block 0 is the probe's).
  struct FaultPlan {
    bool silent = false;   // answers nothing and stores nothing: another device, or a wrong mode
    int stopAtBlock = -1;  // answers the blocks before it; from it on, nothing
    int lateBlock = -1;    // this block's reply comes lateBy after it is due
    std::chrono::milliseconds lateBy{0};
    int longBlock = -1;   // Send: this block goes out as 65 bytes (the next memory byte added)
    int splitBlock = -1;  // Send: this block goes out in two writes, splitGap apart
    int splitAt = 32;
    std::chrono::milliseconds splitGap{20};
  };

  // What one session brought. Sessions without a byte from the program are not kept.
  struct Session {
    QByteArray received;             // every byte, as it came
    std::vector<QByteArray> blocks;  // Receive: the blocks stored, in order
    int served = 0;                  // Send: blocks sent
  };

  explicit BlockConsole(Mode mode = Mode::Receive);

  // Safe from any thread; they apply to the bytes that come next.
  void setFaults(const FaultPlan& plan);
  // The memory served in the Send mode; shorter data fills from address 0, the rest stays.
  void setMemory(const QByteArray& memory);
  QByteArray memory() const;

  std::vector<Session> sessions() const;
  // The latest session that brought bytes (empty when none did).
  Session lastSession() const;

  // Waits until `done` holds for the sessions (checked at each change), at most `timeout`.
  bool waitFor(const std::function<bool(const std::vector<Session>&)>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  // LineDevice, on the line's thread.
  void sessionStarted() override;
  void received(std::uint8_t byte, WireClock::time_point at, LineSender& line) override;

 private:
  Session& current();
  bool answers(int block) const;
  WireClock::time_point replyTime(int block, WireClock::time_point due) const;
  void serveBlock(int block, WireClock::time_point at, LineSender& line);

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  const Mode mode_;
  FaultPlan faults_;
  QByteArray memory_;
  std::vector<Session> sessions_;
  bool sessionOpen_ = false;  // the current session has a record in sessions_
  QByteArray partial_;        // Receive: bytes of a block still coming
  int blockIndex_ = 0;        // the session's next block
};

}  // namespace kalvo::test
