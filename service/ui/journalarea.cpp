#include "service/ui/journalarea.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <optional>

#include "common/errors.h"
#include "common/guard.h"
#include "common/services.h"
#include "common/widgets/actions.h"
#include "service/journal/journalfile.h"
#include "service/journal/journalline.h"

namespace kalvo::service {

namespace {

// The printer's lines keep their columns only in a font whose every character is as wide as the
// next. The system's fixed font is not always one (fontconfig may pick a "mono" font with double
// widths), so fonts known to be fixed stand in for it.
QFont printerFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  for (const char* family : {"Liberation Mono", "DejaVu Sans Mono", "Courier New"}) {
    if (QFontInfo(font).fixedPitch()) break;
    font.setFamilies({QString::fromLatin1(family)});
  }
  if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  return font;
}

// The journal files' dialogs. Both letter cases of the extension are listed, as a case-sensitive
// file system tells them apart; a name typed without an extension is taken as typed.
FileDialogOptions journalDialog(bool open) {
  FileDialogOptions options;
  options.filter = QStringLiteral("All (*.txt *.TXT)");
  options.mustExist = open;
  options.confirmOverwrite = false;  // saving appends
  return options;
}

QToolButton* smallButton(QWidget* parent, const char* name, QAction* action) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return button;
}

}  // namespace

JournalArea::JournalArea(QAction* helpProgram, JournalHost& host, QWidget* parent)
    : QWidget(parent), host_(host), now_([] { return QDateTime::currentDateTime(); }) {
  setObjectName(QStringLiteral("JournalArea"));
  OpenArhiv_ = makeAction(this, "OpenArhiv", QStringLiteral("Открыть журнал событий"), Qt::Key_F3);
  SaveArhiv_ =
      makeAction(this, "SaveArhiv", QStringLiteral("Сохранить события в журнале"), Qt::Key_F2);
  ClearBox_ = makeAction(this, "ClearBox", QStringLiteral("Очистить буфер событий"), Qt::Key_F8);
  ClearBox_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  connect(OpenArhiv_, &QAction::triggered, this, guard(this, [this] { OpenArhivExecute(); }));
  connect(SaveArhiv_, &QAction::triggered, this, guard(this, [this] { SaveArhivExecute(); }));
  connect(ClearBox_, &QAction::triggered, this, guard(this, [this] { ClearBoxExecute(); }));

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setMaxVisibleItems(20);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ComboBox1, 1);
  layout->addWidget(smallButton(this, "ClearButton", ClearBox_));
  layout->addWidget(smallButton(this, "HelpButton", helpProgram));

  // The window places it (and so becomes its parent); it is this area's all the same.
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setFont(printerFont());
  ListBox1->hide();
}

void JournalArea::FrameReceived(const ReceivedFrame& frame) {
  DecodeEvent(BuildEventRecord(frame));
}

QString JournalArea::BuildEventRecord(const ReceivedFrame& frame) {
  const EventRecord record = service::BuildEventRecord(frame);
  if (record.shortFormat) host_.ConsoleCodeSet(*record.shortFormat);
  if (record.debug) host_.ConsoleDebugData(*record.debug);
  return record.text;
}

void JournalArea::DecodeEvent(const QString& record) {
  const JournalEntry entry = service::DecodeEvent(record, now_());
  switch (entry.kind) {
    case JournalEntry::Kind::Nothing:
      return;
    case JournalEntry::Kind::Malformed:
      // No line and no message box: reception goes on, the status line keeps count.
      ++malformed_;
      showNotice();
      return;
    case JournalEntry::Kind::Line:
      break;
  }
  // The line first: a table that cannot be written must not cost the journal its line.
  AppendJournalLine(entry.line);
  if (entry.detector) SetDetectorState(*entry.detector);
}

void JournalArea::SetDetectorState(const DetectorSwitch& change) {
  if (DetectorIcons* icons = host_.JournalDetectorIcons()) {
    icons->SetDetectorIcon(change.source, change.id, change.on);
  }
  IniFile* settings = host_.JournalSettings();
  if (settings == nullptr) return;
  try {
    writeDetectorSwitch(*settings, change);
  } catch (const Error&) {
    const std::optional<QString> table =
        registeredDetectorTable(*settings, change.source, change.id.device());
    const QString path = table.value_or(QString());
    // Once in the status line, not a message box for every frame.
    if (path == unwrittenTable_) return;
    unwrittenTable_ = path;
    showNotice();
  }
}

void JournalArea::showNotice() {
  QStringList parts;
  if (malformed_ > 0) parts << QStringLiteral("НЕ РАЗОБРАНО КАДРОВ: %1").arg(malformed_);
  if (!unwrittenTable_.isEmpty()) {
    parts << QStringLiteral("НЕ ЗАПИСАНО СОСТОЯНИЕ: %1").arg(QFileInfo(unwrittenTable_).fileName());
  }
  host_.JournalNotice(parts.join(QStringLiteral("  ")));
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void JournalArea::ClearBoxExecute() {
  ComboBox1->clear();
  ComboBox1->clearEditText();
  ListBox1->clear();
  malformed_ = 0;
  unwrittenTable_.clear();
  showNotice();
}

void JournalArea::OpenArhivExecute() {
  const QString path = dialogs().openFileName(window(), journalDialog(true));
  if (path.isEmpty()) return;
  shell().openDocument(path);  // the result is not looked at
}

void JournalArea::SaveArhivExecute() {
  const QString path = dialogs().saveFileName(window(), journalDialog(false));
  if (path.isEmpty()) return;
  appendJournalFile(path, host_.PrinterMode() ? PrinterLines() : JournalLines());
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widget it points to
void JournalArea::AppendJournalLine(const QString& line) {
  ComboBox1->addItem(line);
  ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
}

QStringList JournalArea::JournalLines() const {
  QStringList lines;
  for (int i = 0; i < ComboBox1->count(); ++i) lines << ComboBox1->itemText(i);
  return lines;
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widget it points to
void JournalArea::AppendPrinterLine(const QString& line) {
  ListBox1->addItem(line);
  ListBox1->scrollToBottom();
}

QStringList JournalArea::PrinterLines() const {
  QStringList lines;
  for (int i = 0; i < ListBox1->count(); ++i) lines << ListBox1->item(i)->text();
  return lines;
}

QWidget* JournalArea::PrinterView() const { return ListBox1; }

}  // namespace kalvo::service
