/*
 * Builds console images by hand: the constructor lays down the state of a freshly written
 * configuration bank for one composition. Later calls then overwrite single records at addresses
 * from ImageLayout. Texts are appended at a cursor that starts at the layout's text area, and a
 * record holds only the text's 16-bit address, so several records can point at one text.
 * sampleImage and fullImage use the builder to fill records. They then copy the image and write
 * both archives and their position words directly.
 */
#include "tests/configurator/image/decoder/imagebuilder.h"

#include <stdexcept>
#include <vector>

#include "common/textcodec.h"
#include "configurator/image/lcdcharset.h"

namespace kalvo::test {
namespace {

// Converts each byte on its own, so the display text keeps the length of the Windows-1251 text.
QByteArray toDisplay(const QByteArray& ansi) {
  QByteArray display = ansi;
  for (char& c : display) c = static_cast<char>(AnsiToLcd(static_cast<std::uint8_t>(c)));
  return display;
}

}  // namespace

// layout_ is declared before textCursor_, so the layout exists when the cursor is set from its
// text area. The device names written below are the first texts, so every later text lies after
// them.
ImageBuilder::ImageBuilder(const Composition& composition)
    : layout_(computeLayout(composition)), textCursor_(layout_.textArea) {
  const auto bytes = image_.bytes();
  for (int index = 0; index < layout_.lineCount; ++index) {
    for (int slot = 0; slot < kSlotsPerLine; ++slot) {
      TDetectorEntry::empty().encode(bytes, layout_.slotAddress(index, slot));
    }
    TRelayRecord::none().encode(bytes, layout_.lineRelayAddress(index));
  }
  // Device 0 is the console and 1 to panelCount are the panels, hence the inclusive bound. For
  // example, Composition{8, {4, 8}} gives three names: "ПУ-П", "ППКОП 1" and "ППКОП 2".
  for (int device = 0; device <= layout_.panelCount; ++device) {
    const QByteArray name =
        device == 0 ? cp1251::encodeLossy(QStringLiteral("ПУ-П"))
                    : cp1251::encodeLossy(QStringLiteral("ППКОП ")) + QByteArray::number(device);
    TDetectorEntry entry;
    entry.zoneValue = 0;
    entry.textAddress = ansiText(name);
    entry.encode(bytes, layout_.deviceNameEntryAddress(device));
  }
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      TRelayRecord::none().encode(bytes, layout_.relayUnitRecord(unit, relay));
    }
  }
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    TModuleRecord::none().encode(bytes, layout_.moduleRecord(slot));
  }
  for (int k = 1; k <= kDirectionCount; ++k) {
    TDirectionRecord::undefined().encode(bytes, layout_.directionRecord(k));
  }
  // Every zone gets a blank-filled empty name, so only the zones a test names later carry text.
  for (int zone = 1; zone <= kZoneCount; ++zone) writeZoneName(bytes, layout_.zoneName(zone), {});
  writeLineTables(bytes, layout_);
  layout_.header().encode(bytes);
  writeFixedBytes(bytes);
}

std::uint16_t ImageBuilder::text(const QByteArray& display) {
  const auto address = static_cast<std::uint16_t>(textCursor_);
  const auto bytes = image_.bytes();
  // The text needs its bytes plus the terminating 0. For example, with the cursor 5 bytes before
  // textAreaEnd, a 4-byte text fits exactly (cursor + 4 + 1 equals the end), but a 5-byte one
  // throws. Nothing is written when it throws.
  if (textCursor_ + static_cast<std::size_t>(display.size()) + 1 > layout_.textAreaEnd) {
    throw std::length_error("text area full");
  }
  for (const char c : display) bytes[textCursor_++] = static_cast<std::uint8_t>(c);
  bytes[textCursor_++] = 0;
  return address;
}

std::uint16_t ImageBuilder::ansiText(const QByteArray& ansi) { return text(toDisplay(ansi)); }

void ImageBuilder::zoneName(int zone, const QByteArray& ansi) {
  writeZoneName(image_.bytes(), layout_.zoneName(zone), ansi);
}

void ImageBuilder::detector(int device, int line, int number, const TDetectorEntry& entry) {
  // number counts from 1 and slots from 0, so detector 1 goes into slot 0 of the line index that
  // (device, line) maps to.
  entry.encode(image_.bytes(), layout_.slotAddress(layout_.lineIndex(device, line), number - 1));
}

void ImageBuilder::detector(int device, int line, int number, int type, int zoneValue,
                            const QByteArray& ansi) {
  TDetectorEntry entry;
  // The short form always writes a detector that is switched on, with a fresh text even when an
  // equal text already exists.
  entry.switchedOff = false;
  entry.type = static_cast<std::uint8_t>(type);
  entry.zoneValue = static_cast<std::uint16_t>(zoneValue);
  entry.textAddress = ansiText(ansi);
  detector(device, line, number, entry);
}

void ImageBuilder::lineRelay(int device, int line, const TRelayRecord& record) {
  record.encode(image_.bytes(), layout_.lineRelayAddress(layout_.lineIndex(device, line)));
}

void ImageBuilder::unitRelay(int unit, int relay, const TRelayRecord& record) {
  record.encode(image_.bytes(), layout_.relayUnitRecord(unit, relay));
}

void ImageBuilder::module(int slot, const TModuleRecord& record) {
  record.encode(image_.bytes(), layout_.moduleRecord(slot));
}

void ImageBuilder::direction(int number, const TDirectionRecord& record) {
  record.encode(image_.bytes(), layout_.directionRecord(number));
}

void ImageBuilder::smokeOutput(int slot, int index, const TOutputAddress& output) {
  // The outputs of a smoke section lie back to back, so output index starts kSize * index bytes
  // after the section's slot.
  output.encode(image_.bytes(),
                layout_.smokeSlot(slot) + TOutputAddress::kSize * static_cast<std::size_t>(index));
}

void ImageBuilder::scenario(int number, const TScenarioRecord& record) {
  // Scenario records lie in the menu bank at kScenarioTableOffset, not in the configuration bank
  // the other records use.
  record.encode(image_.bytes(),
                scenarioRecordAddress(MenuBank.start + kScenarioTableOffset, number));
}

void ImageBuilder::bytes(std::size_t address, std::initializer_list<std::uint8_t> values) {
  for (const std::uint8_t v : values) image_.set(address++, v);
}

TRelayRecord relayFromBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  const std::uint8_t bytes[] = {b0, b1, b2, b3};
  // The result of decode is dereferenced directly, so callers pass four bytes that decode accepts
  // as a relay record.
  return *TRelayRecord::decode(bytes, 0);
}

}  // namespace kalvo::test

namespace kalvo::test {
namespace {

QByteArray ansiOf(const QString& text) { return cp1251::encodeLossy(text); }

constexpr std::size_t kArchiveRecordSize = 8;

// Each record is 8 bytes at base + 8 * k, so k = 999 lands 7992 bytes past base. Only byte 3 (k %
// 60), the source and the event vary from record to record.
void archiveRecord(ConfigImage& image, std::size_t base, int k, std::uint8_t source,
                   std::uint8_t event) {
  const std::uint8_t bytes[] = {0x17, 0x05,   0x09,  static_cast<std::uint8_t>(k % 60),
                                0x24, source, event, 0xFF};
  for (std::size_t i = 0; i < kArchiveRecordSize; ++i) {
    image.set(base + 8 * static_cast<std::size_t>(k) + i, bytes[i]);
  }
}

// A 16-bit big-endian word in the two bytes just before the archive. For example, 500 = 0x01F4
// writes 0x01 at base - 2 and 0xF4 at base - 1.
void positionWord(ConfigImage& image, std::size_t base, int position) {
  image.set(base - 2, static_cast<std::uint8_t>(position >> 8));
  image.set(base - 1, static_cast<std::uint8_t>(position & 0xFF));
}

// The casts keep only the low 8 bits of code, index and delay.
TScenarioStep step(bool off, int code, int index, int delay) {
  return {off, static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(index),
          static_cast<std::uint8_t>(delay)};
}

}  // namespace

ConfigImage sampleImage() {
  ImageBuilder b(Composition{8, {4, 8}});  // line indexes 0-7, 8-11, 12-19; relay-unit code 0x18
  for (int zone = 1; zone <= 40; ++zone) {
    b.zoneName(zone, ansiOf(QStringLiteral("ЗОНА %1").arg(zone)));
  }
  b.zoneName(200, ansiOf(QStringLiteral("ЛЕСТНИЦА 2")));
  const std::uint16_t shared = b.ansiText(ansiOf(QStringLiteral("ДЫМ В КОРИДОРЕ")));
  // n counts detectors over all lines. Numbers 1, 8, …, 57 give 9 per line, 180 over the 20 lines.
  // Every third detector is switched off, every fifth from n = 4 has zone value 256, and every
  // fourth shares one text address.
  int n = 0;
  for (int device = 0; device <= 2; ++device) {
    const int lines = b.layout().composition.linesOf(device);
    for (int line = 1; line <= lines; ++line) {
      for (int number = 1; number <= 60; number += 7) {
        TDetectorEntry e;
        e.switchedOff = (n % 3) == 0;
        e.type = static_cast<std::uint8_t>(n % 8);
        e.zoneValue = static_cast<std::uint16_t>(n % 5 == 4 ? 256 : n % 45);
        e.textAddress =
            n % 4 == 0 ? shared : b.ansiText(ansiOf(QStringLiteral("ДАТЧИК %1").arg(n)));
        b.detector(device, line, number, e);
        ++n;
      }
      b.lineRelay(
          device, line,
          relayFromBytes(static_cast<std::uint8_t>(0x10 * (line % 8) + (line % 2)),
                         static_cast<std::uint8_t>(line * 3), 2, static_cast<std::uint8_t>(line)));
    }
  }
  b.unitRelay(1, 1, relayFromBytes(0xA4, 0, 0, 15));
  b.unitRelay(2, 7, relayFromBytes(0x61, 0xFF, 0, 5));
  b.unitRelay(6, 8, relayFromBytes(0xD0, 0, 6, 0));
  // Line indexes by module slot, taken from the three devices' index ranges. The module addresses
  // become 11, 22, 33, 44 and 55.
  const std::uint8_t moduleLines[] = {0, 9, 11, 12, 19};
  for (int slot = 1; slot <= 5; ++slot) {
    TModuleRecord m;
    m.relay = relayFromBytes(static_cast<std::uint8_t>(0x10 * slot + 1), 4, 1, 3);
    m.lineIndex = moduleLines[slot - 1];
    m.zeroBasedAddress = static_cast<std::uint8_t>(slot * 11);
    b.module(slot, m);
  }
  TDirectionRecord d;
  d.zone = 3;
  d.start = {0x02, 0};          // scenario 03
  d.reserve = {0x8A, 1};        // relay 3 of panel 1
  d.technological = {0xD6, 0};  // relay 7 of unit 2
  d.bdu[0] = {0x09, 4};
  d.defined = true;
  b.direction(1, d);
  // d is reused: the reserve, technological and bdu fields are cleared so that direction 4 carries
  // none of direction 1's. defined stays true.
  d.start = {0x81, 2};
  d.reserve = {};
  d.technological = {};
  d.bdu = {};
  d.zone = 199;
  b.direction(4, d);
  b.smokeOutput(1, 0, TOutputAddress::relayOutput(2, 4));
  b.smokeOutput(1, 5, TOutputAddress::relayOutput(10, 1));
  b.smokeOutput(1, 8, TOutputAddress::module(2, 3, 7));
  b.smokeOutput(1, 9, TOutputAddress::relayOutput(0, 5));
  b.smokeOutput(2, 40, TOutputAddress::relayOutput(1, 2));
  TScenarioRecord s;
  s.modeByte = 0x71;
  s.groupOrZone = 5;
  s.steps[0] = step(false, 0x12, 6, 0);     // БКА23/07: valve 01 of section 1
  s.steps[1] = step(true, 0x18, 0x0A, 30);  // БРВУ2/03
  b.scenario(1, s);
  // The steps are cleared so scenario 2 has only its first step. Scenario 3 overwrites steps 0 to
  // 2, and scenario 64 keeps those steps with a new mode byte and zone 0.
  s.steps = {};
  s.steps[0] = step(false, 0x04, 0x3E, 0);  // ПУ-П /05: valve 02 of section 1
  s.groupOrZone = 199;
  b.scenario(2, s);
  s.modeByte = 0x41;
  s.groupOrZone = 2;
  s.steps[0] = step(false, 0x09, 0x3E, 10);  // ППКП1/02: valve 33 of section 2
  s.steps[1] = step(true, 0x10, 0x3E, 5);
  s.steps[2] = step(false, 0x17, 0x3B, 255);
  b.scenario(3, s);
  s.modeByte = 0x11;
  s.groupOrZone = 0;
  b.scenario(64, s);

  // A copy of the builder's image, so the archive writes below do not touch the builder.
  ConfigImage image = b.image();
  const std::size_t failures = MenuBank.start + kFailureArchiveOffset;
  const std::size_t fires = MenuBank.start + kFireArchiveOffset;
  const std::uint8_t events[] = {4, 0x85, 60, 61, 62, 63, 64, 65, 66, 72, 80, 85, 90, 71, 100};
  // Fifteen failure records: record 4 has source 0xA3, the others 8, 9 or 10 by k % 3.
  for (int k = 0; k < 15; ++k) {
    archiveRecord(image, failures, k, static_cast<std::uint8_t>(k == 4 ? 0xA3 : 8 + k % 3),
                  events[k]);
  }
  positionWord(image, failures, 14);
  for (int k = 0; k < 4; ++k) archiveRecord(image, fires, k, static_cast<std::uint8_t>(k), 72);
  // The fire archive holds records 0 to 3 and one at k = 999, 7992 bytes past its base, with the
  // empty records left between them.
  archiveRecord(image, fires, 999, 12, 5);
  positionWord(image, fires, 3);
  return image;
}

ConfigImage fullImage() {
  ImageBuilder b(Composition{8, {8, 8, 8, 8, 8, 8, 8, 8}});
  for (int zone = 1; zone <= kZoneCount; ++zone) {
    b.zoneName(zone, ansiOf(QStringLiteral("ПОМЕЩЕНИЕ %1").arg(zone)));
  }
  // The 400 texts are written before any detector, so a text area too small for them throws here.
  // The detectors then share them round-robin through n % 400.
  std::vector<std::uint16_t> texts;
  texts.reserve(400);
  for (int t = 0; t < 400; ++t) {
    texts.push_back(b.ansiText(ansiOf(QStringLiteral("ДАТЧИК %1 ЭТАЖ %2").arg(t).arg(t % 17))));
  }
  int n = 0;
  for (int device = 0; device <= kPanelCount; ++device) {
    for (int line = 1; line <= 8; ++line) {
      for (int number = 1; number <= kDetectorsPerLine; ++number) {
        TDetectorEntry e;
        e.switchedOff = n % 2 == 0;
        e.type = static_cast<std::uint8_t>(n % 8);
        // n % 256 keeps every zone value in 0 to 255, so this image writes no 256.
        e.zoneValue = static_cast<std::uint16_t>(n % 256);
        e.textAddress = texts[static_cast<std::size_t>(n) % texts.size()];
        b.detector(device, line, number, e);
        ++n;
      }
      b.lineRelay(device, line, relayFromBytes(0x61, static_cast<std::uint8_t>(line), 0, 4));
    }
  }
  for (int unit = 1; unit <= kRelayUnitCount; ++unit) {
    for (int relay = 1; relay <= kRelaysPerUnit; ++relay) {
      b.unitRelay(unit, relay, relayFromBytes(0x91, static_cast<std::uint8_t>(relay), 0, 1));
    }
  }
  for (int slot = 1; slot <= kModuleSlotCount; ++slot) {
    TModuleRecord m;
    m.relay = relayFromBytes(0x21, 0, 0, 2);
    m.lineIndex = static_cast<std::uint8_t>(slot);
    m.zeroBasedAddress = static_cast<std::uint8_t>(slot % 60);
    b.module(slot, m);
  }
  for (int k = 1; k <= kDirectionCount; ++k) {
    TDirectionRecord d;
    d.zone = static_cast<std::uint8_t>(k);
    // Each direction's fields follow from k, so every direction differs from the others.
    d.start = {static_cast<std::uint8_t>(k - 1), 0};
    d.reserve = {static_cast<std::uint8_t>(0x80 + k), 1};
    d.technological = {static_cast<std::uint8_t>(0xC8 + k), 0};
    d.bdu = {TBduRef{static_cast<std::uint8_t>(k), 1}, TBduRef{static_cast<std::uint8_t>(k + 8), 2},
             TBduRef{static_cast<std::uint8_t>(k + 16), 3}};
    d.defined = true;
    b.direction(k, d);
  }
  for (int slot = 1; slot <= kSmokeSectionCount; ++slot) {
    for (int index = 0; index < kSmokeOutputsPerSection; ++index) {
      b.smokeOutput(slot, index, TOutputAddress::relayOutput(index % 15, index % 8 + 1));
    }
  }
  for (int number = 1; number <= kScenarioCount; ++number) {
    TScenarioRecord s;
    s.modeByte = static_cast<std::uint8_t>(0x11 + 0x10 * (number % 7));
    s.groupOrZone = static_cast<std::uint8_t>(number % 8);
    for (int i = 0; i < kScenarioStepCount; ++i) {
      // The code cycles through (number + i) % 72, and the delay is the step index.
      s.steps[static_cast<std::size_t>(i)] = step(i % 2 == 0, (number + i) % 72, 0x3E, i);
    }
    b.scenario(number, s);
  }
  ConfigImage image = b.image();
  for (const std::size_t base :
       {MenuBank.start + kFailureArchiveOffset, MenuBank.start + kFireArchiveOffset}) {
    // A thousand records in each archive, with source k % 72, event k % 91 and the position word
    // 500.
    for (int k = 0; k < 1000; ++k) {
      archiveRecord(image, base, k, static_cast<std::uint8_t>(k % 72),
                    static_cast<std::uint8_t>(k % 91));
    }
    positionWord(image, base, 500);
  }
  return image;
}

}  // namespace kalvo::test
