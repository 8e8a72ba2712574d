#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "complex/valueforms.h"

namespace kalvo {
class IniFile;
}

// The node texts of the tree of systems and what registration checks before it changes anything.
// Nodes: link unit "АДС n", group (any text), system "Аnn:NAME", line "ЛИНИЯ dl", detector
// "Иdl-nn". Characters are counted from 1, as the node texts are read.
namespace kalvo::service {

// Addresses a system may be registered under: 0 to 63 without the link units' 32 to 36.
inline constexpr int kMaxSystemAddress = 63;
inline constexpr int kFirstLinkUnitAddress = 32;
inline constexpr int kLastLinkUnitAddress = 36;

// The address typed at registration: a whole number (blanks around it allowed), 0 to 63 and not
// 32 to 36; nothing for any other text.
std::optional<int> parseSystemAddress(const QString& entered);

// NAME: the configuration file's name without folder and extension, in capitals by the code
// page's rules (Cyrillic included).
QString systemName(const QString& configPath);
// "А" (Cyrillic), the address as two digits, ":", NAME.
QString systemNodeText(int address, const QString& configPath);
// The settings key of [АДРЕС] that a system node names: its first three characters ("А07").
QString systemKeyOf(const QString& systemNodeText);

// "ЛИНИЯ " + device digit + line digit; the device and line digits are its 7th and 8th
// characters.
QString lineNodeText(int device, int line);
inline constexpr TextField kLineDeviceField{7, 1};
inline constexpr TextField kLineNumberField{8, 1};
inline constexpr TextField kLineDigitsField{7, 2};
// "И" + the line node's two digits + "-" + the detector number as two digits.
QString detectorNodeText(const QString& lineDigits, int number);

// Text fields that selection reads as integers: the link unit's digit (5th character of its
// node) and a system's address (2nd and 3rd characters of its node).
inline constexpr TextField kLinkUnitField{5, 1};
inline constexpr TextField kSystemAddressField{2, 2};
// The field read as an integer by the class library's rule; throws ConvertError otherwise.
int fieldInteger(const QString& nodeText, TextField field);

// A path the settings and the systems file can hold: Windows-1251, no line break or NUL.
bool fitsSettingsPath(const QString& path);

struct SystemLine {
  int device;  // 0 the console, 1 to 8 the panels
  int line;    // 1 to 8
  bool operator==(const SystemLine&) const = default;
};

// The lines under a system node, in order: the console's eight whatever its own entry says, then
// each panel of [ПРИБОРЫ] that is not "НЕТ" with the line count of its second character. Throws
// ConvertError for a panel whose second character is not a line count, before anything is built.
std::vector<SystemLine> systemLines(const IniFile& config);

// Writes a registration into its two files: the system's address into its configuration
// ([СИСТЕМА] "АДРЕС", two digits), then the settings' [АДРЕС] systemKey naming that configuration
// file. Both or neither: when the settings cannot be written, the configuration's address is put
// back as it was and the settings' error is thrown.
void writeRegistration(IniFile& config, IniFile& settings, int address, const QString& systemKey);

// The detectors 01 to 60 of a line that are on ("СОСТОЯНИЕ" exactly "ВКЛ") in the detector table
// beside configPath; all off when there is no path or no table.
std::array<bool, kDetectorsPerLine> lineDetectorStates(const QString& configPath, int device,
                                                       const QString& lineDigits);

}  // namespace kalvo::service
