// The port map over a fake device tree, and the words for an open that failed.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <vector>

#include "common/porttexts.h"
#include "port/commport.h"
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
  // The constructor saves each variable that is set before unsetting it, so the destructor can
  // give back exactly those values.
  MapOnlyPorts() {
    for (int n = 1; n <= kCount; ++n) {
      const QByteArray name = variable(n);
      // Slots are indexed from zero while the variables count from one, so KALVO_COM3 is kept in
      // saved_[2].
      if (qEnvironmentVariableIsSet(name.constData())) saved_[n - 1] = qgetenv(name.constData());
      qunsetenv(name.constData());
    }
  }
  // Only the variables that held a value before the constructor ran are put back.
  ~MapOnlyPorts() {
    for (int n = 1; n <= kCount; ++n) {
      if (saved_[n - 1]) qputenv(variable(n).constData(), *saved_[n - 1]);
    }
  }
  // Copying is deleted so that the saved values are restored by one object only.
  MapOnlyPorts(const MapOnlyPorts&) = delete;
  MapOnlyPorts& operator=(const MapOnlyPorts&) = delete;

  static QByteArray variable(int n) { return "KALVO_COM" + QByteArray::number(n); }

 private:
  static constexpr int kCount = 4;
  std::optional<QByteArray> saved_[kCount];
};

class PortMapTest : public ::testing::Test {
 protected:
  // Each test builds on the fake tree; failing here stops the test before it reads the map.
  void SetUp() override { ASSERT_TRUE(tree.ok()); }
  QString dev(const char* name) const { return tree.devFolder() + QLatin1Char('/') + name; }

  // Declared before tree, so the variables are cleared before the tree is made and restored only
  // after it is destroyed.
  MapOnlyPorts ports;
  test::FakeDeviceTree tree;
};

// Numbers sort as numbers, not text: ttyS3 comes before ttyS10. ttyS1 with type 0 and ttyS2
// without a type are left out. So are console, tty0, ptmx and ttyUSBX.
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
  // COM numbers count from one into the list, so COM1 is ttyS0 and COM4 is ttyUSB2.
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(comDevicePath(n), expected[n - 1]) << n;
  // Seven ports are found, so COM8 has none, and 0 is below the first number; both give an empty
  // string.
  EXPECT_EQ(comDevicePath(8), QString());
  EXPECT_EQ(comDevicePath(0), QString());
}

// KALVO_COM<n> takes its own number; the other ports keep theirs.
TEST_F(PortMapTest, AVariableOverridesOnePortOnly) {
  tree.addUart("ttyS0", 4);
  tree.addTerminal("ttyUSB0");
  tree.addTerminal("ttyACM0");
  // The overriding path need not exist; comDevicePath hands it back as given.
  qputenv("KALVO_COM2", "/dev/serial/by-id/console");
  qputenv("KALVO_COM4", "/dev/ttyUSB7");
  EXPECT_EQ(comDevicePath(1), dev("ttyS0"));
  EXPECT_EQ(comDevicePath(2), "/dev/serial/by-id/console");
  // COM3 is still the third mapped device, not shifted by the override of COM2.
  EXPECT_EQ(comDevicePath(3), dev("ttyACM0"));
  EXPECT_EQ(comDevicePath(4), "/dev/ttyUSB7");
}

TEST_F(PortMapTest, AMachineWithoutTheTreeHasNoPorts) {
  // Both roots point at a folder that is never created.
  const PortMapRoots nowhere{tree.devFolder() + "/none", tree.devFolder() + "/none"};
  EXPECT_TRUE(machineSerialPorts(nowhere).isEmpty());
  // The fixture's own tree gets nothing added here, so it maps no ports either.
  EXPECT_TRUE(machineSerialPorts(tree.roots()).isEmpty());
  EXPECT_EQ(comDevicePath(1), QString());
  TCommPort port;
  port.setComNumber(1);
  port.setOpen(true);
  // With no device for COM1 the open fails as Missing with ENOENT, and the error names no device,
  // since no path was found.
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.OpenError().code, PortOpenError::Missing);
  EXPECT_EQ(port.OpenError().systemError, ENOENT);
  EXPECT_EQ(port.OpenError().device, QString());
}

// A USB adapter that the map finds is COM1 without any set-up, and carries bytes.
TEST_F(PortMapTest, TheFirstAdapterIsCom1AndCarriesBytes) {
  const test::ScopedPortTiming timing{test::ScopedPortTiming::withoutPauses()};
  // The pty's own number is 30, so COM1 can reach it only through the link from ttyUSB0.
  test::PtyPort line(30);  // its own variable, KALVO_COM30, is not used here
  ASSERT_TRUE(line.ok());
  // Type 0 leaves ttyS0 out of the map, which makes ttyUSB0 the first port.
  tree.addUart("ttyS0", 0);
  tree.addTerminal("ttyUSB0");
  tree.linkDevice("ttyUSB0", line.devicePath());

  EXPECT_FALSE(probeComPort(1).failed());
  TCommPort port;
  port.setComNumber(1);
  QByteArray got;
  // Each call reads up to the offered count and shrinks the chunk to what Read returned.
  port.OnTriggerAvail = [&](QObject*, std::uint16_t count) {
    QByteArray chunk(count, '\0');
    chunk.resize(port.Read(chunk.data(), count));
    got += chunk;
  };
  port.setOpen(true);
  ASSERT_TRUE(port.Open());
  EXPECT_FALSE(port.OpenError().failed());
  EXPECT_TRUE(line.programOpen());
  port.Write("to", 2);
  EXPECT_EQ(line.read(2), "to");
  ASSERT_TRUE(line.write("from"));
  EXPECT_TRUE(processUntil([&] { return got == "from"; }));
}

// Each row pairs an errno with its code, text and refusal flag. Only None and Missing are not
// refusals.
TEST(OpenFailureTest, ReasonsAreWordsTheUserCanActOn) {
  const struct {
    const char* text;
    int error;
    PortOpenError::Code code;
    bool refusal;
  } cases[] = {
      {"", 0, PortOpenError::None, false},
      {"нет доступа", EACCES, PortOpenError::AccessDenied, true},
      {"нет доступа", EPERM, PortOpenError::AccessDenied, true},
      {"занят другой программой", EBUSY, PortOpenError::Busy, true},
      {"занят другой программой", EWOULDBLOCK, PortOpenError::Busy, true},
      {"не последовательный порт", ENOTTY, PortOpenError::NotSerial, true},
      {"не последовательный порт", EISDIR, PortOpenError::NotSerial, true},
      {"нет такого устройства", ENOENT, PortOpenError::Missing, false},
      {"нет такого устройства", ENXIO, PortOpenError::Missing, false},
      {"нет такого устройства", ENODEV, PortOpenError::Missing, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const PortOpenError failure = PortOpenError::fromErrno(QStringLiteral("/dev/ttyS0"), c.error);
    EXPECT_EQ(failure.code, c.code);
    // failed() depends only on a nonzero errno; the first row, 0, gives None and no failure.
    EXPECT_EQ(failure.failed(), c.error != 0);
    EXPECT_EQ(failure.refused(), c.refusal);
    EXPECT_EQ(openErrorText(failure), QString::fromUtf8(c.text));
  }
  // Anything else keeps the system's own words.
  const PortOpenError other = PortOpenError::fromErrno(QStringLiteral("/dev/ttyS0"), EIO);
  EXPECT_EQ(other.code, PortOpenError::Other);
  EXPECT_EQ(other.device, "/dev/ttyS0");
  EXPECT_EQ(other.systemError, EIO);
  EXPECT_TRUE(openErrorText(other).startsWith(QStringLiteral("ошибка открытия (")));
  // The prefix is 17 characters long, so a length above 20 shows that words follow it.
  EXPECT_GT(openErrorText(other).size(), 20);
  // Other counts as a refusal, so RefusedPorts would name it.
  EXPECT_TRUE(other.refused());
}

// Refusals are named once per device, with the first reason met, in the order met; missing ports
// and opens that did not fail are not named.
TEST(OpenFailureTest, RefusedPortsAreNamedOncePerDeviceInTheOrderMet) {
  const auto failure = [](const char* device, int error) {
    return PortOpenError::fromErrno(QString::fromLatin1(device), error);
  };
  RefusedPorts refused;
  // With nothing noted, appendTo returns the text unchanged and adds no newline.
  EXPECT_EQ(refused.appendTo("Нет ПУ-П"), "Нет ПУ-П");
  refused.note(failure("/dev/ttyUSB0", EACCES));
  refused.note(failure("/dev/ttyUSB1", EBUSY));
  // A repeat of the same device and reason adds no second line.
  refused.note(failure("/dev/ttyUSB1", EBUSY));
  // A missing device, like an open that did not fail, adds no line.
  refused.note(failure("/dev/ttyUSB2", ENOENT));  // missing is not a refusal
  refused.note(failure("/dev/ttyUSB3", 0));
  // ttyUSB0 keeps its first reason, access denied, though EBUSY comes later.
  refused.note(failure("/dev/ttyUSB0", EBUSY));
  // A path outside /dev is named like any other device.
  refused.note(failure("/tmp/file", ENOTTY));
  EXPECT_EQ(refused.lines(),
            QStringList({"/dev/ttyUSB0: нет доступа", "/dev/ttyUSB1: занят другой программой",
                         "/tmp/file: не последовательный порт"}));
  // The text and each line are joined by newlines, with none at the end.
  EXPECT_EQ(refused.appendTo("Нет ПУ-П"),
            "Нет ПУ-П\n/dev/ttyUSB0: нет доступа\n/dev/ttyUSB1: занят другой программой\n"
            "/tmp/file: не последовательный порт");
}

}  // namespace
}  // namespace kalvo
