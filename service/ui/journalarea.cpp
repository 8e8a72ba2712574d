#include "service/ui/journalarea.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>

#include "common/widgets/actions.h"

namespace kalvo::service {

namespace {

QToolButton* smallButton(QWidget* parent, const char* name, QAction* action) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return button;
}

}  // namespace

JournalArea::JournalArea(QAction* helpProgram, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("JournalArea"));
  OpenArhiv_ = makeAction(this, "OpenArhiv", QStringLiteral("Открыть журнал событий"), Qt::Key_F3);
  SaveArhiv_ =
      makeAction(this, "SaveArhiv", QStringLiteral("Сохранить события в журнале"), Qt::Key_F2);
  ClearBox_ = makeAction(this, "ClearBox", QStringLiteral("Очистить буфер событий"), Qt::Key_F8);
  ClearBox_->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  for (QAction* a : {OpenArhiv_, SaveArhiv_, ClearBox_}) a->setEnabled(false);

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
  ListBox1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  ListBox1->hide();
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
