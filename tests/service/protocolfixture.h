#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "service/protocol/consoleprotocol.h"
#include "tests/support/fakeport.h"
#include "tests/support/virtualclock.h"

namespace kalvo::service::test {

using kalvo::test::FakePort;
using kalvo::test::VirtualClock;
using kalvo::test::VirtualTimer;
using std::chrono::milliseconds;
using Bytes = std::vector<std::uint8_t>;

// The window as the protocol sees it, recording what it is told.
class RecordingView final : public ProtocolView {
 public:
  void setLamp(Lamp lamp) override { lamps.push_back(lamp); }
  void setCommandText(const QString& text) override { commandTexts << text; }
  void setStateText(const QString& text) override { stateTexts << text; }
  void setDebugData(std::optional<DebugData> d) override { debugData.push_back(d); }
  int consoleAddress() const override { return address; }
  void frameReceived(const ReceivedFrame& frame) override {
    frames.emplace_back(frame.bytes.begin(), frame.bytes.begin() + frame.length);
    if (onFrame) onFrame(frames.back());
  }

  Lamp lamp() const { return lamps.empty() ? Lamp::ButtonFace : lamps.back(); }
  QString state() const { return stateTexts.isEmpty() ? QString() : stateTexts.back(); }

  std::vector<Lamp> lamps;
  QStringList commandTexts;
  QStringList stateTexts;
  std::vector<std::optional<DebugData>> debugData;
  std::vector<Bytes> frames;
  int address = 5;
  std::function<void(const Bytes&)> onFrame;
};

inline Bytes frameBytes(std::uint8_t dest, std::uint8_t src, std::uint8_t code, std::uint8_t a1,
                        std::uint8_t a2, std::uint8_t a3 = 0) {
  const Frame f = makeFrame(dest, src, code, a1, a2, a3);
  return Bytes(f.begin(), f.end());
}

inline Bytes join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Protocol, fake port, virtual clock and poll timer wired as the window wires them, the port
// open, the poll timer running. Exceptions from the handlers are caught at the handler boundary,
// as the window's guard does.
struct ProtocolRig {
  ProtocolRig() {
    port.setTriggerHandler([this](int count) {
      try {
        protocol.CommPort1TriggerAvail(count);
      } catch (const std::exception& e) {
        handlerErrors << QString::fromUtf8(e.what());
      }
    });
    timer2.onTimeout = [this] {
      try {
        protocol.Timer2Timer();
      } catch (const std::exception& e) {
        handlerErrors << QString::fromUtf8(e.what());
      }
    };
    port.setComNumber(1);
    port.setOpen(true);
    timer2.setInterval(milliseconds(1000));
    timer2.start();
  }
  ProtocolRig(const ProtocolRig&) = delete;
  ProtocolRig& operator=(const ProtocolRig&) = delete;

  // The link unit answers every open with "!" after 30 ms.
  void remoteMode() {
    protocol.setMode(CommMode::Remote);
    port.onOpened = [this] { port.receive({kLinkAck}, milliseconds(30)); };
  }
  void localMode() { protocol.setMode(CommMode::Local); }

  // The console answers each frame sent with what reply() returns (nothing: silence), 40 ms
  // after the frame left.
  void console(std::function<std::optional<Bytes>(const Bytes& frame)> reply) {
    port.onFrame = [this, reply = std::move(reply)](const Bytes& frame) {
      if (auto answer = reply(frame)) port.receive(*answer, milliseconds(40));
    };
  }
  // A console that confirms every frame with the frame's code, from its own address.
  void confirmingConsole() {
    console([](const Bytes& f) -> std::optional<Bytes> {
      return frameBytes(0x20, f[0], f[2], f[3], f[4]);
    });
  }

  // Frames that left the port, 7 bytes each (the link unit's "!" is not sent, so every byte
  // belongs to a frame).
  std::vector<Bytes> sentFrames() const {
    std::vector<Bytes> frames;
    const Bytes all = port.sentValues();
    for (std::size_t i = 0; i + 7 <= all.size(); i += 7) {
      frames.emplace_back(all.begin() + static_cast<long>(i),
                          all.begin() + static_cast<long>(i) + 7);
    }
    return frames;
  }

  VirtualClock clock;
  FakePort port{[this](milliseconds delay, std::function<void()> action) {
                  clock.after(delay, std::move(action));
                },
                [this] { return clock.now(); }};
  VirtualTimer timer2{clock};
  RecordingView view;
  ConsoleProtocol protocol{port, clock, timer2, view, ServiceTiming{}};
  QStringList handlerErrors;
};

class ProtocolTest : public ::testing::Test, public ProtocolRig {};

}  // namespace kalvo::service::test
