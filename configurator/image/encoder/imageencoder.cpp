/*
 * Drives a configuration build. buildBank refuses a composition without a console and computes the
 * layout. It then runs the ConfigBankEncoder steps in order on a fresh bank and fills the summary.
 * Only after that returns does commit copy the bank into the image, and BuildConfigImage writes
 * the ".bin" file first. checkWritableComposition refuses an absent console or present panels
 * after a gap. EncodeScenarios fills scenario records in a copy of the menu bank and copies it
 * back at the end.
 */
#include "configurator/image/encoder/imageencoder.h"

#include <stdexcept>
#include <vector>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "complex/valueforms.h"
#include "configurator/image/encoder/bankencoder.h"
#include "configurator/image/encoder/encodervalues.h"
#include "configurator/image/imagelayout.h"
#include "configurator/image/imagerecords.h"

namespace kalvo {
namespace {

using Bank = std::vector<std::uint8_t>;

// Builds the bank apart from the image, so that an error leaves the image as it was.
Bank buildBank(const IniFile& config, EncoderSource& source, EncodeSummary& summary) {
  // The snapshot lives until the function returns, so every read in the build sees one state of
  // the file.
  const IniFile::Snapshot snapshot(config);  // one state of the file for the whole image
  const auto composition = compositionSnapshot(source.lineCountTexts());
  // This refusal comes before the layout is computed or any detector table is read.
  if (!composition) throw EncodeError::noConsole();
  const ImageLayout layout = computeLayout(*composition);
  const ZoneNameIndex zones(source.zoneNames());

  // The bank starts with every byte kUnwrittenByte, so anything no step writes keeps that value.
  Bank bank(ConfigBank.size, kUnwrittenByte);
  ConfigBankEncoder encoder(bank, config, layout, zones);
  // The steps share the encoder's cursors. Modules and then directions advance ImageCursor, and
  // device pages run EntryCursor and TextCursor on from one device to the next, so this order
  // decides where each record lands. SmokeTableOffset is read only after the steps before it have
  // run.
  encoder.EncodeLineTables();
  encoder.EncodeRelayUnits();
  encoder.EncodeModules();
  encoder.EncodeDirections();
  encoder.EncodeZoneNames();
  // Device 0 (the console) through layout.panelCount inclusive, in order, each table fetched for
  // that device's line count.
  for (int device = 0; device <= layout.panelCount; ++device) {
    const std::vector<DetectorCells> rows =
        source.detectorRows(device, composition->linesOf(device));
    encoder.EncodeDevice(device, rows);
  }
  encoder.EncodeHeaderAndFixedBytes();
  encoder.EncodeSmokeSections(encoder.SmokeTableOffset);

  // The summary is touched only after every step has succeeded; a throw leaves the caller's
  // summary as it was.
  summary.panelCount = layout.panelCount;
  summary.lineCount = layout.lineCount;
  summary.textAreaStart = layout.textArea;
  summary.textAreaNext = encoder.TextCursor;
  summary.textAreaEnd = layout.textAreaEnd;
  summary.storedTexts = encoder.storedTexts;
  summary.sharedTexts = encoder.sharedTexts;
  return bank;
}

void commit(ConfigImage& image, const Bank& bank) {
  // The image is reset before the copy, so nothing from an earlier image survives.
  image.reset();
  std::copy(bank.begin(), bank.end(), image.bytes().begin());
}

void writeBankFile(const QString& path, const Bank& bank) {
  saveWholeFile(path, QByteArray(reinterpret_cast<const char*>(bank.data()),
                                 static_cast<qsizetype>(bank.size())));
}

}  // namespace

void checkWritableComposition(const LineCountTexts& texts) {
  // Index 0 is the console, and its absence is refused first.
  if (!LineCountValue::read(texts[0]).isPresent()) throw EncodeError::noConsole();
  const auto present = [&texts](int panel) {
    return LineCountValue::read(texts[static_cast<std::size_t>(panel)]).isPresent();
  };
  // Absent panels after the last present one leave nothing out.
  int last = kPanelCount;
  while (last > 0 && !present(last)) --last;
  std::vector<int> stranded;  // every present panel after the first absent one
  std::vector<int> absent;    // the absent panels before the last present one
  // For example, panels 1 and 3 present and 2 and 4 to 8 absent gives last 3, absent {2} and
  // stranded {3}.
  for (int panel = 1; panel <= last; ++panel) {
    if (!present(panel)) {
      absent.push_back(panel);
    } else if (!absent.empty()) {
      stranded.push_back(panel);
    }
  }
  if (!stranded.empty()) throw EncodeError::panelsAfterGap(stranded, absent);
}

EncodeSummary EncodeConfigBank(ConfigImage& image, const IniFile& config, EncoderSource& source) {
  EncodeSummary summary;
  const Bank bank = buildBank(config, source, summary);
  commit(image, bank);
  return summary;
}

// The ".bin" file is written before the image is changed; the build itself has already finished
// before either.
EncodeSummary BuildConfigImage(ConfigImage& image, const IniFile& config, EncoderSource& source,
                               const QString& binPath) {
  EncodeSummary summary;
  const Bank bank = buildBank(config, source, summary);
  writeBankFile(binPath, bank);
  commit(image, bank);
  return summary;
}

void EncodeScenarios(std::span<std::uint8_t> menuBank, const IniFile& config, int panelCount) {
  // Both arguments are checked before any byte is read or written.
  if (menuBank.size() != MenuBank.size) {
    throw std::invalid_argument("the menu-text bank has 32768 bytes");
  }
  if (panelCount < 0 || panelCount > kPanelCount) throw std::invalid_argument("0 to 8 panels");
  // Works on a copy, so a throw from a bad step leaves menuBank unchanged.
  std::vector<std::uint8_t> bank(menuBank.begin(), menuBank.end());
  const IniFile::Snapshot snapshot(config);
  for (int scenario = 1; scenario <= kScenarioCount; ++scenario) {
    const QString section = scenarioSection(scenario);
    // A scenario without a section keeps its record bytes as they were.
    if (!config.SectionExists(section)) continue;
    const std::size_t record = scenarioRecordAddress(kScenarioTableOffset, scenario);
    const int mode = config.ReadInteger(section, kScenarioModeKey, -1);
    // The mode byte is written only when scenarioModeFromNumber accepts the number; a missing key
    // reads as -1.
    if (scenarioModeFromNumber(mode)) bank[record] = TScenarioRecord::modeByteFor(mode);
    const int groupOrZone = config.ReadInteger(section, kScenarioGroupZoneKey, 0);
    // The group or zone byte is always written for an existing section: 0 when the key is missing,
    // and only the low 8 bits otherwise (300 becomes 0x2C).
    bank[record + 1] = static_cast<std::uint8_t>(static_cast<unsigned>(groupOrZone) & 0xFFU);
    for (int step = 1; step <= kScenarioStepCount; ++step) {
      const QString key = scenarioStepKey(step);
      const auto encoded = scenarioStepFromText(config.ReadString(section, key, QString()),
                                                panelCount, {section, key});
      // An empty step, or one of no known kind, leaves its step bytes alone.
      if (encoded) encoded->encode(bank, TScenarioRecord::stepAddress(record, step));
    }
  }
  std::copy(bank.begin(), bank.end(), menuBank.begin());
}

// The configuration and the encoder source both read the same file; `summary` is optional and
// filled only on success.
ConfigImage encodeConfigFile(const QString& configFile, EncodeSummary* summary) {
  const IniFile config(configFile);
  FileEncoderSource source(configFile);
  ConfigImage image;
  const EncodeSummary built = EncodeConfigBank(image, config, source);
  if (summary != nullptr) *summary = built;
  return image;
}

}  // namespace kalvo
