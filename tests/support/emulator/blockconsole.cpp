/*
 * Plays the console's side of the block exchange: the line calls received() for each byte, and
 * what happens depends on the mode. In Receive mode, bytes gather into 64-byte blocks, each is
 * stored in memory and acknowledged. In Send mode, each request byte is answered by serveBlock
 * with the next block of memory. The fault plan can silence, stop, delay, lengthen or split these
 * replies. All state is under mutex_, and received() and sessionStarted() notify changed_ so that
 * waitFor re-checks its predicate.
 */
#include "tests/support/emulator/blockconsole.h"

#include <algorithm>

namespace kalvo::test {

BlockConsole::BlockConsole(Mode mode)
    : mode_(mode), memory_(kMemorySize, static_cast<char>(0xFF)) {}

void BlockConsole::setFaults(const FaultPlan& plan) {
  const std::lock_guard lock(mutex_);
  faults_ = plan;
}

void BlockConsole::setMemory(const QByteArray& memory) {
  const std::lock_guard lock(mutex_);
  // At most kMemorySize bytes are copied from address 0. A 100-byte array overwrites 0–99, and the
  // rest keeps its earlier content.
  memory_.replace(0, std::min<qsizetype>(memory.size(), kMemorySize), memory.left(kMemorySize));
}

QByteArray BlockConsole::memory() const {
  const std::lock_guard lock(mutex_);
  return memory_;
}

std::vector<BlockConsole::Session> BlockConsole::sessions() const {
  const std::lock_guard lock(mutex_);
  return sessions_;
}

BlockConsole::Session BlockConsole::lastSession() const {
  const std::lock_guard lock(mutex_);
  return sessions_.empty() ? Session{} : sessions_.back();
}

bool BlockConsole::waitFor(const std::function<bool(const std::vector<Session>&)>& done,
                           std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(sessions_); });
}

void BlockConsole::sessionStarted() {
  {
    const std::lock_guard lock(mutex_);
    // The record is created lazily by current() on the first byte, so a session that brings no
    // byte leaves no entry.
    sessionOpen_ = false;
    partial_.clear();
    blockIndex_ = 0;
  }
  changed_.notify_all();
}

BlockConsole::Session& BlockConsole::current() {
  // Caller holds mutex_.
  if (!sessionOpen_) {
    sessions_.emplace_back();
    sessionOpen_ = true;
  }
  return sessions_.back();
}

bool BlockConsole::answers(int block) const {
  if (faults_.silent) return false;
  // With stopAtBlock 3, blocks 0, 1 and 2 are answered; -1 means no limit.
  return faults_.stopAtBlock < 0 || block < faults_.stopAtBlock;
}

WireClock::time_point BlockConsole::replyTime(int block, WireClock::time_point due) const {
  return block == faults_.lateBlock ? due + faults_.lateBy : due;
}

void BlockConsole::serveBlock(int block, WireClock::time_point at, LineSender& line) {
  const qsizetype start = static_cast<qsizetype>(block) * kBlockSize;
  QByteArray reply = memory_.mid(start, kBlockSize);
  if (block == faults_.longBlock) {
    // One byte too many: the byte that follows the block in memory (0xFF after the last block).
    reply.append(start + kBlockSize < kMemorySize ? memory_.at(start + kBlockSize)
                                                  : static_cast<char>(0xFF));
  }
  const WireClock::time_point due = replyTime(block, at);
  // Splits only when splitAt falls strictly inside the reply. With the default 32, a 64-byte block
  // goes as 32 bytes at due and 32 at due + splitGap; otherwise it is sent whole.
  if (block == faults_.splitBlock && faults_.splitAt > 0 && faults_.splitAt < reply.size()) {
    line.send(reply.left(faults_.splitAt), due);
    line.send(reply.mid(faults_.splitAt), due + faults_.splitGap);
  } else {
    line.send(reply, due);
  }
}

void BlockConsole::received(std::uint8_t byte, WireClock::time_point at, LineSender& line) {
  {
    const std::lock_guard lock(mutex_);
    Session& session = current();
    session.received.append(static_cast<char>(byte));
    if (mode_ == Mode::Receive) {
      partial_.append(static_cast<char>(byte));
      if (partial_.size() == kBlockSize) {
        // The index advances even for unanswered blocks, so later blocks keep their session
        // numbering.
        const int block = blockIndex_++;
        if (answers(block)) {
          // Blocks beyond kBlockCount are still recorded and acknowledged, but memory has no place
          // for them.
          if (block < kBlockCount) {
            memory_.replace(static_cast<qsizetype>(block) * kBlockSize, kBlockSize, partial_);
          }
          session.blocks.push_back(partial_);
          line.send(QByteArray(1, static_cast<char>(kBlockAck)), replyTime(block, at));
        }
        partial_.clear();
      }
    } else if (byte == kReadRequest) {
      const int block = blockIndex_++;
      if (answers(block) && block < kBlockCount) {
        serveBlock(block, at, line);
        ++session.served;
      }
    }
  }
  // Notified after unlocking, so woken waiters can take the mutex at once.
  changed_.notify_all();
}

}  // namespace kalvo::test
