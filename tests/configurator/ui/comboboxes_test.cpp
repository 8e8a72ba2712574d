// Every combo box of the configurator's windows holds the texts that the largest configuration
// gives it: the main window's six screens, the element dialog in each of its modes, the About box
// and the report preview.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <array>
#include <functional>

#include "complex/configstate.h"
#include "configurator/report/detectorreport.h"
#include "configurator/report/reportpreview.h"
#include "configurator/ui/elementdialog.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/stringgrid.h"
#include "tests/configurator/ui/modaldriver.h"
#include "tests/configurator/ui/windowchecks.h"
#include "tests/support/largestconfig.h"
#include "tests/support/widgetcheck.h"

namespace kalvo {
namespace {

using test::child;
using test::LargestConfig;

// The combo boxes of a window, by path.
QStringList allBoxes(QWidget& root) {
  QStringList paths;
  for (const QComboBox* box : root.findChildren<QComboBox*>()) {
    if (box->window() == &root) paths << test::objectPath(root, *box);
  }
  return paths;
}

// The boxes of `all` never looked at, one a line.
std::string missing(const QStringList& all, const QStringList& checked) {
  QStringList left;
  const QSet<QString> seen(checked.begin(), checked.end());
  for (const QString& path : all) {
    if (!seen.contains(path)) left << path;
  }
  return left.join(u'\n').toStdString();
}

class ComboBoxWidthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    form.FileOpen1Accept(config.path());
    form.CreateElementDialog();
    form.resize(form.minimumSize());
    form.show();
  }

  QTabWidget* pages() { return child<QTabWidget>(form, QStringLiteral("PageControl1")); }
  void enterPage(int page) {
    pages()->setCurrentIndex(page);
    QCoreApplication::processEvents();
  }
  // `key` on a focused control that opens the element dialog; the dialog is checked as shown,
  // after `before`.
  void checkDialogFrom(QWidget* opener, const QString& state,
                       const std::function<void(TForm3&)>& before = {},
                       Qt::Key key = Qt::Key_Return) {
    test::ModalDriver driver([&](TForm3& modal) {
      if (before) before(modal);
      QCoreApplication::processEvents();
      const QStringList problems = test::narrowComboBoxes(modal, &dialogChecked);
      EXPECT_EQ(problems.join(u'\n').toStdString(), "") << state.toStdString();
      test::saveRender(modal, QStringLiteral("combo-dialog-%1").arg(state));
      QTest::keyClick(&modal, Qt::Key_Escape);
    });
    opener->setFocus();
    QTest::keyClick(opener, key);
    EXPECT_EQ(driver.shown, 1) << state.toStdString();
  }

  LargestConfig config;
  TForm1 form{test::serialPort()};
  QStringList checked;
  QStringList dialogChecked;
};

// Zone names are the one text of a box that need not fit where the window has no room for it:
// at the smallest window the four directions side by side leave a zone box the width of the lists
// below it. There the box holds every other text and its open list shows the names whole; at the
// size of the smallest common screen (1366 x 768, less what the window leaves free) every box holds
// every name.
TEST_F(ComboBoxWidthTest, EveryBoxOfTheMainWindowHoldsItsTexts) {
  QSet<QString> zoneNames;
  for (int zone = 1; zone <= 256; ++zone) zoneNames.insert(LargestConfig::zoneName(zone));
  const test::FieldTexts withoutZoneNames = [&](const QComboBox&, const QStringList& texts) {
    QStringList fixed;
    for (const QString& text : texts) {
      if (!zoneNames.contains(text)) fixed << text;
    }
    return fixed;
  };
  struct Size {
    const char* name;
    QSize size;
    test::FieldTexts fieldTexts;
  };
  const Size sizes[] = {
      {"smallest", form.minimumSize(), withoutZoneNames},
      {"common", QSize(1296, 621), {}},
  };
  for (const Size& size : sizes) {
    form.resize(size.size);
    const auto check = [&](const QString& state) {
      QCoreApplication::processEvents();
      const QStringList problems = test::narrowComboBoxes(form, &checked, size.fieldTexts);
      EXPECT_EQ(problems.join(u'\n').toStdString(), "") << size.name << " " << state.toStdString();
      test::saveRender(form, QStringLiteral("combo-%1-%2").arg(size.name, state));
    };
    for (int page = 0; page < pages()->count(); ++page) {
      enterPage(page);
      check(QStringLiteral("page%1").arg(page + 1));
    }

    // The editors, opened with Enter on their lists: the scenario editor on a group scenario and
    // on a zone scenario, every step shown; the smoke-removal editor on a fixed object and on a
    // valve.
    const struct {
      int page;
      const char* list;
      std::array<int, 2> rows;
    } editors[] = {{3, "StringGrid3", {3, 6}}, {5, "StringGrid5", {1, 9}}};
    for (const auto& editor : editors) {
      enterPage(editor.page);
      auto* list = child<StringGrid>(form, QString::fromLatin1(editor.list));
      for (const int row : editor.rows) {
        list->setCurrentCell(1, row);
        QTest::keyClick(list, Qt::Key_Return);
        check(QStringLiteral("%1-row%2").arg(QString::fromLatin1(editor.list)).arg(row));
      }
    }
  }

  EXPECT_EQ(missing(allBoxes(form), checked), "");
}

TEST_F(ComboBoxWidthTest, EveryBoxOfTheElementDialogHoldsItsTexts) {
  // A detector, from the detector grid of the last panel.
  enterPage(0);
  auto* detectors = child<StringGrid>(form, QStringLiteral("StringGrid2"));
  detectors->setCurrentCell(1, 1);
  checkDialogFrom(detectors, QStringLiteral("detector"));

  // A line relay and a relay-unit relay (every box is checked: Enter opens them).
  enterPage(1);
  checkDialogFrom(child<QCheckBox>(form, QStringLiteral("CheckBox97")), QStringLiteral("relay"));
  enterPage(2);
  checkDialogFrom(child<QCheckBox>(form, QStringLiteral("CheckBox65")), QStringLiteral("unit"));

  // A module, then the same slot emptied: a new module.
  auto* slot = child<QCheckBox>(form, QStringLiteral("CheckBox101"));
  checkDialogFrom(slot, QStringLiteral("module"));
  {
    test::ModalDriver driver(
        [](TForm3& modal) { QTest::keyClick(&modal, Qt::Key_Delete, Qt::ControlModifier); });
    slot->setFocus();
    QTest::keyClick(slot, Qt::Key_Return);
    ASSERT_EQ(driver.shown, 1);
  }
  ASSERT_FALSE(slot->isChecked());
  // An empty box opens with the space bar, as with a click; the last device and line chosen.
  const auto chooseLast = [](TForm3& modal) {
    for (const char* name : {"ComboBox5", "ComboBox6"}) {
      auto* list = child<QComboBox>(modal, QString::fromLatin1(name));
      list->setCurrentIndex(list->count() - 1);
      emit list->activated(list->count() - 1);
    }
  };
  checkDialogFrom(slot, QStringLiteral("newmodule"), chooseLast, Qt::Key_Space);

  // The smoke-removal group is never shown (it carries a relay's link through a save).
  auto* dialog = form.findChild<TForm3*>(QStringLiteral("Form3"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(missing(allBoxes(*dialog), dialogChecked), "Panel1/GroupBox8/ComboBox4");
}

}  // namespace
}  // namespace kalvo
