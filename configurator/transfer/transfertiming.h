#pragma once

#include <QtGlobal>
#include <chrono>
#include <cstdint>

#include "configurator/image/configimage.h"

// The block exchange with the console: block counts, the request byte and the time-outs and
// pauses, in one place.
namespace kalvo {

// Time-outs and pauses of the exchange. The defaults are the console's own; tests and the
// benchmark divide them.
struct TransferTiming {
  std::chrono::milliseconds replyTimeout{1500};  // every reply, the probe's included
  std::chrono::milliseconds writePause{200};     // after each written block
  std::chrono::milliseconds readPause{400};      // after each block read

  // Every time divided by `divisor` (at least 1 ms where the original is not 0).
  TransferTiming scaledDown(int divisor) const;
};

// COM1 to COM10 are probed, in this order.
inline constexpr int kFirstProbedPort = 1;
inline constexpr int kLastProbedPort = 10;

inline constexpr int kTransferBlockSize = static_cast<int>(kBlockSize);
// Blocks 0 to 511: the configuration bank; 512 to 1023 the menu bank of the console's memory.
inline constexpr int kBankBlocks = static_cast<int>(ConfigBank.size / kBlockSize);
inline constexpr int kMemoryBlocks = static_cast<int>(kBlockCount);
// The menu-text file is the image of one bank.
inline constexpr qsizetype kMenuBankFileSize = static_cast<qsizetype>(MenuBank.size);
// A read saves the whole memory but its last byte.
inline constexpr qsizetype kSavedImageSize = static_cast<qsizetype>(kImageSize) - 1;

// A read asks for the next block with this byte.
inline constexpr std::uint8_t kReadRequest = 0xAA;

// Wait modes (ReplyMode): a write is answered by any one byte, a read by exactly one block.
inline constexpr int kWriteMode = 0;
inline constexpr int kReadMode = 1;

// The progress bar's position for a block counter: counter / 5, rounded to the nearest whole
// number, at most 100 (the bar's range is 0 to 100; the last blocks of a bank go past it).
constexpr int progressPosition(int counter) {
  const int position = (counter + 2) / 5;
  return position > 100 ? 100 : position;
}

}  // namespace kalvo
