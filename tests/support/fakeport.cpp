/*
 * Implements ConsolePort over an injected scheduler and clock. Writes queue in tx_, and one
 * scheduled writer pass drains them, reports each byte through onSent and gathers 7-byte bus
 * frames for onFrame. Bytes from receive() are scheduled into rx_ and raise the trigger, which
 * repeats every 500 ms while bytes stay unread. A generation counter raised on each close makes
 * every action scheduled in an earlier session do nothing, so a reopen never sees old writes,
 * arrivals or repeats.
 */
#include "tests/support/fakeport.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace kalvo::test {

namespace {
constexpr int kInSize = 2048;
constexpr milliseconds kTriggerRepeat{500};
constexpr std::size_t kFrameBytes = 7;

PortOpenError missingPort(int comNumber) {
  return {PortOpenError::Missing, QStringLiteral("fake:COM%1").arg(comNumber), ENOENT};
}
}  // namespace

FakePort::FakePort(Schedule schedule, Now now)
    : schedule_(std::move(schedule)), now_(std::move(now)) {}

PortOpenError FakePort::Probe(int comNumber) const {
  if (exists && !exists(comNumber)) return missingPort(comNumber);
  return refusal ? refusal(comNumber) : PortOpenError{};
}

// An unchanged state returns early, so opens and closes count only real transitions. Closing
// clears both buffers and the partial frame and raises generation_.
void FakePort::setOpen(bool open) {
  if (open == open_) return;
  if (!open) {
    open_ = false;
    ++closes;
    ++generation_;
    tx_.clear();
    rx_.clear();
    frame_.clear();
    writerPending_ = false;
    repeatPending_ = false;
    dtr_ = false;
    return;
  }
  // openFails wins over refusal, and a failed open leaves the port closed with openError_ saying
  // why.
  if (openFails) {
    openError_ = missingPort(comNumber_);
    return;
  }
  openError_ = refusal ? refusal(comNumber_) : PortOpenError{};
  if (openError_.failed()) return;
  open_ = true;
  ++opens;
  frame_.clear();
  if (onOpened) onOpened();
}

// A byte is dropped silently when the port is closed or tx_ is full. Only the first byte of a
// batch schedules a pass, and later ones leave with it.
void FakePort::WriteByte(std::uint8_t b) {
  if (!open_ || OutFree() <= 0) return;
  tx_.push_back(b);
  if (writerPending_) return;
  writerPending_ = true;
  const unsigned generation = generation_;
  schedule_(writerDelay, [this, generation] {
    if (generation == generation_) writerPass();
  });
}

void FakePort::writerPass() {
  writerPending_ = false;
  while (!tx_.empty()) {
    const std::uint8_t b = tx_.front();
    tx_.pop_front();
    sent.push_back({b, parity_, now_()});
    if (onSent) onSent(b);
    // A mark-parity byte clears the gathered bytes before it is added, so it always begins a
    // frame; onFrame fires when seven bytes are gathered.
    if (parity_ == paMark) frame_.clear();
    frame_.push_back(b);
    if (frame_.size() == kFrameBytes) {
      const std::vector<std::uint8_t> frame = std::exchange(frame_, {});
      if (onFrame) onFrame(frame);
    }
  }
}

int FakePort::Write(const std::uint8_t* data, int count) {
  const int taken = open_ ? std::min(count, OutFree()) : 0;
  for (int i = 0; i < taken; ++i) WriteByte(data[i]);
  return taken;
}

int FakePort::Read(std::uint8_t* data, int count) {
  const int taken = std::min(count, InCount());
  for (int i = 0; i < taken; ++i) data[i] = ReadByte();
  return taken;
}

std::uint8_t FakePort::ReadByte() {
  if (rx_.empty()) return 0;
  const std::uint8_t b = rx_.front();
  rx_.pop_front();
  return b;
}

std::vector<std::uint8_t> FakePort::sentValues() const {
  std::vector<std::uint8_t> values;
  values.reserve(sent.size());
  for (const SentByte& s : sent) values.push_back(s.value);
  return values;
}

// Arrivals beyond 2048 waiting bytes are dropped. The trigger gets the total count waiting, not
// the count of this batch.
void FakePort::receive(std::vector<std::uint8_t> bytes, milliseconds delay) {
  const unsigned generation = generation_;
  schedule_(delay, [this, generation, bytes = std::move(bytes)] {
    if (!open_ || generation != generation_) return;
    for (const std::uint8_t b : bytes) {
      if (static_cast<int>(rx_.size()) < kInSize) rx_.push_back(b);
    }
    if (!rx_.empty()) fireTrigger(InCount());
  });
}

// Ignores the 2048-byte limit and raises no trigger, so only a later arrival or raiseTrigger
// reports these bytes.
void FakePort::putWaiting(const std::vector<std::uint8_t>& bytes) {
  for (const std::uint8_t b : bytes) rx_.push_back(b);
}

void FakePort::raiseTrigger(int count) { fireTrigger(count); }

void FakePort::fireTrigger(int count) {
  if (trigger_) trigger_(count);
  scheduleRepeat();
}

// At most one repeat is pending. Each repeat fires again through fireTrigger, which schedules the
// next one, so repeats stop once rx_ is empty or the port closes.
void FakePort::scheduleRepeat() {
  if (repeatPending_ || rx_.empty() || !open_) return;
  repeatPending_ = true;
  const unsigned generation = generation_;
  schedule_(kTriggerRepeat, [this, generation] {
    if (generation != generation_) return;
    repeatPending_ = false;
    if (!rx_.empty()) fireTrigger(InCount());
  });
}

}  // namespace kalvo::test
