#include "tests/configurator/image/decoder/decodedforms.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/paths.h"
#include "common/textcodec.h"
#include "complex/configkeys.h"
#include "complex/valueforms.h"

// The check runs for every input of the image fuzzer, so a file is taken apart as views into its
// bytes: names and values are compared as the bytes the forms' texts stand as in a file, and
// decoded only for a value-form parser or a problem's line. Windows-1251 gives every byte one
// character and every character one byte, so bytes compare equal exactly when their texts do.
namespace kalvo::test {
namespace {

// The bytes a text of the forms stands as in a file. A text without Windows-1251 bytes matches
// nothing in a file, and neither does "\n": no name or value holds a line end.
QByteArray fileBytes(const QString& text) {
  QByteArray bytes;
  if (!cp1251::tryEncode(text, bytes)) return QByteArrayLiteral("\n");
  return bytes;
}

QString decoded(QByteArrayView bytes) { return cp1251::decode(bytes.data(), bytes.size()); }

// The names a function gives for a run of numbers, as sorted file bytes.
class NameRun {
 public:
  NameRun(QString (*nameOf)(int), int first, int last) {
    for (int n = first; n <= last; ++n) names_.push_back(fileBytes(nameOf(n)));
    std::sort(names_.begin(), names_.end());
  }

  bool contains(QByteArrayView name) const {
    return std::binary_search(names_.begin(), names_.end(), name,
                              [](QByteArrayView a, QByteArrayView b) { return a < b; });
  }

 private:
  std::vector<QByteArray> names_;
};

using SmokeFixedObjects =
    std::array<QByteArray, std::tuple_size_v<decltype(kSmokeFixedObjectKeys)>>;

// The names and fixed values the check compares with, as file bytes; built once.
struct Names {
  QByteArray system = fileBytes(kSystemSection);
  QByteArray systemName = fileBytes(kSystemNameKey);
  QByteArray systemNameValue = fileBytes(QStringLiteral("КАЛВО"));
  QByteArray consoleAddress = fileBytes(kConsoleAddressSection);
  QByteArray address = fileBytes(kAddressKey);
  QByteArray devices = fileBytes(kDevicesSection);
  QByteArray zones = fileBytes(kZoneSection);
  QByteArray overallPlan = fileBytes(kOverallPlanSection);
  QByteArray overallPlanKey = fileBytes(kOverallPlanKey);
  QByteArray zonePlan = fileBytes(kZonePlanSection).trimmed();  // as the reader takes it
  QByteArray moduleSlots = fileBytes(kModuleSlotsSection);
  std::array<QByteArray, 2> smoke = {fileBytes(smokeSection(1)), fileBytes(smokeSection(2))};
  NameRun deviceKeys{deviceKey, 0, 8};
  NameRun moduleSlotKeys{moduleSlotKey, 1, 64};
  NameRun scenarios{scenarioSection, 1, 64};
  NameRun directions{directionSection, 1, 8};

  QByteArray relayMode = fileBytes(kRelayModeKey);
  QByteArray relayZone = fileBytes(kRelayZoneKey);
  QByteArray relayDelay = fileBytes(kRelayDelayKey);
  QByteArray relayPulse = fileBytes(kRelayPulseKey);
  QByteArray relayControl = fileBytes(kRelayControlKey);
  QByteArray relayExtinguishing = fileBytes(kRelayExtinguishingKey);
  QByteArray relaySmokeObject = fileBytes(kRelaySmokeObjectKey);
  QByteArray relaySmokeDirection = fileBytes(kRelaySmokeDirectionKey);

  QByteArray scenarioMode = fileBytes(kScenarioModeKey);
  QByteArray scenarioGroupZone = fileBytes(kScenarioGroupZoneKey);
  QByteArray scenarioDirection = fileBytes(kScenarioDirectionKey);
  QByteArray scenarioValve = fileBytes(kScenarioValveKey);
  NameRun scenarioSteps{scenarioStepKey, 1, 15};

  QByteArray directionZone = fileBytes(kDirectionZoneKey);
  QByteArray directionLaunch = fileBytes(kDirectionLaunchKey);
  QByteArray directionReserve = fileBytes(kDirectionReserveKey);
  QByteArray directionTechnological = fileBytes(kDirectionTechnologicalKey);
  std::array<QByteArray, 3> directionBdu = {
      fileBytes(directionBduKey(1)), fileBytes(directionBduKey(2)), fileBytes(directionBduKey(3))};

  SmokeFixedObjects smokeFixedObjects = [] {
    SmokeFixedObjects keys;
    std::transform(kSmokeFixedObjectKeys.begin(), kSmokeFixedObjectKeys.end(), keys.begin(),
                   fileBytes);
    return keys;
  }();
  NameRun valveZones{valveZoneKey, 1, 56};
  NameRun valveOutputs{valveOutputKey, 1, 56};

  // The keys of a detector's section, in file order.
  std::array<QByteArray, 4> detectorKeys = {
      fileBytes(kDetectorTypeKey), fileBytes(kDetectorZoneKey), fileBytes(kDetectorStateKey),
      fileBytes(kDetectorTextKey)};
  QByteArray stateOn = fileBytes(kStateOnText);
  QByteArray stateOff = fileBytes(kStateOffText);
};

const Names& names() {
  static const Names names;
  return names;
}

// A file read line by line, as the INI reader sees it: values without the blanks around them. A
// reader of its own, so that the check does not rest on the writer's code. Its views point into
// the bytes parsed; its buffers serve file after file.
struct Key {
  QByteArrayView name;
  QByteArrayView value;
};

struct Section {
  QByteArrayView name;
  qsizetype firstKey;
  qsizetype keyCount;
};

class Document {
 public:
  // Bytes that hold no control byte but the CR LF line ends (file() refuses any other first), so
  // the only blank around a name or a value is ' ', and trimmed() drops just what the INI reader
  // drops.
  void parse(const QByteArray& bytes) {
    clear();
    // At least one '[' per section and one '=' per key: the buffers grow once, not line by line.
    sections_.reserve(static_cast<std::size_t>(bytes.count('[')));
    keys_.reserve(static_cast<std::size_t>(bytes.count('=')));
    const char* const data = bytes.constData();
    for (qsizetype begin = 0; begin <= bytes.size();) {
      qsizetype next = bytes.indexOf('\n', begin);
      if (next < 0) next = bytes.size();
      qsizetype end = next;
      if (end > begin && data[end - 1] == '\r') --end;
      const QByteArrayView line(data + begin, end - begin);
      const bool isSection = end - begin >= 2 && data[begin] == '[' && data[end - 1] == ']';
      begin = next + 1;
      if (line.isEmpty()) continue;
      if (isSection) {
        sections_.push_back({line.sliced(1, line.size() - 2).trimmed(), keyCount(), 0});
        continue;
      }
      const qsizetype eq = line.indexOf('=');
      if (sections_.empty() || eq <= 0) {
        // Neither a section nor a key: a section of its own, named after the line.
        lineNames_.push_back("<line " + line.toByteArray() + '>');
        sections_.push_back({lineNames_.back(), keyCount(), 0});
        continue;
      }
      keys_.push_back({line.first(eq).trimmed(), line.sliced(eq + 1).trimmed()});
      ++sections_.back().keyCount;
    }
  }

  void clear() {
    sections_.clear();
    keys_.clear();
    lineNames_.clear();
  }

  std::span<const Section> sections() const { return sections_; }

  std::span<const Key> keys(const Section& s) const {
    return std::span<const Key>(keys_).subspan(static_cast<std::size_t>(s.firstKey),
                                               static_cast<std::size_t>(s.keyCount));
  }

  // The value of the section's first key of the name; none when there is no such key.
  QByteArrayView value(const Section& s, QByteArrayView key) const {
    for (const Key& k : keys(s)) {
      if (k.name == key) return k.value;
    }
    return {};
  }

 private:
  qsizetype keyCount() const { return static_cast<qsizetype>(keys_.size()); }

  std::vector<Section> sections_;
  std::vector<Key> keys_;  // of every section, in file order
  // The names of the lines that are neither a section nor a key; a QByteArray's bytes stay in
  // place when the vector moves it.
  std::vector<QByteArray> lineNames_;
};

// The value of a decimal text exactly as QString::number writes it: an optional '-', then digits
// without a leading zero ("0" alone), within int. Read through a pointer, digit by digit: the
// check runs for every input of the image fuzzer.
std::optional<int> integer(QByteArrayView text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const auto digits = end - p;
  if (digits < 1 || digits > 10 || (*p == '0' && (digits > 1 || negative))) return std::nullopt;
  long long magnitude = 0;
  for (; p != end; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    magnitude = magnitude * 10 + (*p - '0');
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

bool between(QByteArrayView text, int low, int high) {
  const auto value = integer(text);
  return value && *value >= low && *value <= high;
}

// Windows-1251 keeps the control characters below 0x20 as the same bytes.
bool plainText(QByteArrayView text, int maxLength) {
  if (text.size() > maxLength) return false;
  for (const char* p = text.data(); p != text.data() + text.size(); ++p) {
    if (static_cast<unsigned char>(*p) < 0x20) return false;
  }
  return true;
}

// Name of zone index 0 to 255 (what scenarios and directions name): up to 16 characters.
constexpr int kZoneNameLength = 16;
constexpr int kDetectorTextLength = 20;

// Where the first control byte lies that is not part of a CR LF line end; -1 when there is none.
// Searched for byte by byte with the library's search, not a loop of our own over every byte:
// the check runs for every input of the image fuzzer.
qsizetype firstStrayControlByte(const QByteArray& bytes) {
  qsizetype first = -1;
  const auto earliest = [&first](qsizetype at) {
    if (at >= 0 && (first < 0 || at < first)) first = at;
  };
  for (char c = 0; c < 0x20; ++c) {
    if (c != '\r' && c != '\n') earliest(bytes.indexOf(c));
  }
  for (qsizetype at = bytes.indexOf('\r'); at >= 0; at = bytes.indexOf('\r', at + 1)) {
    if (at + 1 >= bytes.size() || bytes[at + 1] != '\n') {
      earliest(at);
      break;
    }
  }
  for (qsizetype at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1)) {
    if (at == 0 || bytes[at - 1] != '\r') {
      earliest(at);
      break;
    }
  }
  return first;
}

class Checker {
 public:
  Checker(QStringList& problems, const DecodedFiles& files) : problems_(problems), files_(files) {
    text_.reserve(32);  // longer than a name or a value of the forms
  }

  // The file's sections; none, and a problem, for a control byte other than a CR LF line end.
  // Valid until the next file.
  const Document& file(const QString& path) {
    document_.clear();
    bytes_ = files_.read(path);
    if (!bytes_) {
      problem(path, {}, {}, QStringLiteral("cannot be read"));
      return document_;
    }
    const QByteArray& bytes = *bytes_;
    if (const qsizetype i = firstStrayControlByte(bytes); i >= 0) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      problem(path, {}, {}, QStringLiteral("control byte %1 at %2").arg(c).arg(i));
      return document_;
    }
    document_.parse(bytes);
    reportRepeatedSections(path);
    return document_;
  }

  // The text of bytes for a value-form parser, decoded into a buffer kept from call to call:
  // valid until the next call.
  const QString& text(QByteArrayView bytes) {
    text_.resize(bytes.size());
    QChar* out = text_.data();
    for (const char c : bytes) *out++ = cp1251::fromByte(static_cast<unsigned char>(c));
    return text_;
  }

  void check(const QString& where, QByteArrayView section, QByteArrayView key, QByteArrayView value,
             bool ok) {
    if (!ok) problem(where, section, key, QStringLiteral("bad value \"%1\"").arg(decoded(value)));
  }

  void problem(const QString& where, QByteArrayView section, QByteArrayView key,
               const QString& what) {
    problems_ << QStringLiteral("%1 [%2] %3: %4")
                     .arg(QFileInfo(where).fileName(), decoded(section), decoded(key), what);
  }

 private:
  // Every section after the first of its name, in file order. Found by sorting the names with
  // their places, which needs no set of its own per file.
  void reportRepeatedSections(const QString& path) {
    const std::span<const Section> sections = document_.sections();
    // A detector table names its sections in order: none repeats when each comes after the last.
    const auto notAfter = [](const Section& a, const Section& b) { return !(a.name < b.name); };
    if (std::adjacent_find(sections.begin(), sections.end(), notAfter) == sections.end()) return;
    order_.clear();
    order_.reserve(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) order_.emplace_back(sections[i].name, i);
    std::sort(order_.begin(), order_.end());
    std::vector<std::size_t> repeated;
    for (std::size_t i = 1; i < order_.size(); ++i) {
      if (order_[i].first == order_[i - 1].first) repeated.push_back(order_[i].second);
    }
    std::sort(repeated.begin(), repeated.end());
    for (const std::size_t i : repeated) {
      problem(path, sections[i].name, {}, QStringLiteral("more than once"));
    }
  }

  QStringList& problems_;
  const DecodedFiles& files_;
  std::optional<QByteArray> bytes_;  // the file the document's views point into
  Document document_;
  QString text_;
  std::vector<std::pair<QByteArrayView, std::size_t>> order_;
};

bool isRelaySection(const QString& section) {
  if (ModuleId::parse(section)) return true;
  const auto ref = RelayRef::parse(section);
  return ref && ref->kind() != RelayRef::Kind::Scenario;
}

void checkRelay(Checker& c, const QString& path, const Document& d, const Section& s) {
  const Names& n = names();
  const RelayMode mode = relayModeFromText(c.text(d.value(s, n.relayMode)));
  for (const auto& [key, v] : d.keys(s)) {
    if (key == n.relayMode) {
      c.check(path, s.name, key, v, mode != RelayMode::None);
    } else if (key == n.relayZone) {
      if (relayModeUsesGroup(mode)) {
        // The group byte as read: groups past 8 too.
        c.check(path, s.name, key, v, between(v, 0, 255));
      } else {
        c.check(path, s.name, key, v, relayModeUsesZone(mode) && plainText(v, kZoneNameLength));
      }
    } else if (key == n.relayDelay) {
      c.check(path, s.name, key, v, between(v, 0, 255) && integer(v).value_or(1) % 2 == 0);
    } else if (key == n.relayPulse || key == n.relayControl || key == n.relayExtinguishing) {
      c.check(path, s.name, key, v, v == QByteArrayView("1"));
    } else if (key == n.relaySmokeObject) {
      c.check(path, s.name, key, v, between(v, 1, 31));
    } else if (key == n.relaySmokeDirection) {
      c.check(path, s.name, key, v, between(v, 1, 4));
    } else {
      c.problem(path, s.name, key, QStringLiteral("unexpected key"));
    }
  }
}

void checkScenario(Checker& c, const QString& path, const Document& d, const Section& s) {
  const Names& n = names();
  const int mode = integer(d.value(s, n.scenarioMode)).value_or(-1);
  for (const auto& [key, v] : d.keys(s)) {
    if (key == n.scenarioMode) {
      c.check(path, s.name, key, v, between(v, 1, 7));
    } else if (key == n.scenarioGroupZone) {
      c.check(path, s.name, key, v, mode >= 4 && mode <= 7 && between(v, 0, 255));
    } else if (key == n.scenarioDirection) {
      c.check(path, s.name, key, v, between(v, 1, 8));
    } else if (key == n.scenarioValve) {
      c.check(path, s.name, key, v, ValveTag::parse(c.text(v)).has_value());
    } else {
      if (names().scenarioSteps.contains(key)) {
        c.check(path, s.name, key, v, ScenarioStepText::parse(c.text(v)).has_value());
      } else {
        c.problem(path, s.name, key, QStringLiteral("unexpected key"));
      }
    }
  }
}

void checkDirection(Checker& c, const QString& path, const Document& d, const Section& s) {
  const Names& n = names();
  for (const auto& [key, v] : d.keys(s)) {
    if (key == n.directionZone) {
      c.check(path, s.name, key, v, plainText(v, kZoneNameLength));
    } else if (key == n.directionLaunch || key == n.directionReserve ||
               key == n.directionTechnological) {
      c.check(path, s.name, key, v, RelayRef::parse(c.text(v)).has_value());
    } else if (key == n.directionBdu[0] || key == n.directionBdu[1] || key == n.directionBdu[2]) {
      c.check(path, s.name, key, v, BduRef::parse(c.text(v)).has_value());
    } else {
      c.problem(path, s.name, key, QStringLiteral("unexpected key"));
    }
  }
}

void checkSmoke(Checker& c, const QString& path, const Document& d, const Section& s) {
  for (const auto& [key, v] : d.keys(s)) {
    bool known = false;
    for (const QByteArray& fixed : names().smokeFixedObjects) {
      if (key == fixed) {
        known = true;
        c.check(path, s.name, key, v,
                v.isEmpty() || OutputAddressText::parse(c.text(v)).has_value());
      }
    }
    if (!known && names().valveZones.contains(key)) {
      known = true;
      c.check(path, s.name, key, v, plainText(v, kZoneNameLength));
    } else if (!known && names().valveOutputs.contains(key)) {
      known = true;
      c.check(path, s.name, key, v, OutputAddressText::parse(c.text(v)).has_value());
    }
    if (!known) c.problem(path, s.name, key, QStringLiteral("unexpected key"));
  }
}

// Every key of a section whose keys are a numbered run, checked with one test.
template <typename KnownKey, typename GoodValue>
void checkKeys(Checker& c, const QString& path, const Document& d, const Section& s,
               const KnownKey& knownKey, const GoodValue& goodValue) {
  for (const auto& [key, v] : d.keys(s)) {
    if (!knownKey(key)) {
      c.problem(path, s.name, key, QStringLiteral("unexpected key"));
    } else {
      c.check(path, s.name, key, v, goodValue(v));
    }
  }
}

bool zoneNumberKey(QByteArrayView key) { return between(key, 1, 256); }

void checkConfig(Checker& c, const QString& path, const Document& d) {
  const Names& n = names();
  const auto in = [](const NameRun& run) {
    return [&run](QByteArrayView text) { return run.contains(text); };
  };
  const auto is = [](const QByteArray& name) {
    return [&name](QByteArrayView text) { return text == name; };
  };
  const auto empty = [](QByteArrayView v) { return v.isEmpty(); };
  for (const Section& s : d.sections()) {
    const QByteArrayView section = s.name;
    if (section == n.system) {
      checkKeys(c, path, d, s, is(n.systemName), is(n.systemNameValue));
    } else if (section == n.consoleAddress) {
      checkKeys(c, path, d, s, is(n.address),
                [](QByteArrayView v) { return v == QByteArrayView("-1"); });
    } else if (section == n.devices) {
      checkKeys(c, path, d, s, in(n.deviceKeys), [](QByteArrayView v) {
        return v == QByteArrayView("-4") || v == QByteArrayView("-8");
      });
    } else if (section == n.zones) {
      checkKeys(c, path, d, s, zoneNumberKey,
                [](QByteArrayView v) { return plainText(v, kZoneNameLength); });
    } else if (section == n.overallPlan) {
      checkKeys(c, path, d, s, is(n.overallPlanKey), empty);
    } else if (section == n.zonePlan) {
      checkKeys(c, path, d, s, zoneNumberKey, empty);
    } else if (section == n.moduleSlots) {
      checkKeys(c, path, d, s, in(n.moduleSlotKeys), [&c](QByteArrayView v) {
        return v.isEmpty() || ModuleId::parse(c.text(v)).has_value();
      });
    } else if (isRelaySection(c.text(section))) {
      checkRelay(c, path, d, s);
    } else if (n.scenarios.contains(section)) {
      checkScenario(c, path, d, s);
    } else if (n.directions.contains(section)) {
      checkDirection(c, path, d, s);
    } else if (section == n.smoke[0] || section == n.smoke[1]) {
      checkSmoke(c, path, d, s);
    } else {
      c.problem(path, section, {}, QStringLiteral("unexpected section"));
    }
  }
}

void checkTable(Checker& c, const QString& path, int device, const Document& d) {
  const Names& n = names();
  const auto& expected = n.detectorKeys;
  for (const Section& s : d.sections()) {
    const auto id = DetectorId::parse(c.text(s.name));
    if (!id || id->device() != device) {
      c.problem(path, s.name, {}, QStringLiteral("unexpected section"));
      continue;
    }
    const std::span<const Key> keys = d.keys(s);
    const bool keysExpected =
        keys.size() == expected.size() &&
        std::equal(keys.begin(), keys.end(), expected.begin(),
                   [](const Key& key, const QByteArray& name) { return key.name == name; });
    if (!keysExpected) {
      QStringList keyNames;
      for (const Key& key : keys) keyNames << decoded(key.name);
      c.problem(path, s.name, {}, QStringLiteral("keys ") + keyNames.join(','));
    }
    // The keys in their order are the values themselves; otherwise each is looked up.
    const auto value = [&](std::size_t i) {
      return keysExpected ? keys[i].value : d.value(s, expected[i]);
    };
    const QByteArrayView type = value(0);
    const QString& typeText = c.text(type);
    c.check(path, s.name, expected[0], type,
            detectorTypeText(detectorTypeFromText(typeText)) == typeText);
    const QByteArrayView zone = value(1);
    c.check(path, s.name, expected[1], zone, plainText(zone, kZoneNameLength));
    const QByteArrayView state = value(2);
    c.check(path, s.name, expected[2], state, state == n.stateOn || state == n.stateOff);
    const QByteArrayView text = value(3);
    c.check(path, s.name, expected[3], text, plainText(text, kDetectorTextLength));
  }
}

// The paths of the detector tables beside the configuration file, devices 0 to 8. Kept from
// call to call: the image fuzzer checks the same paths input after input.
const std::array<QString, kDeviceCount>& tablePaths(const QString& configFile) {
  thread_local std::optional<QString> config;
  thread_local std::array<QString, kDeviceCount> tables;
  if (config != configFile) {
    for (int device = 0; device < kDeviceCount; ++device) {
      tables[static_cast<std::size_t>(device)] =
          changeFileExt(configFile, detectorTableExtension(device));
    }
    config = configFile;
  }
  return tables;
}

}  // namespace

QStringList checkDecodedForms(const QString& configFile, const DecodedFiles& files) {
  QStringList problems;
  Checker c(problems, files);
  checkConfig(c, configFile, c.file(configFile));
  const std::array<QString, kDeviceCount>& tables = tablePaths(configFile);
  for (int device = 0; device < kDeviceCount; ++device) {
    const QString& table = tables[static_cast<std::size_t>(device)];
    if (!files.exists(table)) continue;
    checkTable(c, table, device, c.file(table));
  }
  return problems;
}

QStringList checkDecodedForms(const QString& configFile) {
  const DecodedFiles disk{[](const QString& path) { return QFileInfo::exists(path); },
                          [](const QString& path) -> std::optional<QByteArray> {
                            QFile f(path);
                            if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
                            return f.readAll();
                          }};
  return checkDecodedForms(configFile, disk);
}

}  // namespace kalvo::test
