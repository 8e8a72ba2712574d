#include "service/journal/journalline.h"

#include <array>

#include "common/dates.h"
#include "service/journal/eventrecord.h"

namespace kalvo::service {

namespace {

const QString kAfterRecord = QStringLiteral("    ");
const QString kAfterTime = QStringLiteral("        ");
// The journal line begins with a Cyrillic А; most messages begin with a Latin A (written as "A"
// below), a few with a Cyrillic one (written as \u0410).
const QString kLineStart = QStringLiteral("\u0410");

// Fields of a record, counted from 1.
constexpr TextField kSourceField{1, 2};
constexpr TextField kObjectField{4, 6};
constexpr TextField kDeviceField{5, 1};
constexpr TextField kLineField{6, 1};
constexpr TextField kUnitAndRelayField{5, 2};
constexpr TextField kNumberField{8, 2};
constexpr TextField kEventField{11, 2};

// Link units answer from 32 to 36; 33 is the reserve unit.
constexpr int kFirstLinkUnit = 32;
constexpr int kLastLinkUnit = 36;
constexpr int kReserveLinkUnit = 33;

// %2.2d: at least two digits, the sign before them.
QString twoDigits(int value) {
  const QString digits = QStringLiteral("%1").arg(value < 0 ? -value : value, 2, 10, QChar(u'0'));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

// The message of events 01 and 11 from a link unit, by its address 32 to 36.
using LinkUnitTexts = std::array<QString, kLastLinkUnit - kFirstLinkUnit + 1>;

const LinkUnitTexts kReset = {
    QStringLiteral("\u0410ДС №1: СБРОС"), QStringLiteral("РЕЗЕРВНЫМ \u0410ДС: СБРОС"),
    QStringLiteral("\u0410ДС №2: СБРОС"), QStringLiteral("\u0410ДС №3: СБРОС"),
    QStringLiteral("\u0410ДС №4: СБРОС")};
const LinkUnitTexts kNoLink = {
    QStringLiteral("\u0410ДС №1: НЕТ СВЯЗИ"), QStringLiteral("НЕТ СВЯЗИ С РЕЗЕРВНЫМ \u0410ДС"),
    QStringLiteral("\u0410ДС №2: НЕТ СВЯЗИ"), QStringLiteral("\u0410ДС №3: НЕТ СВЯЗИ"),
    QStringLiteral("\u0410ДС №4: НЕТ СВЯЗИ")};

bool isLinkUnit(int source) { return source >= kFirstLinkUnit && source <= kLastLinkUnit; }

class Message {
 public:
  Message(const QString& record, int source) : record_(record), source_(source) {
    ss_ = fieldText(record, kSourceField);
    a_ = QStringLiteral("A") + ss_;  // Latin A
  }

  // The message of event e; false when the record does not hold what the event needs.
  bool compose(int e, QString& text, std::optional<DetectorSwitch>& detector) const {
    const QString obj = fieldText(record_, kObjectField);
    const QString d = fieldText(record_, kDeviceField);
    const QString l = fieldText(record_, kLineField);
    switch (e) {
      case 0:
        text = a_ + QStringLiteral(": НОРМА");
        return true;
      case 1:
        text = isLinkUnit(source_) ? kReset[index()] : a_ + QStringLiteral(": КОНТРОЛЬ");
        return true;
      case 2:
        text = a_ + QStringLiteral(": ЗВУК ОТКЛЮЧЕН");
        return true;
      case 3:
      case 5:
        return switched(e == 3, obj, text, detector);
      case 4:
        text = a_ + QStringLiteral(": ВКЛЮЧЕН ППКОП ") + d;
        return true;
      case 6:
        text = a_ + QStringLiteral(": ВЫКЛЮЧЕН ППКОП ") + d;
        return true;
      case 7:
        text = a_ + QStringLiteral(": ПОЖАР ИЗВЕЩАТЕЛЯ ") + obj;
        return true;
      case 8:
        text = a_ + QStringLiteral(": ОТКАЗ ИЗВЕЩАТЕЛЯ ") + obj;
        return true;
      case 9:
        text = a_ + QStringLiteral(": ОТКАЗ ") + lostLink(obj, d, l);
        return true;
      case 10:
        text = a_ + QStringLiteral(": ЗАМЫКАНИЕ ") +
               (d == QStringLiteral("0")
                    ? QStringLiteral("ПУ ЛИНИЯ ") + l
                    : QStringLiteral("ППКП ") + d + QStringLiteral(" ЛИНИЯ ") + l);
        return true;
      case 11:
        text = isLinkUnit(source_)
                   ? kNoLink[index()]
                   : QStringLiteral("\u0410") + ss_ + QStringLiteral(": НЕТ СВЯЗИ С КОМПЛЕКСОМ");
        return true;
      case 14:
        text = a_ + QStringLiteral(": СМЕНА АДРЕСА  РВ --> ") + obj;
        return true;
      case 15:
        text = a_ + QStringLiteral(": АДРЕСА РВ НЕТ");
        return true;
      case 16:
        text = a_ + QStringLiteral(": АДРЕСА  ") + obj + QStringLiteral(" ЗАНЯТ");
        return true;
      case 17:
        text = a_ + QStringLiteral(": СМЕНА АДРЕСА ") + obj + QStringLiteral(" --> РВ");
        return true;
      case 18:
        text = a_ + QStringLiteral(": АДРЕС РВ ЗАНЯТ");
        return true;
      case 19:
        text = a_ + QStringLiteral(": АДРЕСА  ") + obj + QStringLiteral(" НЕТ");
        return true;
      case 26:
        text = a_ + QStringLiteral(": ОТКАЗ РЕЛЕ Р") + fieldText(record_, kUnitAndRelayField);
        return true;
      case 29:
        text = relayUnitFailure(d);
        return true;
      case 32:
        text = a_ + (d == QStringLiteral("0")
                         ? QStringLiteral(": ПУ АВАРИЯ ПИТАНИЯ")
                         : QStringLiteral(": ППКП ") + d + QStringLiteral(" АВАРИЯ ПИТАНИЯ"));
        return true;
      case 33:
        text = a_ + QStringLiteral(": ОТКАЗ КАНАЛ \u0410/B");  // Cyrillic А, Latin B
        return true;
      default:
        // 12, 13, 20, 21, 24, 25, 48, 49, 50: the line as it stands, without a message.
        text.clear();
        return true;
    }
  }

 private:
  std::size_t index() const { return static_cast<std::size_t>(source_ - kFirstLinkUnit); }

  // Events 03 and 05: a link unit reports a complex (or a link unit) switched; a console reports
  // a detector.
  bool switched(bool on, const QString& obj, QString& text,
                std::optional<DetectorSwitch>& detector) const {
    if (isLinkUnit(source_) && source_ != kReserveLinkUnit) {
      const std::optional<int> number = fieldNumber(record_, kNumberField);
      if (!number) return false;
      const int k = *number - 1;
      const QString state = on ? QStringLiteral("ВКЛЮЧЕН") : QStringLiteral("ВЫКЛЮЧЕН");
      switch (k) {
        case 34:
          text = QStringLiteral("AДС №2: ") + state;  // Latin A
          break;
        case 35:
          text = QStringLiteral("AДС №3: ") + state;
          break;
        case 36:
          text = QStringLiteral("AДС №4: ") + state;
          break;
        default:
          text = QStringLiteral("A") + twoDigits(k) + QStringLiteral(": ") + state +
                 QStringLiteral(" КОМПЛЕКС");
          break;
      }
      return true;
    }
    text =
        a_ +
        (on ? QStringLiteral(": ВКЛЮЧЕН ИЗВЕЩАТЕЛЬ ") : QStringLiteral(": ВЫКЛЮЧЕН ИЗВЕЩАТЕЛЬ ")) +
        obj;
    // Only a detector changes a detector table: a relay or another element, or the numbers 61
    // to 64 of a line, would name a detector that is not there.
    if (const auto id = DetectorId::parse(obj)) detector = DetectorSwitch{source_, *id, on};
    return true;
  }

  // Event 09, by the kind of the object.
  static QString lostLink(const QString& obj, const QString& d, const QString& l) {
    const QChar kind = obj.isEmpty() ? QChar() : obj.front();
    if (kind == kDetectorLetter) {
      if (d == QStringLiteral("0")) return QStringLiteral("НЕТ СВЯЗИ С ПУ-П");
      if (d >= QStringLiteral("1") && d <= QStringLiteral("8")) {
        return QStringLiteral("НЕТ СВЯЗИ С ППКП ") + d;
      }
      return {};
    }
    if (kind == kRelayUnitObjectLetter) return QStringLiteral("НЕТ СВЯЗИ С БРВУ ") + d;
    if (kind == QChar(u'\u0422')) return QStringLiteral("НЕТ СВЯЗИ С БДУ0") + l;  // Cyrillic Т
    return {};
  }

  // Event 29: devices 1 to 4 are relay units, 5 to 7 the units ДВП 1 to 3.
  QString relayUnitFailure(const QString& d) const {
    const std::optional<int> device = fieldNumber(d, TextField{1, 1});
    if (!device) return {};
    if (*device >= 1 && *device <= 4) return a_ + QStringLiteral(": ОТКАЗ БРВУ ") + d;
    if (*device >= 5 && *device <= 7) {
      return a_ + QStringLiteral(": ОТКАЗ ДВП ") + QString::number(*device - 4);
    }
    return {};
  }

  const QString& record_;
  int source_;
  QString ss_;
  QString a_;
};

}  // namespace

QString journalTimestamp(const QDateTime& at) { return russianDateTime(at); }

JournalEntry DecodeEvent(const QString& record, const QDateTime& at) {
  JournalEntry entry;
  const std::optional<int> source = fieldNumber(record, kSourceField);
  const std::optional<int> event = fieldNumber(record, kEventField);
  // A record of another length has no event number where it belongs.
  if (record.size() != kEventRecordLength || !source || !event) {
    entry.kind = JournalEntry::Kind::Malformed;
    return entry;
  }
  if (*event == kNothingToJournal) return entry;
  QString message;
  if (!Message(record, *source).compose(*event, message, entry.detector)) {
    entry.kind = JournalEntry::Kind::Malformed;
    entry.detector.reset();
    return entry;
  }
  entry.kind = JournalEntry::Kind::Line;
  entry.line = kLineStart + record + kAfterRecord + journalTimestamp(at) + kAfterTime + message;
  return entry;
}

}  // namespace kalvo::service
