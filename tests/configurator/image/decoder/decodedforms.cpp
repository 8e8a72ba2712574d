#include "tests/configurator/image/decoder/decodedforms.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include <QSet>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "common/paths.h"
#include "common/textcodec.h"
#include "common/valueforms.h"

namespace kalvo::test {
namespace {

// A file read line by line, as the INI reader sees it: values without the blanks around them. A
// reader of its own, so that the check does not rest on the writer's code.
struct Section {
  QString name;
  std::vector<std::pair<QString, QString>> keys;  // in file order

  QString value(const QString& key, const QString& def = {}) const {
    for (const auto& [k, v] : keys) {
      if (k == key) return v;
    }
    return def;
  }
};

QString trimmedBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
  while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
  return text.mid(begin, end - begin);
}

// The text of bytes[begin, end) without the blanks around it. Lines are taken apart as bytes:
// the check runs for every input of the image fuzzer.
QString trimmedText(const QByteArray& bytes, qsizetype begin, qsizetype end) {
  while (begin < end && bytes[begin] == ' ') ++begin;
  while (end > begin && bytes[end - 1] == ' ') --end;
  return cp1251::decode(bytes.constData() + begin, end - begin);
}

// The key names repeat from section to section: one decoded string serves every line of a name.
class KeyNames {
 public:
  QString of(const QByteArray& bytes, qsizetype begin, qsizetype end) {
    while (begin < end && bytes[begin] == ' ') ++begin;
    while (end > begin && bytes[end - 1] == ' ') --end;
    const QByteArrayView raw(bytes.constData() + begin, end - begin);
    for (const auto& [known, text] : names_) {
      if (known == raw) return text;
    }
    QString text = cp1251::decode(raw.data(), raw.size());
    if (names_.size() < kKept) names_.emplace_back(raw, text);
    return text;
  }

 private:
  static constexpr std::size_t kKept = 8;
  std::vector<std::pair<QByteArrayView, QString>> names_;  // views into the bytes parsed
};

std::vector<Section> parse(const QByteArray& bytes) {
  std::vector<Section> sections;
  sections.reserve(static_cast<std::size_t>(bytes.count('[')));  // at least one per section
  KeyNames keyNames;
  for (qsizetype begin = 0; begin <= bytes.size();) {
    qsizetype next = bytes.indexOf('\n', begin);
    if (next < 0) next = bytes.size();
    qsizetype end = next;
    if (end > begin && bytes[end - 1] == '\r') --end;
    const qsizetype lineBegin = begin;
    begin = next + 1;
    if (end == lineBegin) continue;
    if (bytes[lineBegin] == '[' && bytes[end - 1] == ']' && end - lineBegin >= 2) {
      sections.push_back({trimmedText(bytes, lineBegin + 1, end - 1), {}});
      sections.back().keys.reserve(4);  // a detector's section
      continue;
    }
    const qsizetype eq = bytes.indexOf('=', lineBegin);
    if (sections.empty() || eq <= lineBegin || eq >= end) {
      sections.push_back({QStringLiteral("<line %1>")
                              .arg(cp1251::decode(bytes.constData() + lineBegin, end - lineBegin)),
                          {}});
      continue;
    }
    sections.back().keys.emplace_back(keyNames.of(bytes, lineBegin, eq),
                                      trimmedText(bytes, eq + 1, end));
  }
  return sections;
}

std::optional<int> integer(const QString& text) {
  int value = 0;
  if (!tryStrToInt(text, value)) return std::nullopt;
  // Only the value's own decimal text, as QString::number writes it.
  std::array<char, 16> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  if (QLatin1StringView(digits.data(), written.ptr) != text) return std::nullopt;
  return value;
}

bool between(const QString& text, int low, int high) {
  const auto value = integer(text);
  return value && *value >= low && *value <= high;
}

bool plainText(const QString& text, int maxLength) {
  if (text.size() > maxLength) return false;
  for (const QChar c : text) {
    if (c.unicode() < 0x20) return false;
  }
  return true;
}

// The name is one of the names the function gives for `first` to `last`. The names are built
// once: the check runs for every input of the image fuzzer.
bool numbered(const QString& name, QString (*nameOf)(int), int last, int first = 1) {
  static std::map<std::tuple<QString (*)(int), int, int>, QSet<QString>> names;
  QSet<QString>& set = names[{nameOf, first, last}];
  if (set.isEmpty()) {
    for (int n = first; n <= last; ++n) set.insert(nameOf(n));
  }
  return set.contains(name);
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
  Checker(QStringList& problems, const DecodedFiles& files) : problems_(problems), files_(files) {}

  // The file's sections; a problem for a control byte other than a CR LF line end.
  std::vector<Section> file(const QString& path) {
    const std::optional<QByteArray> read = files_.read(path);
    if (!read) {
      problem(path, {}, {}, QStringLiteral("cannot be read"));
      return {};
    }
    const QByteArray& bytes = *read;
    if (const qsizetype i = firstStrayControlByte(bytes); i >= 0) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      problem(path, {}, {}, QStringLiteral("control byte %1 at %2").arg(c).arg(i));
      return {};
    }
    std::vector<Section> sections = parse(bytes);
    QSet<QString> names;
    names.reserve(static_cast<qsizetype>(sections.size()));
    for (const Section& section : sections) {
      if (names.contains(section.name)) {
        problem(path, section.name, {}, QStringLiteral("more than once"));
      }
      names.insert(section.name);
    }
    return sections;
  }

  void check(const QString& where, const QString& section, const QString& key, const QString& value,
             bool ok) {
    if (!ok) problem(where, section, key, QStringLiteral("bad value \"%1\"").arg(value));
  }

  void problem(const QString& where, const QString& section, const QString& key,
               const QString& what) {
    problems_
        << QStringLiteral("%1 [%2] %3: %4").arg(QFileInfo(where).fileName(), section, key, what);
  }

 private:
  QStringList& problems_;
  const DecodedFiles& files_;
};

bool isRelaySection(const QString& section) {
  if (ModuleId::parse(section)) return true;
  const auto ref = RelayRef::parse(section);
  return ref && ref->kind() != RelayRef::Kind::Scenario;
}

void checkRelay(Checker& c, const QString& path, const Section& s) {
  const RelayMode mode = relayModeFromText(s.value(kRelayModeKey));
  const QString& section = s.name;
  for (const auto& [key, v] : s.keys) {
    if (key == kRelayModeKey) {
      c.check(path, section, key, v, mode != RelayMode::None);
    } else if (key == kRelayZoneKey) {
      if (relayModeUsesGroup(mode)) {
        // The group byte as read: groups past 8 too.
        c.check(path, section, key, v, between(v, 0, 255));
      } else {
        c.check(path, section, key, v, relayModeUsesZone(mode) && plainText(v, kZoneNameLength));
      }
    } else if (key == kRelayDelayKey) {
      c.check(path, section, key, v, between(v, 0, 255) && integer(v).value_or(1) % 2 == 0);
    } else if (key == kRelayPulseKey || key == kRelayControlKey || key == kRelayExtinguishingKey) {
      c.check(path, section, key, v, v == QLatin1String("1"));
    } else if (key == kRelaySmokeObjectKey) {
      c.check(path, section, key, v, between(v, 1, 31));
    } else if (key == kRelaySmokeDirectionKey) {
      c.check(path, section, key, v, between(v, 1, 4));
    } else {
      c.problem(path, section, key, QStringLiteral("unexpected key"));
    }
  }
}

void checkScenario(Checker& c, const QString& path, const Section& s) {
  const int mode = integer(s.value(kScenarioModeKey)).value_or(-1);
  const QString& section = s.name;
  for (const auto& [key, v] : s.keys) {
    if (key == kScenarioModeKey) {
      c.check(path, section, key, v, between(v, 1, 7));
    } else if (key == kScenarioGroupZoneKey) {
      c.check(path, section, key, v, mode >= 4 && mode <= 7 && between(v, 0, 255));
    } else if (key == kScenarioDirectionKey) {
      c.check(path, section, key, v, between(v, 1, 8));
    } else if (key == kScenarioValveKey) {
      c.check(path, section, key, v, ValveTag::parse(v).has_value());
    } else {
      if (numbered(key, scenarioStepKey, 15)) {
        c.check(path, section, key, v, ScenarioStepText::parse(v).has_value());
      } else {
        c.problem(path, section, key, QStringLiteral("unexpected key"));
      }
    }
  }
}

void checkDirection(Checker& c, const QString& path, const Section& s) {
  const QString& section = s.name;
  for (const auto& [key, v] : s.keys) {
    if (key == kDirectionZoneKey) {
      c.check(path, section, key, v, plainText(v, kZoneNameLength));
    } else if (key == kDirectionLaunchKey || key == kDirectionReserveKey ||
               key == kDirectionTechnologicalKey) {
      c.check(path, section, key, v, RelayRef::parse(v).has_value());
    } else if (key == directionBduKey(1) || key == directionBduKey(2) ||
               key == directionBduKey(3)) {
      c.check(path, section, key, v, BduRef::parse(v).has_value());
    } else {
      c.problem(path, section, key, QStringLiteral("unexpected key"));
    }
  }
}

void checkSmoke(Checker& c, const QString& path, const Section& s) {
  const QString& section = s.name;
  for (const auto& [key, v] : s.keys) {
    bool known = false;
    for (const QString& fixed : kSmokeFixedObjectKeys) {
      if (key == fixed) {
        known = true;
        c.check(path, section, key, v, v.isEmpty() || OutputAddressText::parse(v).has_value());
      }
    }
    if (!known && numbered(key, valveZoneKey, 56)) {
      known = true;
      c.check(path, section, key, v, plainText(v, kZoneNameLength));
    } else if (!known && numbered(key, valveOutputKey, 56)) {
      known = true;
      c.check(path, section, key, v, OutputAddressText::parse(v).has_value());
    }
    if (!known) c.problem(path, section, key, QStringLiteral("unexpected key"));
  }
}

// Every key of a section whose keys are a numbered run, checked with one test.
void checkKeys(Checker& c, const QString& path, const Section& s,
               const std::function<bool(const QString&)>& knownKey,
               const std::function<bool(const QString&)>& goodValue) {
  const QString& section = s.name;
  for (const auto& [key, v] : s.keys) {
    if (!knownKey(key)) {
      c.problem(path, section, key, QStringLiteral("unexpected key"));
    } else {
      c.check(path, section, key, v, goodValue(v));
    }
  }
}

bool zoneNumberKey(const QString& key) { return between(key, 1, 256); }

void checkConfig(Checker& c, const QString& path, const std::vector<Section>& sections) {
  const auto deviceKeys = [](const QString& k) { return numbered(k, deviceKey, 8, 0); };
  const auto slotKeys = [](const QString& k) { return numbered(k, moduleSlotKey, 64); };
  const QString zonePlanSection = trimmedBlanks(kZonePlanSection);
  for (const Section& s : sections) {
    const QString& section = s.name;
    if (section == kSystemSection) {
      checkKeys(
          c, path, s, [](const QString& k) { return k == kSystemNameKey; },
          [](const QString& v) { return v == QStringLiteral("КАЛВО"); });
    } else if (section == kConsoleAddressSection) {
      checkKeys(
          c, path, s, [](const QString& k) { return k == kAddressKey; },
          [](const QString& v) { return v == QLatin1String("-1"); });
    } else if (section == kDevicesSection) {
      checkKeys(c, path, s, deviceKeys, [](const QString& v) {
        return v == QLatin1String("-4") || v == QLatin1String("-8");
      });
    } else if (section == kZoneSection) {
      checkKeys(c, path, s, zoneNumberKey,
                [](const QString& v) { return plainText(v, kZoneNameLength); });
    } else if (section == kOverallPlanSection) {
      checkKeys(
          c, path, s, [](const QString& k) { return k == kOverallPlanKey; },
          [](const QString& v) { return v.isEmpty(); });
    } else if (section == zonePlanSection) {
      checkKeys(c, path, s, zoneNumberKey, [](const QString& v) { return v.isEmpty(); });
    } else if (section == kModuleSlotsSection) {
      checkKeys(c, path, s, slotKeys,
                [](const QString& v) { return v.isEmpty() || ModuleId::parse(v).has_value(); });
    } else if (isRelaySection(section)) {
      checkRelay(c, path, s);
    } else if (numbered(section, scenarioSection, 64)) {
      checkScenario(c, path, s);
    } else if (numbered(section, directionSection, 8)) {
      checkDirection(c, path, s);
    } else if (section == smokeSection(1) || section == smokeSection(2)) {
      checkSmoke(c, path, s);
    } else {
      c.problem(path, section, {}, QStringLiteral("unexpected section"));
    }
  }
}

void checkTable(Checker& c, const QString& path, int device, const std::vector<Section>& sections) {
  const std::array<const QString*, 4> expected = {&kDetectorTypeKey, &kDetectorZoneKey,
                                                  &kDetectorStateKey, &kDetectorTextKey};
  for (const Section& s : sections) {
    const QString& section = s.name;
    const auto id = DetectorId::parse(section);
    if (!id || id->device() != device) {
      c.problem(path, section, {}, QStringLiteral("unexpected section"));
      continue;
    }
    const bool keysExpected =
        s.keys.size() == expected.size() &&
        std::equal(s.keys.begin(), s.keys.end(), expected.begin(),
                   [](const auto& key, const QString* name) { return key.first == *name; });
    if (!keysExpected) {
      QStringList keys;
      for (const auto& key : s.keys) keys << key.first;
      c.problem(path, section, {}, QStringLiteral("keys ") + keys.join(','));
    }
    const QString type = s.value(kDetectorTypeKey);
    c.check(path, section, kDetectorTypeKey, type,
            detectorTypeText(detectorTypeFromText(type)) == type);
    const QString zone = s.value(kDetectorZoneKey);
    c.check(path, section, kDetectorZoneKey, zone, plainText(zone, kZoneNameLength));
    const QString state = s.value(kDetectorStateKey);
    c.check(path, section, kDetectorStateKey, state,
            state == kStateOnText || state == kStateOffText);
    const QString text = s.value(kDetectorTextKey);
    c.check(path, section, kDetectorTextKey, text, plainText(text, kDetectorTextLength));
  }
}

}  // namespace

QStringList checkDecodedForms(const QString& configFile, const DecodedFiles& files) {
  QStringList problems;
  Checker c(problems, files);
  checkConfig(c, configFile, c.file(configFile));
  for (int device = 0; device <= 8; ++device) {
    const QString table = changeFileExt(configFile, detectorTableExtension(device));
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
