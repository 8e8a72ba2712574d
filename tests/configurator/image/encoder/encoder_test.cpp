#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/inifile.h"
#include "configurator/image/configimage.h"
#include "configurator/image/encoder/encodeerror.h"
#include "configurator/image/encoder/imageencoder.h"
#include "tests/configurator/image/encoder/encoderfixtures.h"

namespace kalvo {
namespace {

using test::Bytes;
using test::bytesAt;
using test::sameBytes;

constexpr std::initializer_list<int> kEmptyEntry = {0x87, 0xF8, 0xFF, 0xFF};
constexpr std::initializer_list<int> kNoRelay = {0x80, 0x00, 0x00, 0x00};
constexpr std::initializer_list<int> kNoModule = {0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::initializer_list<int> kUndefinedDirection = {
    0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00};

EncodeSummary buildFromFiles(const test::ConfigFolder& folder, ConfigImage& image) {
  const IniFile config(folder.config());
  FileEncoderSource source(folder.config());
  return BuildConfigImage(image, config, source, folder.bin());
}

Bytes bankOf(const ConfigImage& image) {
  return bytesAt(image.bytes(), ConfigBank.start, ConfigBank.size);
}

// ---- The worked composition, every byte

TEST(ImageEncoder, WorkedCompositionByteForByte) {
  test::ConfigFolder f;
  // " -8" is how the decoder writes a line count; ППКП4 follows an absent panel and is no part of
  // the complex.
  f.writeConfig(R"([СИСТЕМА]
НАИМЕНОВАНИЕ=КАЛВО
[ПРИБОРЫ]
ПУ-П=-8
ППКП1= -8
ППКП2=-4
ППКП3=НЕТ
ППКП4=-8
[ЗОНА]
1=ЗОНА 1
40=ЛЕСТНИЦА
)");
  f.writeTable(0, R"([И01-01]
ТИП=ТЕПЛОВОЙ
ЗОНА=ЛЕСТНИЦА
ТЕКСТ=ВХОД
СОСТОЯНИЕ=ВКЛ
)");
  f.writeTable(4, "[И41-01]\nТЕКСТ=ЛИШНИЙ\n");

  ConfigImage image;
  const EncodeSummary summary = buildFromFiles(f, image);

  test::ExpectedBank e;
  // 20 line pages: empty entries, the no-relay record in slot 62 (no relay sections).
  for (std::size_t page = 0; page < 20; ++page) {
    e.repeat(page * 0x100, 64, kEmptyEntry);
    e.put(page * 0x100 + 0xF8, kNoRelay);
  }
  e.put(0x0000, {0x01, 0x39, 0x29, 0x0A});  // И01-01: on, zone row 40, heat, text "ВХОД"
  // Device names: off, type 0, no zone (256).
  e.put(0x07F0, {0x88, 0x00, 0x29, 0x0F});
  e.put(0x0FF0, {0x88, 0x00, 0x29, 0x14});
  e.put(0x13F0, {0x88, 0x00, 0x29, 0x1C});
  e.put(0x03FC, {0x19, 0x00, 0x05, 0x0A});  // ImageHeader over slot 63 of line index 3
  e.put(0x07FF, {0x05});                    // slot 63 of line index 7 reads 87 F8 FF 05
  e.repeat(0x1400, 48, kNoRelay);
  e.repeat(0x1500, 64, kNoModule);
  e.repeat(0x1800, 8, kUndefinedDirection);
  e.put(0x1900, {0x07, 0x0F, 0x13, 0x00, 0xD6});
  e.put(0x1905, {0x07, 0x0F, 0x13, 0x00, 0xD6});
  e.repeat(0x190A, std::size_t{256} * 16, {0x20});
  e.put(0x190A, {0xA4, 0x4F, 0x48, 0x41, 0x20, 0x31});              // "ЗОНА 1"
  e.put(0x1B7A, {0xA7, 0x45, 0x43, 0x54, 0x48, 0xA5, 0xE1, 0x41});  // zone 40 "ЛЕСТНИЦА"
  e.put(0x290A, {0x42, 0x58, 0x4F, 0xE0, 0x00});                    // "ВХОД"
  e.put(0x290F, {0xA8, 0xA9, 0x2D, 0xA8, 0x00});                    // "ПУ-П"
  e.put(0x2914, {0xA8, 0xA8, 0x4B, 0x4F, 0xA8, 0x20, 0x31, 0x00});  // "ППКОП 1"
  e.put(0x291C, {0xA8, 0xA8, 0x4B, 0x4F, 0xA8, 0x20, 0x32, 0x00});  // "ППКОП 2"

  EXPECT_TRUE(sameBytes(bankOf(image), e.bytes));
  EXPECT_TRUE(sameBytes(image.range(MenuBank), Bytes(0x8000, 0xFF)));
  EXPECT_EQ(summary.panelCount, 2);
  EXPECT_EQ(summary.lineCount, 20);
  EXPECT_EQ(summary.textAreaStart, 0x290Au);
  EXPECT_EQ(summary.textAreaNext, 0x2924u);

  // The ".bin" holds the bank, and a second build over another image gives the same bytes.
  const QByteArray bin = test::readBytes(f.bin());
  ASSERT_EQ(bin.size(), 0x8000);
  EXPECT_TRUE(sameBytes(Bytes(bin.begin(), bin.end()), e.bytes));
  ConfigImage again;
  std::fill(again.bytes().begin(), again.bytes().end(), std::uint8_t{0});
  buildFromFiles(f, again);
  EXPECT_TRUE(sameBytes(again.bytes(), image.bytes()));
  // The build only read the files.
  EXPECT_TRUE(QFileInfo::exists(f.table(0)));
  EXPECT_FALSE(QFileInfo::exists(f.table(1)));
}

// ---- Layout for a range of compositions

struct LayoutCase {
  const char* name;
  std::vector<const char*> counts;          // console, then panels; the rest "НЕТ"
  std::vector<std::pair<int, int>> loaded;  // device and lines asked for
  Bytes header;
  Bytes lineTable;
  std::size_t lineTableAt;
  std::size_t copyAt;
  std::size_t zonesAt;
  std::size_t textsAt;
  std::vector<std::size_t> nameEntries;
};

class CountingSource : public test::MemorySource {
 public:
  std::vector<std::pair<int, int>> asked;
  std::vector<DetectorCells> detectorRows(int device, int lines) override {
    asked.emplace_back(device, lines);
    return MemorySource::detectorRows(device, lines);
  }
};

TEST(ImageEncoder, LayoutOfCompositions) {
  const std::vector<LayoutCase> cases = {
      {"console -4 alone",
       {"-4"},
       {{0, 4}},
       {0x09, 0x00, 0x03, 0x06},
       {0x03, 0x00, 0xFC},
       0x0900,
       0x0903,
       0x0906,
       0x1906,
       {0x03F0}},
      {"console -8 alone",
       {"-8"},
       {{0, 8}},
       {0x0D, 0x00, 0x03, 0x06},
       {0x07, 0x00, 0xF8},
       0x0D00,
       0x0D03,
       0x0D06,
       0x1D06,
       {0x07F0}},
      {"worked example",
       {"-8", "-8", "-4"},
       {{0, 8}, {1, 8}, {2, 4}},
       {0x19, 0x00, 0x05, 0x0A},
       {0x07, 0x0F, 0x13, 0x00, 0xD6},
       0x1900,
       0x1905,
       0x190A,
       0x290A,
       {0x07F0, 0x0FF0, 0x13F0}},
      {"all nine -8",
       {"-8", "-8", "-8", "-8", "-8", "-8", "-8", "-8", "-8"},
       {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}, {8, 8}},
       {0x4D, 0x00, 0x0B, 0x16},
       {0x07, 0x0F, 0x17, 0x1F, 0x27, 0x2F, 0x37, 0x3F, 0x47, 0x00, 0xA0},
       0x4D00,
       0x4D0B,
       0x4D16,
       0x5D16,
       {0x07F0, 0x0FF0, 0x17F0, 0x1FF0, 0x27F0, 0x2FF0, 0x37F0, 0x3FF0, 0x47F0}},
      // A gap ends the chain: the panel after it is neither laid out nor loaded.
      {"gap",
       {"-8", "НЕТ", "-8"},
       {{0, 8}},
       {0x0D, 0x00, 0x03, 0x06},
       {0x07, 0x00, 0xF8},
       0x0D00,
       0x0D03,
       0x0D06,
       0x1D06,
       {0x07F0}},
      // Any value but "-8" is four lines, for the layout and the table alike.
      {"odd value",
       {" -8", "24 зн."},
       {{0, 8}, {1, 4}},
       {0x11, 0x00, 0x04, 0x08},
       {0x07, 0x0B, 0x00, 0xED},
       0x1100,
       0x1104,
       0x1108,
       0x2108,
       {0x07F0, 0x0BF0}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    CountingSource source;
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      source.counts[i] = QString::fromUtf8(c.counts[i]);
    }
    const IniFile config(QDir::temp().filePath(QStringLiteral("kalvo-no-such-config.cnf")));
    ConfigImage image;
    const EncodeSummary summary = EncodeConfigBank(image, config, source);
    const auto bank = image.bytes();

    EXPECT_EQ(source.asked, c.loaded);
    EXPECT_EQ(bytesAt(bank, 0x3FC, 4), c.header);
    EXPECT_EQ(bytesAt(bank, c.lineTableAt, c.lineTable.size()), c.lineTable);
    EXPECT_EQ(bytesAt(bank, c.copyAt, c.lineTable.size()), c.lineTable);
    EXPECT_EQ(c.copyAt + c.lineTable.size(), c.zonesAt);
    EXPECT_EQ(bytesAt(bank, c.zonesAt, 4096), Bytes(4096, 0x20));
    EXPECT_EQ(summary.textAreaStart, c.textsAt);
    // With no detectors the texts are the device names, in device order, console first.
    EXPECT_EQ(bytesAt(bank, c.textsAt, 5), (Bytes{0xA8, 0xA9, 0x2D, 0xA8, 0x00}));
    // A device name is off, of type 0 and in no zone.
    std::size_t text = c.textsAt;
    for (const std::size_t entry : c.nameEntries) {
      EXPECT_EQ(bytesAt(bank, entry, 4), (Bytes{0x88, 0x00, static_cast<std::uint8_t>(text >> 8),
                                                static_cast<std::uint8_t>(text & 0xFF)}))
          << std::hex << entry;
      text += entry == c.nameEntries.front() ? 5 : 8;
    }
    EXPECT_EQ(summary.textAreaNext, text);
    EXPECT_EQ(bank[text], 0xFF);
    for (const std::size_t fixed : {0x0F0, 0x1F0, 0x2F0}) {
      EXPECT_EQ(bytesAt(bank, fixed, 4), (Bytes{0x87, 0xF8, 0xFF, 0xFF})) << std::hex << fixed;
    }
    EXPECT_EQ(bank[0x7FF], 0x05);
  }
}

// ---- Detector entries and text sharing

TEST(ImageEncoder, TextsAreSharedWithinOneDevice) {
  test::ConfigFolder f;
  f.writeConfig("[ПРИБОРЫ]\nПУ-П=-4\nППКП1=-4\n");
  f.writeTable(0, R"([И01-01]
ТЕКСТ=ABC
[И01-02]
ТЕКСТ=abc
[И01-03]
ТЕКСТ=ЩИТ
[И01-04]
ТЕКСТ=щит
[И01-05]
ТИП=РУЧНОЙ
[И02-01]
ТЕКСТ=AbC
[И02-02]
ТЕКСТ=щит
)");
  f.writeTable(1, R"([И11-01]
ТЕКСТ=abc
[И11-02]
ТЕКСТ=ППКОП 1
[И11-03]
ТЕКСТ=ПУ-П
[И14-60]
ТЕКСТ=ABC
)");
  ConfigImage image;
  const EncodeSummary summary = buildFromFiles(f, image);
  const auto bank = image.bytes();

  // Off, no zone (256), type 0; bytes 2 and 3 the text's address.
  const std::vector<std::pair<std::size_t, Bytes>> entries = {
      {0x000, {0x88, 0x00, 0x1D, 0x08}},  // ABC
      {0x004, {0x88, 0x00, 0x1D, 0x08}},  // abc: Latin letters of either case are one text
      {0x008, {0x88, 0x00, 0x1D, 0x0C}},  // ЩИТ
      {0x00C, {0x88, 0x00, 0x1D, 0x10}},  // щит: Cyrillic case counts
      {0x010, {0x87, 0xF8, 0xFF, 0xFF}},  // a type without a text is not stored
      {0x100, {0x88, 0x00, 0x1D, 0x08}},  // AbC, on line 2
      {0x104, {0x88, 0x00, 0x1D, 0x10}},  // щит again: the copy of И01-04, not of ЩИТ
      {0x3F0, {0x88, 0x00, 0x1D, 0x14}},  // "ПУ-П"
      {0x400, {0x88, 0x00, 0x1D, 0x19}},  // abc on the panel: a copy of its own
      {0x404, {0x88, 0x00, 0x1D, 0x1D}},  // "ППКОП 1" as a detector's text
      {0x408, {0x88, 0x00, 0x1D, 0x25}},  // "ПУ-П" on the panel: the console's name is not shared
      {0x7EC, {0x88, 0x00, 0x1D, 0x19}},  // ABC at the panel's last detector
      {0x7F0, {0x88, 0x00, 0x1D, 0x1D}},  // the panel's name shares the equal detector text
  };
  for (const auto& [address, bytes] : entries) {
    EXPECT_EQ(bytesAt(bank, address, 4), bytes) << std::hex << address;
  }
  const Bytes texts = {
      0x41, 0x42, 0x43, 0x00,                          // 0x1D08 ABC
      0xE2, 0xA5, 0x54, 0x00,                          // 0x1D0C ЩИТ
      0xE2, 0xA5, 0x54, 0x00,                          // 0x1D10 щит
      0xA8, 0xA9, 0x2D, 0xA8, 0x00,                    // 0x1D14 ПУ-П
      0x61, 0x62, 0x63, 0x00,                          // 0x1D19 abc
      0xA8, 0xA8, 0x4B, 0x4F, 0xA8, 0x20, 0x31, 0x00,  // 0x1D1D ППКОП 1
      0xA8, 0xA9, 0x2D, 0xA8, 0x00,                    // 0x1D25 ПУ-П
      0xFF,
  };
  EXPECT_EQ(bytesAt(bank, 0x1D08, texts.size()), texts);
  EXPECT_EQ(summary.storedTexts, 7);
  EXPECT_EQ(summary.sharedTexts, 5);
}

TEST(ImageEncoder, DetectorFields) {
  test::ConfigFolder f;
  f.writeConfig(R"([ПРИБОРЫ]
ПУ-П=-4
[ЗОНА]
1=ЗОНА 1
3=СКЛАД
4=ОЧЕНЬ ДЛИННОЕ ИМЯ ЗОНЫ
5=СКЛАД
33=ЗОНА 33
256=ПОСЛЕДНЯЯ
)");
  struct Row {
    const char* type;
    const char* zone;
    const char* state;
    Bytes first;  // bytes 0 and 1 of the entry
  };
  const std::vector<Row> rows = {
      {"ТЕПЛОВОЙ", "ЗОНА 1", "ВКЛ", {0x00, 0x01}},     // first zone
      {"РУЧНОЙ", "ПОСЛЕДНЯЯ", "ВЫКЛ", {0x87, 0xFA}},   // last zone: value 255
      {"СВЕТОВОЙ", "НЕТ ТАКОЙ", "ВКЛ", {0x08, 0x03}},  // no zone: value 256
      {"СВЕТОВОЙ", "НЕТ ТАКОЙ", "", {0x88, 0x03}},
      {"ОХРАНА", "СКЛАД", "вкл", {0x80, 0x15}},   // first of two zones; "вкл" is off
      {"ИЗВЕЩАТЕЛЬ", "", "ВКЛ", {0x08, 0x00}},    // empty zone: no zone, not zone 2 unnamed
      {"БКА", "склад", "ВКЛ", {0x08, 0x07}},      // zone names match exactly
      {"ШЛЕЙФ", "ЗОНА 33", "ВКЛ", {0x01, 0x06}},  // zone value 32: bit 0 of byte 0
      {"КОНТАКТ", "СКЛАД", "ВЫКЛ", {0x80, 0x14}},
      {"ДЫМОВОЙ", "ЗОНА 1", "ВКЛ", {0x00, 0x00}},
      {"ТЕХНОЛОГ", "ЗОНА 1", "ВКЛ", {0x00, 0x05}},
      {"ДЫМОВОЙ", "ОЧЕНЬ ДЛИННОЕ ИМЯ ЗОНЫ", "ВКЛ", {0x00, 0x18}},  // the whole name matches
  };
  QString table;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    table += QStringLiteral("[И01-%1]\nТИП=%2\nЗОНА=%3\nТЕКСТ=A\nСОСТОЯНИЕ=%4\n")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(QString::fromUtf8(rows[i].type), QString::fromUtf8(rows[i].zone),
                      QString::fromUtf8(rows[i].state));
  }
  f.writeTable(0, table.toUtf8().constData());

  ConfigImage image;
  buildFromFiles(f, image);
  const auto bank = image.bytes();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].type);
    // Every entry points at the one copy of "A" at the start of the text area.
    EXPECT_EQ(bytesAt(bank, 4 * i, 4), (Bytes{rows[i].first[0], rows[i].first[1], 0x19, 0x06}));
  }
  // A name of more than 16 characters is cut to 16 and leaves the next name whole.
  EXPECT_EQ(bytesAt(bank, 0x0906 + 3 * 16, 32),
            (Bytes{0x4F, 0xAB, 0x45, 0x48, 0x62, 0x20, 0xE0, 0xA7,
                   0xA5, 0x48, 0x48, 0x4F, 0x45, 0x20, 0xA5, 0x4D,  // "ОЧЕНЬ ДЛИННОЕ ИМ"
                   0x43, 0x4B, 0xA7, 0x41, 0xE0, 0x20, 0x20, 0x20,
                   0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}));  // "СКЛАД"
}

// The decoder writes an empty ЗОНА for a detector in no zone: it must go back as no zone (256),
// not into some zone that happens to have no name.
TEST(ImageEncoder, EmptyDetectorZoneIsNoZoneWhateverNamesAreEmpty) {
  struct Case {
    const char* what;
    std::vector<int> unnamed;  // zones without a name
    bool noneNamed = false;
  };
  const Case cases[] = {
      {"every zone named", {}},
      {"zone 1 unnamed", {1}},
      {"zones 7 and 200 unnamed", {7, 200}},
      {"zone 256 unnamed", {256}},
      {"no zone named", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::MemorySource source;
    source.counts[0] = QStringLiteral("-4");
    for (int zone = 1; zone <= 256; ++zone) {
      const bool unnamed = c.noneNamed || std::ranges::find(c.unnamed, zone) != c.unnamed.end();
      source.zones << (unnamed ? QString() : QStringLiteral("ЗОНА %1").arg(zone));
    }
    source.detector(0, 4, 1, 1) = {QStringLiteral("ТЕПЛОВОЙ"), QString(), QStringLiteral("A"),
                                   QStringLiteral("ВКЛ")};
    source.detector(0, 4, 1, 2) = {QStringLiteral("РУЧНОЙ"), QString(), QStringLiteral("B"),
                                   QStringLiteral("ВЫКЛ")};
    // A named zone still matches.
    source.detector(0, 4, 2, 1) = {QStringLiteral("ДЫМОВОЙ"), QStringLiteral("ЗОНА 3"),
                                   QStringLiteral("C"), QStringLiteral("ВКЛ")};
    test::ConfigFolder f;
    f.writeConfig("[ПРИБОРЫ]\nПУ-П=-4\n");
    const IniFile config(f.config());
    ConfigImage image;
    EncodeConfigBank(image, config, source);
    const auto bank = image.bytes();
    EXPECT_EQ(bytesAt(bank, 0x000, 2), (Bytes{0x08, 0x01}));  // on, zone value 256, heat
    EXPECT_EQ(bytesAt(bank, 0x004, 2), (Bytes{0x88, 0x02}));  // off, zone value 256, manual
    EXPECT_EQ(bytesAt(bank, 0x3F0, 2), (Bytes{0x88, 0x00}));  // the console's name: no zone
    if (!c.noneNamed) {
      EXPECT_EQ(bytesAt(bank, 0x100, 2), (Bytes{0x00, 0x10}));  // zone 3
    }
  }
}

TEST(ImageEncoder, RowsOfTheFourLastSlotsAreNotRead) {
  test::MemorySource source;
  source.counts[0] = QStringLiteral("-4");
  for (int slot = 60; slot < 64; ++slot) {
    source.detector(0, 4, 1, slot + 1).text = QStringLiteral("X");
    source.detector(0, 4, 4, slot + 1).text = QStringLiteral("Y");
  }
  const IniFile config(QDir::temp().filePath(QStringLiteral("kalvo-no-such-config.cnf")));
  ConfigImage image;
  const EncodeSummary summary = EncodeConfigBank(image, config, source);
  const auto bank = image.bytes();
  EXPECT_EQ(bytesAt(bank, 0x0F0, 16), (Bytes{0x87, 0xF8, 0xFF, 0xFF, 0x87, 0xF8, 0xFF, 0xFF, 0x80,
                                             0x00, 0x00, 0x00, 0x87, 0xF8, 0xFF, 0xFF}));
  // Line 4: the device name, the empty entry, the relay, the header.
  EXPECT_EQ(bytesAt(bank, 0x3F0, 16), (Bytes{0x88, 0x00, 0x19, 0x06, 0x87, 0xF8, 0xFF, 0xFF, 0x80,
                                             0x00, 0x00, 0x00, 0x09, 0x00, 0x03, 0x06}));
  EXPECT_EQ(summary.storedTexts, 1);
}

// ---- Relays and modules

TEST(ImageEncoder, RelayRecords) {
  test::ConfigFolder f;
  f.writeConfig(R"([ПРИБОРЫ]
ПУ-П=-4
[ЗОНА]
1=ЗОНА 1
3=СКЛАД
5=СКЛАД
33=ЗОНА 33
256=ПОСЛЕДНЯЯ
[БРВУ 11]
РЕЖИМ=1 В ЗОНЕ
ЗОНА=В ЛЮБОЙ
[БРВУ 12]
РЕЖИМ=ПО ОТКАЗУ
[БРВУ 13]
РЕЖИМ=1 В ГРУППЕ
ЗОНА=0
[БРВУ 14]
РЕЖИМ=1 В ГРУППЕ
[БРВУ 15]
РЕЖИМ=ПОЖАР
ЗАДЕРЖКА=45
ИМПУЛЬС=1
КОНТРОЛЬ=1
ТУШЕНИЕ=1
[БРВУ 16]
РЕЖИМ=ОПОВЕЩ
[БРВУ 17]
РЕЖИМ=2 В ЗОНЕ
ЗОНА=СКЛАД
[БРВУ 18]
РЕЖИМ=2 В ГРУППЕ
ЗОНА=7
ЗАДЕРЖКА=7
[БРВУ 21]
РЕЖИМ=ПО ОТКАЗУ
ЗОНА=ПОСЛЕДНЯЯ
[БРВУ 22]
РЕЖИМ=1 В ЗОНЕ
ЗОНА=ЗОНА 1
[БРВУ 23]
РЕЖИМ=НЕТ
ЗАДЕРЖКА=10
[БРВУ 24]
ЗАДЕРЖКА=10
[БРВУ 25]
РЕЖИМ=пожар
[БРВУ 26]
РЕЖИМ=ПОЖАР
ИМПУЛЬС=0
КОНТРОЛЬ=0
ТУШЕНИЕ=0
[БРВУ 68]
РЕЖИМ=ПОЖАР
[РЕЛЕ 01]
РЕЖИМ=1 В ЗОНЕ
ЗОНА=ЗОНА 33
[РЕЛЕ 04]
РЕЖИМ=ОПОВЕЩ
ЗАДЕРЖКА=45
)");
  ConfigImage image;
  buildFromFiles(f, image);
  const auto bank = image.bytes();
  const std::vector<std::pair<std::size_t, Bytes>> relays = {
      {0x400, {0xE1, 0xFF, 0x00, 0x00}},  // a zone no zone is named: any zone
      {0x404, {0x80, 0x00, 0x00, 0x00}},  // a zone mode without a zone
      {0x408, {0xC1, 0x00, 0x00, 0x00}},  // group 1
      {0x40C, {0x80, 0x00, 0x00, 0x00}},  // a group mode without a group
      {0x410, {0x24, 0x00, 0x00, 0x16}},  // pulse, line control, extinguishing; delay 45 -> 22
      {0x414, {0xB1, 0x00, 0x00, 0x00}},
      {0x418, {0xF1, 0x02, 0x00, 0x00}},  // the first of two zones named alike
      {0x41C, {0xD1, 0x00, 0x07, 0x03}},
      {0x420, {0x91, 0xFF, 0x00, 0x00}},  // the last zone is never matched
      {0x424, {0xE1, 0x00, 0x00, 0x00}},  // the first zone
      {0x428, {0x80, 0x00, 0x00, 0x00}},  // "НЕТ"
      {0x42C, {0x80, 0x00, 0x00, 0x00}},  // no mode
      {0x430, {0x80, 0x00, 0x00, 0x00}},  // a mode not in the list
      {0x434, {0xA1, 0x00, 0x00, 0x00}},
      {0x438, {0x80, 0x00, 0x00, 0x00}},  // no section
      {0x4BC, {0xA1, 0x00, 0x00, 0x00}},  // relay 8 of unit 6
      {0x0F8, {0xE1, 0x20, 0x00, 0x00}},  // line 1's relay: zone 33
      {0x1F8, {0x80, 0x00, 0x00, 0x00}},
      {0x3F8, {0xB1, 0x00, 0x00, 0x16}},  // line 4's relay, just before the header
  };
  for (const auto& [address, bytes] : relays) {
    EXPECT_EQ(bytesAt(bank, address, 4), bytes) << std::hex << address;
  }
  EXPECT_EQ(bytesAt(bank, 0x4C0, 0x40), Bytes(0x40, 0xFF));
}

TEST(ImageEncoder, ModulesOutsideTheCompositionAreLeftOut) {
  test::ConfigFolder f;
  f.writeConfig(R"([ПРИБОРЫ]
ПУ-П=-8
ППКП1=-4
[БКА]
АДРЕС 1=A12-05
АДРЕС 2=A25-01
АДРЕС 3=A15-01
АДРЕС 4=
АДРЕС 5=A08-60
АДРЕС 64=A01-01
[A12-05]
РЕЖИМ=ПОЖАР
[A25-01]
РЕЖИМ=ПОЖАР
[A01-01]
РЕЖИМ=ОПОВЕЩ
ЗАДЕРЖКА=45
)");
  ConfigImage image;
  buildFromFiles(f, image);
  const auto bank = image.bytes();
  test::ExpectedBank e;  // the module table, 0x0D00 to 0x0EFF, of A = 0x0C00
  e.repeat(0x0D00, 64, kNoModule);
  e.put(0x0D00, {0xA1, 0x00, 0x00, 0x00, 0x09, 0x04, 0xFF, 0xFF});  // line index 7 + 2
  // 2: panel 2 is absent; 3: panel 1 has no line 5; 4: empty.
  e.put(0x0D20, {0x80, 0x00, 0x00, 0x00, 0x07, 0x3B, 0xFF, 0xFF});  // no section: no relay
  e.put(0x0EF8, {0xB1, 0x00, 0x00, 0x16, 0x00, 0x00, 0xFF, 0xFF});
  EXPECT_EQ(bytesAt(bank, 0x0D00, 0x200), bytesAt(e.bytes, 0x0D00, 0x200));
}

// ---- Directions

const char* const kDirectionConfig = R"([ПРИБОРЫ]
ПУ-П=-8
ППКП1=-8
[ЗОНА]
1=ЗОНА 1
2=ДВОР
3=СКЛАД
7=ДВОР
[НАПРАВЛЕНИЕ 1]
ЗОНА=ДВОР
ЗАПУСК=СЦЕН 05
РЕЗЕРВ=РЕЛЕ 13
ТЕХНОЛ=БРВУ 27
БДУ 01=12/05
БДУ 03=07/60
[НАПРАВЛЕНИЕ 3]
ЗОНА=НИГДЕ
[РЕЛЕ 13]
РЕЖИМ=ПОЖАР
ЗАДЕРЖКА=21
[БРВУ 27]
ЗАДЕРЖКА=45
[РЕЛЕ 01]
РЕЖИМ=1 В ЗОНЕ
ЗОНА=ДВОР
)";

TEST(ImageEncoder, Directions) {
  test::ConfigFolder f;
  f.writeConfig(kDirectionConfig);
  f.writeTable(0, "[И01-01]\nЗОНА=ДВОР\nТЕКСТ=X\n");
  ConfigImage image;
  buildFromFiles(f, image);
  const auto bank = image.bytes();

  test::ExpectedBank e;  // the direction page of A = 0x1000
  e.repeat(0x1400, 8, kUndefinedDirection);
  e.put(0x1400, {0x00, 0x06,                // the later of two zones named ДВОР
                 0x04, 0x00,                // scenario 05, no delay
                 0x8A, 0x0A,                // relay 3 of panel 1, its delay 21 halved
                 0xD6, 0x16,                // relay 7 of unit 2, its delay 45 halved
                 0x09, 0x04, 0xFF, 0x00,    // БДУ 12/05, none
                 0x06, 0x3B, 0x00, 0x01});  // БДУ 07/60
  e.put(0x1420, {0x00, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00,
                 0x00, 0x01});
  EXPECT_EQ(bytesAt(bank, 0x1400, 0x100), bytesAt(e.bytes, 0x1400, 0x100));
  // A relay and a detector with that zone name take the earlier zone.
  EXPECT_EQ(bytesAt(bank, 0x0F8, 4), (Bytes{0xE1, 0x01, 0x00, 0x00}));
  EXPECT_EQ(bytesAt(bank, 0x000, 2), (Bytes{0x80, 0x08}));
}

// The zone grid may hold names typed after the last save: directions match them like everything
// else, not the file's older names.
TEST(ImageEncoder, DirectionsUseTheSameZoneNamesAsEverythingElse) {
  class TypedZones : public FileEncoderSource {
   public:
    using FileEncoderSource::FileEncoderSource;
    QStringList zoneNames() override {
      QStringList names = FileEncoderSource::zoneNames();
      names[8] = QStringLiteral("ДВОР");  // zone 9, not yet saved
      return names;
    }
  };
  test::ConfigFolder f;
  f.writeConfig(kDirectionConfig);
  const IniFile config(f.config());
  TypedZones source(f.config());
  ConfigImage image;
  EncodeConfigBank(image, config, source);
  const auto bank = image.bytes();
  EXPECT_EQ(bank[0x1401], 8);                                           // the direction: zone 9
  EXPECT_EQ(bytesAt(bank, 0x0F8, 4), (Bytes{0xE1, 0x01, 0x00, 0x00}));  // the relay: zone 2
  // Zone names of A = 0x1000, N = 1: from 0x1508.
  EXPECT_EQ(bytesAt(bank, 0x1508 + 8 * 16, 4), (Bytes{0xE0, 0x42, 0x4F, 0x50}));  // "ДВОР"
}

// ---- Smoke-control table

TEST(ImageEncoder, SmokeSections) {
  struct Case {
    const char* name;
    const char* config;
    std::vector<std::pair<std::size_t, Bytes>> written;  // all else of the page stays 0xFF
  };
  // Composition console "-8", ППКП1 "-8": the smoke page is 0x1300.
  const std::vector<Case> cases = {
      {"only section 2, in slot 1",
       R"([ПРИБОРЫ]
ПУ-П=-8
ППКП1=-8
[СЕКЦИЯ 2]
ВЕНТ. ВЫТЯЖНОЙ 1=ППКП3/05
ВЕНТ. ВЫТЯЖНОЙ 2=БРВУ2/07
ВЕНТ. ПРИТОЧНЫЙ 1=БКА12/05
ВЕНТ. ПРИТОЧНЫЙ 2=ПУ-П /04
УПРАВЛЕНИЕ ЛИФТАМИ 1=
ОПОВЕЩЕНИЕ 2=СИРЕНА
Э.М. КЛАПАН 01_РЕЛЕ=ППКП8/08
Э.М. КЛАПАН 56_РЕЛЕ=БКА88/60
)",
       {{0x1300, {0x35, 0xFF, 0xA7, 0xFF, 0x12, 0x05, 0x04, 0xFF}},
        {0x1310, {0x88, 0xFF}},
        {0x137E, {0x88, 0x3C}}}},
      {"both sections",
       R"([ПРИБОРЫ]
ПУ-П=-8
ППКП1=-8
[СЕКЦИЯ 2]
ОПОВЕЩЕНИЕ 1=ПУ-П /02
[СЕКЦИЯ 1]
Э.М. КЛАПАН 56_РЕЛЕ=БРВУ6/01
)",
       {{0x137E, {0xE1, 0xFF}}, {0x138C, {0x02, 0xFF}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ConfigFolder f;
    f.writeConfig(c.config);
    ConfigImage image;
    buildFromFiles(f, image);
    test::ExpectedBank e;
    for (const auto& [address, bytes] : c.written) {
      for (std::size_t i = 0; i < bytes.size(); ++i) e.bytes[address + i] = bytes[i];
    }
    EXPECT_EQ(bytesAt(image.bytes(), 0x1300, 0x100), bytesAt(e.bytes, 0x1300, 0x100));
  }
}

// On a console of 4 lines alone the smoke page ends at 0x7FF, whose fixed 0x05 stays only while
// the last address of slot 2 is not written.
TEST(ImageEncoder, FixedByteUnderTheSmokeTableOfAFourLineConsole) {
  struct Case {
    const char* name;
    const char* smoke;
    Bytes at77E;
    Bytes at7FE;
  };
  const std::vector<Case> cases = {
      {"no section", "", {0xFF, 0xFF}, {0xFF, 0x05}},
      {"relay output in slot 2",
       "[СЕКЦИЯ 1]\nВЕНТ. ВЫТЯЖНОЙ 1=ПУ-П /01\n[СЕКЦИЯ 2]\nЭ.М. КЛАПАН 56_РЕЛЕ=ПУ-П /03\n",
       {0xFF, 0xFF},
       {0x03, 0xFF}},
      {"module in slot 2",
       "[СЕКЦИЯ 1]\nВЕНТ. ВЫТЯЖНОЙ 1=ПУ-П /01\n[СЕКЦИЯ 2]\nЭ.М. КЛАПАН 56_РЕЛЕ=БКА01/07\n",
       {0xFF, 0xFF},
       {0x01, 0x07}},
      {"section 2 alone, in slot 1",
       "[СЕКЦИЯ 2]\nЭ.М. КЛАПАН 56_РЕЛЕ=ПУ-П /03\n",
       {0x03, 0xFF},
       {0xFF, 0x05}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ConfigFolder f;
    f.writeConfig((std::string("[ПРИБОРЫ]\nПУ-П=-4\n") + c.smoke).c_str());
    ConfigImage image;
    buildFromFiles(f, image);
    EXPECT_EQ(bytesAt(image.bytes(), 0x77E, 2), c.at77E);
    EXPECT_EQ(bytesAt(image.bytes(), 0x7FE, 2), c.at7FE);
  }
}

// ---- Refusals: nothing is written, nothing changes

void fillImage(ConfigImage& image) {
  for (std::size_t i = 0; i < image.bytes().size(); ++i) {
    image.bytes()[i] = static_cast<std::uint8_t>(i * 7 + 1);
  }
}

TEST(ImageEncoder, RefusedBuildsWriteNothing) {
  struct Case {
    const char* name;
    const char* config;
    std::function<void(const test::ConfigFolder&)> prepare;
    std::function<void(const std::exception&)> check;
  };
  const auto kind = [](EncodeError::Kind expected) {
    return [expected](const std::exception& e) {
      const auto* refusal = dynamic_cast<const EncodeError*>(&e);
      ASSERT_NE(refusal, nullptr) << e.what();
      EXPECT_EQ(refusal->kind(), expected);
    };
  };
  const auto conversion = [](const char* field) {
    return [field](const std::exception& e) {
      const auto* error = dynamic_cast<const ConvertError*>(&e);
      ASSERT_NE(error, nullptr) << e.what();
      EXPECT_EQ(error->message(),
                QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(field)));
    };
  };
  const auto nothing = [](const test::ConfigFolder&) {};
  const std::vector<Case> cases = {
      {"console absent", "[ПРИБОРЫ]\nПУ-П=НЕТ\nППКП1=-8\n", nothing,
       [](const std::exception& e) {
         const auto* refusal = dynamic_cast<const EncodeError*>(&e);
         ASSERT_NE(refusal, nullptr) << e.what();
         EXPECT_EQ(refusal->kind(), EncodeError::Kind::NoConsole);
         EXPECT_EQ(refusal->message(),
                   QStringLiteral("Запись в ПУ-П отменена: в составе комплекса ПУ-П указан как "
                                  "\"НЕТ\". Пустой образ стёр бы конфигурацию ПУ-П."));
       }},
      {"no composition at all", "[СИСТЕМА]\nНАИМЕНОВАНИЕ=КАЛВО\n", nothing,
       kind(EncodeError::Kind::NoConsole)},
      {"direction target out of range", "[ПРИБОРЫ]\nПУ-П=-8\n[НАПРАВЛЕНИЕ 2]\nЗАПУСК=БРВУ 71\n",
       nothing, kind(EncodeError::Kind::InvalidValue)},
      {"module digits", "[ПРИБОРЫ]\nПУ-П=-8\n[БКА]\nАДРЕС 3=Ax2-05\n", nothing, conversion("x")},
      {"smoke output digits", "[ПРИБОРЫ]\nПУ-П=-8\n[СЕКЦИЯ 1]\nОПОВЕЩЕНИЕ 1=ППКП3/5\n", nothing,
       conversion("5")},
      {"БДУ digits", "[ПРИБОРЫ]\nПУ-П=-8\n[НАПРАВЛЕНИЕ 1]\nБДУ 02=1/05\n", nothing,
       conversion("/")},
      {"unreadable detector table", "[ПРИБОРЫ]\nПУ-П=-8\n",
       [](const test::ConfigFolder& f) { QDir().mkdir(f.table(0)); },
       [](const std::exception& e) {
         const auto* error = dynamic_cast<const Error*>(&e);
         ASSERT_NE(error, nullptr) << e.what();
         EXPECT_TRUE(error->message().contains(QStringLiteral("obj.tb0"))) << e.what();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ConfigFolder f;
    f.writeConfig(c.config);
    c.prepare(f);
    test::writeBytes(f.bin(), "earlier build");
    ConfigImage image;
    fillImage(image);
    const Bytes before(image.bytes().begin(), image.bytes().end());
    try {
      buildFromFiles(f, image);
      ADD_FAILURE() << "the build went through";
    } catch (const std::exception& e) {
      c.check(e);
    }
    EXPECT_EQ(test::readBytes(f.bin()), QByteArray("earlier build"));
    EXPECT_TRUE(sameBytes(image.bytes(), before));
  }
}

// The console holds the console and the panels up to the first absent one, so a write refuses a
// present panel after an absent one, naming it and the absent panels before it. Absent panels at
// the end are no gap; the reading of a line count is the encoder's own (blanks dropped, any text
// but "НЕТ" present).
TEST(ImageEncoder, AWriteRefusesPanelsAfterAnAbsentOne) {
  struct Case {
    const char* name;
    std::vector<const char*> counts;  // console, then panels; the rest "НЕТ"
    std::optional<EncodeError::Kind> refusal;
    const char* message;
  };
  using Kind = EncodeError::Kind;
  const std::vector<Case> cases = {
      {"console alone", {"-8"}, std::nullopt, ""},
      {"absent panels at the end", {"-4", "-8", "-4"}, std::nullopt, ""},
      {"all present, as the decoder writes them",
       {"-8", " -8", " -4", "-8", "-8", "-8", "-8", "-8", "24 зн."},
       std::nullopt,
       ""},
      {"one panel after one absent",
       {"-8", "НЕТ", "-8"},
       Kind::PanelAfterGap,
       "Запись в ПУ-П отменена: прибор ППКП2 указан в составе комплекса после отсутствующего "
       "(\"НЕТ\") ППКП1. ПУ-П хранит приборы только подряд, до первого отсутствующего, поэтому "
       "извещатели, реле и шаги сценариев прибора ППКП2 в его память не попадут. Задайте число "
       "шлейфов для ППКП1 или перенесите ППКП2 выше, на место отсутствующего прибора."},
      {"one panel after two absent",
       {"-8", "НЕТ", "НЕТ", "-4"},
       Kind::PanelAfterGap,
       "Запись в ПУ-П отменена: прибор ППКП3 указан в составе комплекса после отсутствующих "
       "(\"НЕТ\") ППКП1, ППКП2. ПУ-П хранит приборы только подряд, до первого отсутствующего, "
       "поэтому извещатели, реле и шаги сценариев прибора ППКП3 в его память не попадут. Задайте "
       "число шлейфов для ППКП1, ППКП2 или перенесите ППКП3 выше, на места отсутствующих "
       "приборов."},
      {"two panels after one absent",
       {"-8", "-8", "НЕТ", " -8", "24 зн."},
       Kind::PanelAfterGap,
       "Запись в ПУ-П отменена: приборы ППКП3, ППКП4 указаны в составе комплекса после "
       "отсутствующего (\"НЕТ\") ППКП2. ПУ-П хранит приборы только подряд, до первого "
       "отсутствующего, поэтому извещатели, реле и шаги сценариев приборов ППКП3, ППКП4 в его "
       "память не попадут. Задайте число шлейфов для ППКП2 или перенесите ППКП3, ППКП4 выше, на "
       "место отсутствующего прибора."},
      {"a gap before each of two panels, absent ones at the end",
       {"-8", "НЕТ", "-8", "НЕТ", "-4", "НЕТ"},
       Kind::PanelAfterGap,
       "Запись в ПУ-П отменена: приборы ППКП2, ППКП4 указаны в составе комплекса после "
       "отсутствующих (\"НЕТ\") ППКП1, ППКП3. ПУ-П хранит приборы только подряд, до первого "
       "отсутствующего, поэтому извещатели, реле и шаги сценариев приборов ППКП2, ППКП4 в его "
       "память не попадут. Задайте число шлейфов для ППКП1, ППКП3 или перенесите ППКП2, ППКП4 "
       "выше, на места отсутствующих приборов."},
      {"the last panel after the one before it",
       {"-8", "-8", "-8", "-8", "-8", "-8", "-8", "НЕТ", "-4"},
       Kind::PanelAfterGap,
       "Запись в ПУ-П отменена: прибор ППКП8 указан в составе комплекса после отсутствующего "
       "(\"НЕТ\") ППКП7. ПУ-П хранит приборы только подряд, до первого отсутствующего, поэтому "
       "извещатели, реле и шаги сценариев прибора ППКП8 в его память не попадут. Задайте число "
       "шлейфов для ППКП7 или перенесите ППКП8 выше, на место отсутствующего прибора."},
      {"console absent",
       {"НЕТ", "-8"},
       Kind::NoConsole,
       "Запись в ПУ-П отменена: в составе комплекса ПУ-П указан как \"НЕТ\". Пустой образ стёр "
       "бы конфигурацию ПУ-П."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineCountTexts texts;
    texts.fill(QStringLiteral("НЕТ"));
    for (std::size_t i = 0; i < c.counts.size(); ++i) texts[i] = QString::fromUtf8(c.counts[i]);
    try {
      checkWritableComposition(texts);
      EXPECT_FALSE(c.refusal.has_value()) << "the composition went through";
    } catch (const EncodeError& e) {
      ASSERT_TRUE(c.refusal.has_value()) << e.what();
      EXPECT_EQ(e.kind(), *c.refusal);
      EXPECT_EQ(e.message().toStdString(), std::string(c.message));
    }
  }
}

TEST(ImageEncoder, UnwritableBinFileLeavesTheImage) {
  test::ConfigFolder f;
  f.writeConfig("[ПРИБОРЫ]\nПУ-П=-8\n");
  const IniFile config(f.config());
  FileEncoderSource source(f.config());
  ConfigImage image;
  fillImage(image);
  const Bytes before(image.bytes().begin(), image.bytes().end());
  const QString bin = f.file(QStringLiteral("no-such-folder/obj.bin"));
  try {
    BuildConfigImage(image, config, source, bin);
    ADD_FAILURE() << "the build went through";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unable to write to %1").arg(bin));
  }
  EXPECT_TRUE(sameBytes(image.bytes(), before));
}

TEST(ImageEncoder, TableOfTheWrongSizeIsRefused) {
  test::MemorySource source;
  source.counts[0] = QStringLiteral("-8");
  source.tables[0].resize(256);  // a table of 4 lines for a console of 8
  const IniFile config(QDir::temp().filePath(QStringLiteral("kalvo-no-such-config.cnf")));
  ConfigImage image;
  try {
    EncodeConfigBank(image, config, source);
    ADD_FAILURE() << "the build went through";
  } catch (const EncodeError& e) {
    EXPECT_EQ(e.kind(), EncodeError::Kind::TableSize);
  }
  EXPECT_TRUE(sameBytes(image.bytes(), Bytes(0x10000, 0xFF)));
}

// The largest composition leaves 8,938 bytes for texts (0x5D16 to 0x7FFF). The texts placed here
// fill them exactly: 422 texts of 20 characters and one of 6 on the console, then the nine device
// names (5 + 8 x 8 bytes).
TEST(ImageEncoder, TextAreaEndsAt7FFF) {
  struct Case {
    const char* name;
    int longTexts;         // distinct 20-character texts on the console
    const char* lastText;  // one more text after them, none when empty
    const char* overflowOwner;
    int needed;
    int free;
  };
  const std::vector<Case> cases = {
      {"exactly full", 422, "ABCDEF", nullptr, 0, 0},
      {"one byte over, at the last device name", 422, "ABCDEFG", "название прибора ППКОП 8", 8, 7},
      {"over at a detector", 426, "", "извещатель И08-06", 21, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::MemorySource source;
    source.counts.fill(QStringLiteral("-8"));
    for (int i = 0; i <= c.longTexts; ++i) {
      const bool last = i == c.longTexts;
      if (last && std::string(c.lastText).empty()) break;
      source.detector(0, 8, i / 60 + 1, i % 60 + 1).text =
          last ? QString::fromUtf8(c.lastText) : QStringLiteral("%1").arg(i, 20, 10, QChar('0'));
    }
    const test::ConfigFolder f;
    f.writeConfig("[ПРИБОРЫ]\nПУ-П=-8\n");
    const IniFile config(f.config());
    ConfigImage image;
    try {
      const EncodeSummary summary = BuildConfigImage(image, config, source, f.bin());
      ASSERT_EQ(c.overflowOwner, nullptr) << "the build went through";
      EXPECT_EQ(summary.textAreaStart, 0x5D16u);
      EXPECT_EQ(summary.textAreaNext, 0x8000u);
      EXPECT_EQ(bytesAt(image.bytes(), 0x7FF8, 8),
                (Bytes{0xA8, 0xA8, 0x4B, 0x4F, 0xA8, 0x20, 0x38, 0x00}));  // "ППКОП 8"
      EXPECT_EQ(test::readBytes(f.bin()).size(), 0x8000);
    } catch (const EncodeError& e) {
      ASSERT_NE(c.overflowOwner, nullptr) << e.what();
      EXPECT_EQ(e.kind(), EncodeError::Kind::TextAreaFull);
      EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.overflowOwner))) << e.what();
      EXPECT_TRUE(e.message().contains(QStringLiteral("(8938 байт)"))) << e.what();
      EXPECT_TRUE(e.message().contains(
          QStringLiteral("требует %1 байт, свободно %2").arg(c.needed).arg(c.free)))
          << e.what();
      EXPECT_FALSE(QFileInfo::exists(f.bin()));
      EXPECT_TRUE(sameBytes(image.bytes(), Bytes(0x10000, 0xFF)));
    }
  }
}

}  // namespace
}  // namespace kalvo
