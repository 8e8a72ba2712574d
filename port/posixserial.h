#pragma once

#include <linux/serial.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "port/serialdevice.h"

namespace kalvo {

// A serial device through termios and the tty ioctls, in place of the Windows communications
// API: opened non-blocking and exclusive (TIOCEXCL, which root may pass, plus flock, which it may
// not), raw, bytes left from before the open dropped. A device whose modem lines cannot be read (a
// pseudo-terminal) has none: the component then counts CTS and DSR as on.
class PosixSerialDevice final : public SerialDevice {
 public:
  // Fails (with the errno value) when the path cannot be opened, is not a terminal, or is held
  // by another opener. Line events are looked for every timing.linePoll.
  static DeviceOpen open(const QString& path, const CommPortTiming& timing);
  // 0 when the path could be opened now, else why not. Opens and closes it, changing no setting.
  static int probe(const QString& path);
  ~PosixSerialDevice() override;

  QString name() const override { return path_; }
  void setQueueSizes(int inSize, int outSize) override;
  void setBaudRate(int rate) override;
  void setParity(TParity parity) override;
  void setStopbits(TStopbits stopbits) override;
  void setDatabits(int databits) override;
  void setDtr(bool on) override;
  void setRts(bool on) override;
  int lastError() const override { return lastError_.load(); }

  std::optional<ModemLines> modemLines() override;
  int outQueue() override;
  LineStatus takeStatus() override;
  void purge(bool receive, bool transmit) override;
  int write(const std::uint8_t* data, int count) override;
  int read(std::uint8_t* data, int count) override;
  void waitReadable(int wakeFd, std::chrono::milliseconds timeout) override;
  std::uint32_t waitEvent(int wakeFd, std::chrono::milliseconds timeout) override;

 private:
  PosixSerialDevice(int fd, QString path, std::chrono::milliseconds linePoll);
  // Reads the termios, lets change() alter them, writes them back at once.
  template <class F>
  void changeSettings(F change);
  void setModemBit(int bit, bool on);
  void noteFailure();
  // Line events since the last look (status thread only).
  std::uint32_t lookAtLine();

  const int fd_;
  const QString path_;
  std::mutex settingsMutex_;
  std::atomic<int> lastError_{0};
  std::atomic<int> pendingErrors_{0};
  std::atomic<bool> txPending_{false};
  const std::chrono::milliseconds linePoll_;
  // What the last look saw (status thread only, after the open).
  bool haveModem_ = false;
  int modemBits_ = 0;
  bool haveCounts_ = false;
  serial_icounter_struct counts_{};
};

// The provider of real devices: port n is the device that the port map names (portnames.h).
class PosixSerialProvider final : public SerialDeviceProvider {
 public:
  QString deviceName(int comNumber) override;
  DeviceOpen open(int comNumber, const CommPortTiming& timing) override;
  int probe(int comNumber) override;
};

}  // namespace kalvo
