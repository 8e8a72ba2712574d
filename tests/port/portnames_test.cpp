// The port map over a fake device tree, and the words for an open that failed.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <vector>

#include "port/commport.h"
#include "port/openfailure.h"
#include "port/portnames.h"
#include "tests/support/serial/fakedevicetree.h"
#include "tests/support/serial/ptyport.h"
#include "tests/support/serial/serialtest.h"

namespace kalvo {
namespace {

using test::processUntil;

// Leaves KALVO_COM1 to KALVO_COM4 unset while it lives, so that the map alone names them.
class MapOnlyPorts {
 public:
  MapOnlyPorts() {
    for (int n = 1; n <= kCount; ++n) {
      const QByteArray name = variable(n);
      if (qEnvironmentVariableIsSet(name.constData())) saved_[n - 1] = qgetenv(name.constData());
      qunsetenv(name.constData());
    }
  }
  ~MapOnlyPorts() {
    for (int n = 1; n <= kCount; ++n) {
      if (saved_[n - 1]) qputenv(variable(n).constData(), *saved_[n - 1]);
    }
  }
  MapOnlyPorts(const MapOnlyPorts&) = delete;
  MapOnlyPorts& operator=(const MapOnlyPorts&) = delete;

  static QByteArray variable(int n) { return "KALVO_COM" + QByteArray::number(n); }

 private:
  static constexpr int kCount = 4;
  std::optional<QByteArray> saved_[kCount];
};

class PortMapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree.ok()); }
  QString dev(const char* name) const { return tree.devFolder() + QLatin1Char('/') + name; }

  MapOnlyPorts ports;
  test::FakeDeviceTree tree;
};

TEST_F(PortMapTest, UartsComeFirstThenUsbAdaptersThenAcmDevicesEachByNumber) {
  tree.addTerminal("console");
  tree.addTerminal("tty0");
  tree.addTerminal("ptmx");
  tree.addTerminal("ttyACM1");
  tree.addTerminal("ttyUSB10");
  tree.addUart("ttyS10", 4);
  tree.addTerminal("ttyACM0");
  tree.addUart("ttyS1", 0);   // a placeholder without a UART
  tree.addTerminal("ttyS2");  // no "type" at all
  tree.addUart("ttyS3", 16);
  tree.addTerminal("ttyUSB2");
  tree.addUart("ttyS0", 4);
  tree.addTerminal("ttyUSBX");

  const QStringList expected = {dev("ttyS0"),    dev("ttyS3"),   dev("ttyS10"), dev("ttyUSB2"),
                                dev("ttyUSB10"), dev("ttyACM0"), dev("ttyACM1")};
  EXPECT_EQ(machineSerialPorts(tree.roots()), expected);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(comDevicePath(n), expected[n - 1]) << n;
  EXPECT_EQ(comDevicePath(8), QString());
  EXPECT_EQ(comDevicePath(0), QString());
}

// KALVO_COM<n> takes its own number; the other ports keep theirs.
TEST_F(PortMapTest, AVariableOverridesOnePortOnly) {
  tree.addUart("ttyS0", 4);
  tree.addTerminal("ttyUSB0");
  tree.addTerminal("ttyACM0");
  qputenv("KALVO_COM2", "/dev/serial/by-id/console");
  qputenv("KALVO_COM4", "/dev/ttyUSB7");
  EXPECT_EQ(comDevicePath(1), dev("ttyS0"));
  EXPECT_EQ(comDevicePath(2), "/dev/serial/by-id/console");
  EXPECT_EQ(comDevicePath(3), dev("ttyACM0"));
  EXPECT_EQ(comDevicePath(4), "/dev/ttyUSB7");
}

TEST_F(PortMapTest, AMachineWithoutTheTreeHasNoPorts) {
  const PortMapRoots nowhere{tree.devFolder() + "/none", tree.devFolder() + "/none"};
  EXPECT_TRUE(machineSerialPorts(nowhere).isEmpty());
  EXPECT_TRUE(machineSerialPorts(tree.roots()).isEmpty());
  EXPECT_EQ(comDevicePath(1), QString());
  TCommPort port;
  port.setComNumber(1);
  port.setOpen(true);
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.OpenError(), ENOENT);
}

// A USB adapter that the map finds is COM1 without any set-up, and carries bytes.
TEST_F(PortMapTest, TheFirstAdapterIsCom1AndCarriesBytes) {
  const test::ScopedPortTiming timing{test::ScopedPortTiming::withoutPauses()};
  test::PtyPort line(30);  // its own variable, KALVO_COM30, is not used here
  ASSERT_TRUE(line.ok());
  tree.addUart("ttyS0", 0);
  tree.addTerminal("ttyUSB0");
  tree.linkDevice("ttyUSB0", line.devicePath());

  EXPECT_TRUE(comPortExists(1));
  TCommPort port;
  port.setComNumber(1);
  QByteArray got;
  port.OnTriggerAvail = [&](QObject*, std::uint16_t count) {
    QByteArray chunk(count, '\0');
    chunk.resize(port.Read(chunk.data(), count));
    got += chunk;
  };
  port.setOpen(true);
  ASSERT_TRUE(port.Open());
  EXPECT_EQ(port.OpenError(), 0);
  EXPECT_TRUE(line.programOpen());
  port.Write("to", 2);
  EXPECT_EQ(line.read(2), "to");
  ASSERT_TRUE(line.write("from"));
  EXPECT_TRUE(processUntil([&] { return got == "from"; }));
}

TEST(OpenFailureTest, ReasonsAreWordsTheUserCanActOn) {
  const struct {
    const char* text;
    int error;
    bool refusal;
  } cases[] = {
      {"", 0, false},
      {"нет доступа", EACCES, true},
      {"нет доступа", EPERM, true},
      {"занят другой программой", EBUSY, true},
      {"занят другой программой", EWOULDBLOCK, true},
      {"не последовательный порт", ENOTTY, true},
      {"не последовательный порт", EISDIR, true},
      {"нет такого устройства", ENOENT, false},
      {"нет такого устройства", ENXIO, false},
      {"нет такого устройства", ENODEV, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(openErrorText(c.error), QString::fromUtf8(c.text));
    EXPECT_EQ(isRefusal(c.error), c.refusal);
  }
  // Anything else keeps the system's own words.
  EXPECT_TRUE(openErrorText(EIO).startsWith(QStringLiteral("ошибка открытия (")));
  EXPECT_GT(openErrorText(EIO).size(), 20);
  EXPECT_TRUE(isRefusal(EIO));
}

// Refusals are noted by the innermost scope only, once per device, and nowhere without a scope.
TEST(OpenFailureTest, RefusedPortsAreNotedOncePerDeviceByTheInnermostScope) {
  RefusedPorts::note("/dev/ttyS0", EACCES);  // no scope: dropped
  RefusedPorts outer;
  RefusedPorts::note("/dev/ttyUSB0", EACCES);
  {
    RefusedPorts inner;
    RefusedPorts::note("/dev/ttyUSB1", EBUSY);
    RefusedPorts::note("/dev/ttyUSB1", EBUSY);
    RefusedPorts::note("/dev/ttyUSB2", ENOENT);  // missing is not a refusal
    EXPECT_EQ(inner.lines(), QStringList{"/dev/ttyUSB1: занят другой программой"});
  }
  RefusedPorts::note("/dev/ttyUSB0", EBUSY);
  RefusedPorts::note("/tmp/file", ENOTTY);
  EXPECT_EQ(outer.lines(),
            QStringList({"/dev/ttyUSB0: нет доступа", "/tmp/file: не последовательный порт"}));
  EXPECT_EQ(outer.appendTo("Нет ПУ-П"),
            "Нет ПУ-П\n/dev/ttyUSB0: нет доступа\n/tmp/file: не последовательный порт");
  EXPECT_EQ(RefusedPorts().appendTo("Нет ПУ-П"), "Нет ПУ-П");
}

}  // namespace
}  // namespace kalvo
