#pragma once

#include <chrono>
#include <cstdint>

// Values shared by the serial port component and the device layer beneath it.
namespace kalvo {

enum TBaudRate : std::uint8_t {
  cbr110,
  cbr300,
  cbr600,
  cbr1200,
  cbr2400,
  cbr4800,
  cbr9600,
  cbr14400,
  cbr19200,
  cbr38400,
  cbr56000,
  cbr57600,
  cbr115200,
  cbr128000,
  cbr256000
};
enum TParity : std::uint8_t { paNone, paOdd, paEven, paMark, paSpace };
enum TStopbits : std::uint8_t { sb1_0, sb1_5, sb2_0 };

inline constexpr int BaudRateTable[15] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                          19200, 38400, 56000, 57600, 115200, 128000, 256000};

// Line events, as a mask (the values that the programs' handlers were written against).
inline constexpr std::uint32_t EV_RXCHAR = 0x0001;
inline constexpr std::uint32_t EV_TXEMPTY = 0x0004;
inline constexpr std::uint32_t EV_CTS = 0x0008;
inline constexpr std::uint32_t EV_DSR = 0x0010;
inline constexpr std::uint32_t EV_RLSD = 0x0020;
inline constexpr std::uint32_t EV_BREAK = 0x0040;
inline constexpr std::uint32_t EV_ERR = 0x0080;
inline constexpr std::uint32_t EV_RING = 0x0100;

// Line error flags reported through OnErrorSignal.
inline constexpr int CE_RXOVER = 0x0001;    // receive queue overflow
inline constexpr int CE_OVERRUN = 0x0002;   // character lost by the hardware
inline constexpr int CE_RXPARITY = 0x0004;  // parity error
inline constexpr int CE_FRAME = 0x0008;     // framing error
inline constexpr int CE_BREAK = 0x0010;     // break on the line

// Pauses and time-outs of the port. The defaults are the component's own; tests may shorten
// them (set before a port opens: an open port keeps the values it was opened with).
struct CommPortTiming {
  std::chrono::milliseconds startWait{1000};  // open waits this long for each worker to start
  std::chrono::milliseconds openPause{100};   // pause at the end of an open
  std::chrono::milliseconds closePause{100};  // pause at the end of a close
  std::chrono::milliseconds writePace{100};   // longest pause between two writer passes
  std::chrono::milliseconds readRepeat{500};  // a reading pass comes at least this often
  std::chrono::milliseconds linePoll{20};     // how often modem lines and error counters are read
};

// The process-wide values used by the next open.
CommPortTiming& commPortTiming();

}  // namespace kalvo
