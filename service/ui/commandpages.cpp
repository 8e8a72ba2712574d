#include "service/ui/commandpages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kalvo::service {

namespace {

QWidget* makePage(const char* name) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  return page;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QLineEdit* makeDebugField(QWidget* parent, const char* name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  edit->setMaximumWidth(80);
  return edit;
}

}  // namespace

CommandPages::CommandPages(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CommandPages"));
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  TabSheet1 = makePage("TabSheet1");
  TabSheet2 = makePage("TabSheet2");
  TabSheet3 = makePage("TabSheet3");
  PageControl1->addTab(TabSheet1, QStringLiteral("Управление"));
  PageControl1->addTab(TabSheet2, QStringLiteral("Отладка"));
  PageControl1->addTab(TabSheet3, QStringLiteral("Конфигурация"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);

  // The debug fields at the right of the page "Отладка"; its buttons go to the left column.
  auto* debug = new QGridLayout(TabSheet2);
  Label4 = makeLabel(TabSheet2, "Label4", QStringLiteral("ПРИЗНАК"));
  Label5 = makeLabel(TabSheet2, "Label5", QStringLiteral("СТАТУС"));
  Label6 = makeLabel(TabSheet2, "Label6", QStringLiteral("ЛИНИЯ"));
  Edit2 = makeDebugField(TabSheet2, "Edit2");
  Edit3 = makeDebugField(TabSheet2, "Edit3");
  Edit4 = makeDebugField(TabSheet2, "Edit4");
  debug->addWidget(Label4, 0, 1);
  debug->addWidget(Edit2, 0, 2);
  debug->addWidget(Label5, 1, 1);
  debug->addWidget(Edit3, 1, 2);
  debug->addWidget(Label6, 2, 1);
  debug->addWidget(Edit4, 2, 2);
  debug->setColumnStretch(0, 1);
  debug->setRowStretch(3, 1);
  showDebugFields(false);
}

int CommandPages::ActivePageIndex() const { return PageControl1->currentIndex(); }

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widget it points to
void CommandPages::setActivePageIndex(int index) { PageControl1->setCurrentIndex(index); }

void CommandPages::showMode(CommMode mode) {
  if (mode != CommMode::Remote && mode != CommMode::Local) return;
  PageControl1->setTabVisible(2, mode == CommMode::Remote);
  setActivePageIndex(0);
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void CommandPages::setDebugData(std::optional<DebugData> debug) {
  Edit2->setText(debug ? QString::number(debug->sign) : QString());
  Edit3->setText(debug ? QString::number(debug->status) : QString());
  Edit4->setText(debug ? QString::number(debug->line) : QString());
}

// NOLINTNEXTLINE(readability-make-member-function-const): it changes the widgets it points to
void CommandPages::showDebugFields(bool shown) {
  for (QWidget* w : std::initializer_list<QWidget*>{Label4, Label5, Label6, Edit2, Edit3, Edit4}) {
    w->setVisible(shown);
  }
}

}  // namespace kalvo::service
