/*
 * Builds the texts of the systems tree's nodes (system, line, detector) and validates an entered
 * system address. It reads from a system's configuration the list of its lines and the on-states
 * of one line's detectors. writeRegistration records a system's address both in its configuration
 * and in the settings file. When the settings write fails, it restores the configuration.
 */
#include "service/systems/systemnodes.h"

#include <QFileInfo>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "common/textcodec.h"
#include "complex/composition.h"
#include "complex/configfiles.h"
#include "complex/configkeys.h"
#include "service/settings/servicefiles.h"
#include "service/systems/oldconfig.h"
#include "service/systems/systemsfile.h"

namespace kalvo::service {

namespace {

constexpr QChar kSystemLetter{u'\u0410'};  // Cyrillic А
const QString kLinePrefix = QStringLiteral("ЛИНИЯ ");

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Only ASCII digits count, and empty text is not decimal.
bool isDecimal(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return true;
}

}  // namespace

std::optional<int> parseSystemAddress(const QString& entered) {
  const QString text = entered.trimmed();
  // Surrounding spaces are dropped, and at most three digits keep toInt far from overflow; " 042 "
  // gives 42.
  if (!isDecimal(text) || text.size() > 3) return std::nullopt;
  const int address = text.toInt();
  if (address > kMaxSystemAddress) return std::nullopt;
  // Addresses in the link units' range are refused.
  if (address >= kFirstLinkUnitAddress && address <= kLastLinkUnitAddress) return std::nullopt;
  return address;
}

QString systemName(const QString& configPath) { return cp1251::toUpper(baseNameOf(configPath)); }

QString systemNodeText(int address, const QString& configPath) {
  // The node text is the letter, two digits, a colon and the name. For a two-digit address, its
  // first three characters are the key that addressKey builds.
  return kSystemLetter + twoDigits(address) + QLatin1Char(':') + systemName(configPath);
}

QString systemKeyOf(const QString& systemNodeText) { return systemNodeText.left(3); }

QString lineNodeText(int device, int line) {
  return kLinePrefix + QString::number(device) + QString::number(line);
}

QString detectorNodeText(const QString& lineDigits, int number) {
  return kDetectorLetter + lineDigits + QLatin1Char('-') + twoDigits(number);
}

int fieldInteger(const QString& nodeText, TextField field) {
  return strToInt(fieldText(nodeText, field));
}

bool fitsSettingsPath(const QString& path) { return !path.isEmpty() && fitsSystemsText(path); }

std::vector<SystemLine> systemLines(const IniFile& config) {
  const LineCountTexts composition = readComposition(config);
  std::vector<SystemLine> lines;
  for (int line = 1; line <= kMaxLines; ++line) lines.push_back({0, line});
  for (int panel = 1; panel < kDeviceCount; ++panel) {
    const ServiceLineCount count =
        readServiceLineCount(composition[static_cast<std::size_t>(panel)]);
    if (count.status == ServiceLineCount::Status::Absent) continue;
    // A malformed count made only of digits is out of range and is reported with its key and
    // value; any other text raises ConvertError.
    if (count.status == ServiceLineCount::Status::Malformed) {
      if (isDecimal(count.field)) {
        throw Error(QStringLiteral("[%1] %2=%3: число линий должно быть от 1 до %4")
                        .arg(kDevicesSection, deviceKey(panel),
                             composition[static_cast<std::size_t>(panel)])
                        .arg(kMaxLines));
      }
      throw ConvertError(count.field);
    }
    // The lines of each present panel follow in order, so the list runs by device and then by
    // line.
    for (int line = 1; line <= count.lines; ++line) lines.push_back({panel, line});
  }
  return lines;
}

std::array<bool, kDetectorsPerLine> lineDetectorStates(const QString& configPath, int device,
                                                       const QString& lineDigits) {
  std::array<bool, kDetectorsPerLine> on{};
  // An empty path, or a device without a table file, leaves every detector off.
  if (configPath.isEmpty()) return on;
  const QString tablePath = detectorTablePath(configPath, device);
  if (!QFileInfo(tablePath).isFile()) return on;
  const IniFile table(tablePath);
  const IniFile::Snapshot snapshot(table);
  for (int number = 1; number <= kDetectorsPerLine; ++number) {
    // Detector numbers start at 1, and index 0 of the array holds detector 1.
    on[static_cast<std::size_t>(number - 1)] = detectorStateIsOn(
        table.ReadString(detectorNodeText(lineDigits, number), kDetectorStateKey, QString()));
  }
  return on;
}

void writeRegistration(IniFile& config, IniFile& settings, int address, const QString& systemKey) {
  // The old value, and whether it existed at all, are kept so that a failed settings write can
  // undo the change below.
  const bool hadAddress = config.ValueExists(kSystemSection, kAddressKey);
  const QString oldAddress = config.ReadString(kSystemSection, kAddressKey, QString());
  config.WriteString(kSystemSection, kAddressKey, twoDigitText(address));
  try {
    settings.WriteString(settings::kAddress, systemKey, config.FileName());
  } catch (const Error&) {
    try {
      // Puts back the earlier address, or deletes the key when there was none.
      if (hadAddress) {
        config.WriteString(kSystemSection, kAddressKey, oldAddress);
      } else {
        config.DeleteKey(kSystemSection, kAddressKey);
      }
    } catch (const Error&) {
      // The settings' error is the one to report.
    }
    // Rethrows the settings error after the configuration has been restored.
    throw;
  }
}

}  // namespace kalvo::service
