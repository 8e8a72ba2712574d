/*
 * Decides whether an image read from the console may be decoded and builds what the user is told.
 * ValidateImage first looks for a header that was never written, then runs readImageLayout and
 * sorts its issues. A checksum or second-copy disagreement alone makes the image doubtful. Any
 * other issue, or a missing layout, makes it damaged. describeForUser and issueList turn the
 * issues into Russian lines with hex addresses and bytes.
 */
#include "configurator/image/decoder/imagecheck.h"

#include "common/errors.h"

#include <QStringList>
#include <algorithm>

#include "common/errors.h"

namespace kalvo {
namespace {

QString hex(qulonglong value, int digits) {
  // Upper-case hex padded on the left to the given width: hex(0xA00, 4) is "0x0A00". A longer
  // value keeps all its digits.
  return QStringLiteral("0x") +
         QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QString address(std::size_t value) { return hex(value, 4); }
// A negative byte value prints as 0x00.
QString byte(int value) { return hex(static_cast<qulonglong>(std::max(value, 0)), 2); }

// A checksum or a copy that disagrees leaves the layout sound: the user may still want it.
bool onlyDoubtful(const LayoutIssue& issue) {
  return issue.kind == LayoutIssueKind::BadChecksum ||
         issue.kind == LayoutIssueKind::SecondCopyMismatch;
}

// A console that was never configured keeps its header as the memory came: all 0xFF, or cleared.
bool headerNeverWritten(const ConfigImage& image) {
  // A header that does not decode counts as written, so such an image goes on to the layout check.
  const auto header = ImageHeader::decode(image.bytes());
  const auto uniform = [](const ImageHeader& h, std::uint8_t v) {
    return h.tablePage == v && h.lineTableLow == v && h.secondCopyOffset == v &&
           h.zoneNamesOffset == v;
  };
  // All four fields must share one value. A header that mixes 0xFF and 0x00 is not taken as
  // unwritten.
  return header && (uniform(*header, 0xFF) || uniform(*header, 0x00));
}

// At most this many issues are listed to the user; the rest add nothing they can act on.
constexpr std::size_t kListedIssues = 6;

QString issueList(const std::vector<LayoutIssue>& issues) {
  QStringList lines;
  for (const LayoutIssue& issue : issues) {
    // The test runs before each append, so six issues are listed in full. A seventh or later adds
    // one "- ..." line: nine issues give six lines and the marker.
    if (static_cast<std::size_t>(lines.size()) == kListedIssues) {
      lines << QStringLiteral("- ...");
      break;
    }
    lines << QStringLiteral("- ") + describeForUser(issue);
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString describeForUser(const LayoutIssue& issue) {
  const QString at = address(issue.address);
  const QString found = byte(issue.found);
  const QString expected = byte(issue.expected);
  switch (issue.kind) {
    // Here found and expected are byte counts shown in decimal, not byte values.
    case LayoutIssueKind::BankTooSmall:
      return QStringLiteral("считано %1 байт конфигурации вместо %2")
          .arg(issue.found)
          .arg(issue.expected);
    case LayoutIssueKind::LineTableOutsideBank:
      return QStringLiteral("таблица линий выходит за область конфигурации (адрес %1)").arg(at);
    case LayoutIssueKind::LineTableNotPageAligned:
      return QStringLiteral("адрес таблицы линий не кратен 256 (байт %1 равен %2)").arg(at, found);
    case LayoutIssueKind::BadConsoleEntry:
      return QStringLiteral("число линий ПУ-П не задано (байт %1 равен %2, а не 0x03 или 0x07)")
          .arg(at, found);
    case LayoutIssueKind::BadPanelEntry:
      // index names the panel, followed by the address and the byte found there.
      return QStringLiteral("неверная запись ППКП%1 в таблице линий (байт %2 равен %3)")
          .arg(issue.index)
          .arg(at, found);
    case LayoutIssueKind::MissingTerminator:
      return QStringLiteral("таблица линий не завершена (байт %1 равен %2)").arg(at, found);
    case LayoutIssueKind::BadChecksum:
      return QStringLiteral(
                 "не сходится контрольная сумма таблицы линий (байт %1 равен %2, "
                 "должен быть %3)")
          .arg(at, found, expected);
    // These three kinds share one text: the header byte at the address differs from what the line
    // table implies.
    case LayoutIssueKind::TablePageMismatch:
    case LayoutIssueKind::SecondCopyOffsetMismatch:
    case LayoutIssueKind::ZoneNamesOffsetMismatch:
      return QStringLiteral(
                 "заголовок не соответствует таблице линий (байт %1 равен %2, "
                 "должен быть %3)")
          .arg(at, found, expected);
    case LayoutIssueKind::SecondCopyMismatch:
      return QStringLiteral(
                 "копия таблицы линий отличается от таблицы (байт %1 равен %2, "
                 "в таблице %3)")
          .arg(at, found, expected);
  }
  // Reached only for a kind outside the enum, which gets an empty description.
  return {};
}

ImageCheck ValidateImage(const ConfigImage& image) {
  ImageCheck check;
  // This check comes before the layout is read. Otherwise an unconfigured console would be
  // reported as damaged, with a list of issues.
  if (headerNeverWritten(image)) {
    check.verdict = ImageVerdict::NotConfigured;
    check.message = QStringLiteral(
        "В считанной памяти ПУ-П нет конфигурации: прибор не был сконфигурирован.\n"
        "Файлы конфигурации не созданы.");
    check.caption = kErrorCaption;
    return check;
  }

  ImageLayoutReading reading = readImageLayout(image.bytes());
  check.issues = reading.issues;
  // Damaged when no layout came back or any issue is not of a doubtful kind. An image with a
  // layout and only doubtful issues can still be decoded after a question.
  const bool damaged =
      !reading.layout || !std::all_of(check.issues.begin(), check.issues.end(), onlyDoubtful);
  if (damaged) {
    std::vector<LayoutIssue> fatal;
    // The refusal lists only the issues that made it fatal.
    std::copy_if(check.issues.begin(), check.issues.end(), std::back_inserter(fatal),
                 [](const LayoutIssue& issue) { return !onlyDoubtful(issue); });
    check.verdict = ImageVerdict::Damaged;
    check.message = QStringLiteral(
                        "Считанная из ПУ-П память не содержит правильной конфигурации:\n%1\n"
                        "Файлы конфигурации не созданы.")
                        .arg(issueList(fatal));
    check.caption = kErrorCaption;
    return check;
  }

  // The layout is kept only on the Sound and Doubtful paths, and canDecode reports exactly that.
  check.layout = std::move(reading.layout);
  if (check.issues.empty()) {
    check.verdict = ImageVerdict::Sound;
    return check;
  }
  check.verdict = ImageVerdict::Doubtful;
  // Every issue left at this point is doubtful, so the whole list is shown.
  check.message = QStringLiteral(
                      "Считанная из ПУ-П конфигурация может быть повреждена:\n%1\n"
                      "Расшифровать её?")
                      .arg(issueList(check.issues));
  check.caption = kImageDoubtfulCaption;
  return check;
}

}  // namespace kalvo
