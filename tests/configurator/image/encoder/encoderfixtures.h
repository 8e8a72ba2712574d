#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "configurator/image/encoder/encodersource.h"
#include "tests/support/testfiles.h"

namespace kalvo::test {

using Bytes = std::vector<std::uint8_t>;

// A configuration folder: "obj.cnf" and its tables, written as Windows-1251 text.
class ConfigFolder {
 public:
  QString config() const { return folder_.file(QStringLiteral("obj.cnf")); }
  QString table(int device) const { return folder_.file(QStringLiteral("obj.tb%1").arg(device)); }
  QString bin() const { return folder_.file(QStringLiteral("obj.bin")); }
  QString file(const QString& name) const { return folder_.file(name); }

  void writeConfig(const char* utf8) const { writeBytes(config(), cp1251Lines(utf8)); }
  void writeTable(int device, const char* utf8) const {
    writeBytes(table(device), cp1251Lines(utf8));
  }

 private:
  TempFolder folder_;
};

// The source as the window would give it, without files.
class MemorySource : public EncoderSource {
 public:
  LineCountTexts counts{QStringLiteral("НЕТ"), QStringLiteral("НЕТ"), QStringLiteral("НЕТ"),
                        QStringLiteral("НЕТ"), QStringLiteral("НЕТ"), QStringLiteral("НЕТ"),
                        QStringLiteral("НЕТ"), QStringLiteral("НЕТ"), QStringLiteral("НЕТ")};
  QStringList zones;
  std::map<int, std::vector<DetectorCells>> tables;  // by device; missing: an empty table
  std::vector<int> loaded;                           // devices asked for, in order

  LineCountTexts lineCountTexts() override { return counts; }
  QStringList zoneNames() override { return zones; }
  std::vector<DetectorCells> detectorRows(int device, int lines) override {
    loaded.push_back(device);
    const auto found = tables.find(device);
    if (found != tables.end()) return found->second;
    return std::vector<DetectorCells>(std::size_t{64} * static_cast<std::size_t>(lines));
  }

  // Detector nn (1 to 60) of line l as row 64 (l - 1) + nn of the table of `device`.
  DetectorCells& detector(int device, int lines, int line, int number) {
    auto& rows = tables[device];
    rows.resize(std::size_t{64} * static_cast<std::size_t>(lines));
    return rows[static_cast<std::size_t>(64 * (line - 1) + number - 1)];
  }
};

// An expected configuration bank: all 0xFF, then the bytes a test names.
struct ExpectedBank {
  Bytes bytes = Bytes(0x8000, 0xFF);

  void put(std::size_t address, std::initializer_list<int> values) {
    for (const int v : values) bytes.at(address++) = static_cast<std::uint8_t>(v);
  }
  void repeat(std::size_t address, std::size_t count, std::initializer_list<int> record) {
    for (std::size_t i = 0; i < count; ++i, address += record.size()) put(address, record);
  }
};

// Compares two banks byte for byte and names the first differing addresses.
inline ::testing::AssertionResult sameBytes(std::span<const std::uint8_t> actual,
                                            std::span<const std::uint8_t> expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << "size " << actual.size() << ", expected " << expected.size();
  }
  std::string report;
  int differences = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (++differences <= 16) {
      char line[64];
      std::snprintf(line, sizeof line, "\n  0x%04zX: %02X, expected %02X", i, actual[i],
                    expected[i]);
      report += line;
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " bytes differ:" << report;
}

inline Bytes bytesAt(std::span<const std::uint8_t> bank, std::size_t address, std::size_t count) {
  return Bytes(bank.begin() + static_cast<std::ptrdiff_t>(address),
               bank.begin() + static_cast<std::ptrdiff_t>(address + count));
}

}  // namespace kalvo::test
