#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include "common/widgets/actions.h"
#include "common/widgets/keyshortcut.h"
#include "common/widgets/radiogroup.h"
#include "tests/support/widgetcheck.h"

namespace kalvo {
namespace {

// A key press as a platform delivers it: Qt's key, its modifiers and the native virtual key.
QKeyEvent press(int key, Qt::KeyboardModifiers modifiers, quint32 nativeKey = 0) {
  return QKeyEvent(QEvent::KeyPress, key, modifiers, 0, nativeKey, 0);
}

TEST(KeyShortcutTest, LettersMatchByTheirPlaceWhateverTheLayout) {
  const QKeyCombination ctrlAltE = Qt::CTRL | Qt::ALT | Qt::Key_E;
  constexpr Qt::KeyboardModifiers kCtrlAlt = Qt::ControlModifier | Qt::AltModifier;
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    quint32 native;
    bool matches;
  } cases[] = {
      {"Latin layout", Qt::Key_E, kCtrlAlt, 'e', true},
      {"Russian layout, native key of e", 0x0423, kCtrlAlt, 'e', true},
      {"Russian layout, Windows virtual key", 0x0423, kCtrlAlt, 'E', true},
      {"Russian layout, Cyrillic keysym", 0x0423, kCtrlAlt, 0x6d5, true},
      {"Russian layout, no native key", 0x0423, kCtrlAlt, 0, true},
      {"lower-case letter as key", 0x0443, kCtrlAlt, 0, true},
      {"another key", 0x041A, kCtrlAlt, 'r', false},
      {"another key on the native side", 0x0423, kCtrlAlt, 'r', false},
      {"Ctrl alone", 0x0423, Qt::ControlModifier, 'e', false},
      {"Shift as well", 0x0423, kCtrlAlt | Qt::ShiftModifier, 'e', false},
      {"a Cyrillic letter off the letter keys", 0x0416, kCtrlAlt, 0, false},  // 'Ж'
      // Windows gives F1 the virtual key 0x70, a lower-case 'p': never a letter.
      {"function key", Qt::Key_F1, kCtrlAlt, 0x70, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(matchesShortcut(press(c.key, c.modifiers, c.native), ctrlAltE), c.matches);
  }
  // Keys that are the same on every layout match by Qt's key.
  EXPECT_TRUE(matchesShortcut(press(Qt::Key_Insert, Qt::ControlModifier, 0xff63),
                              Qt::CTRL | Qt::Key_Insert));
  EXPECT_TRUE(
      matchesShortcut(press(Qt::Key_F5, Qt::NoModifier, 0xffc2), QKeyCombination(Qt::Key_F5)));
  EXPECT_FALSE(matchesShortcut(press(Qt::Key_F6, Qt::NoModifier), QKeyCombination(Qt::Key_F5)));
}

TEST(KeyShortcutTest, ATranslatedPressTriggersTheFirstEnabledActionOnce) {
  QObject owner;
  QAction* debugOn =
      makeAction(&owner, "OtladOn", QStringLiteral("Вкл. отладку"), Qt::CTRL | Qt::Key_O);
  QAction* debugOff = makeAction(&owner, "OtladOff", QStringLiteral("Выкл.отладку"),
                                 Qt::CTRL | Qt::ALT | Qt::Key_O);
  QAction* control = makeAction(&owner, "ControlPU", QStringLiteral("Контроль ПУ"), Qt::Key_F5);
  QSignalSpy on(debugOn, &QAction::triggered);
  QSignalSpy off(debugOff, &QAction::triggered);
  QSignalSpy controlled(control, &QAction::triggered);
  const QList<QAction*> actions{control, debugOn, debugOff};

  EXPECT_TRUE(triggerLayoutShortcut(actions, press(0x0429, Qt::ControlModifier, 'o')));  // 'Щ'
  EXPECT_TRUE(triggerLayoutShortcut(actions, press(0x0429, Qt::ControlModifier | Qt::AltModifier)));
  EXPECT_EQ(on.count(), 1);
  EXPECT_EQ(off.count(), 1);
  // Qt's own shortcuts take the Latin key and the keys that no layout changes.
  EXPECT_FALSE(triggerLayoutShortcut(actions, press(Qt::Key_O, Qt::ControlModifier, 'o')));
  EXPECT_FALSE(triggerLayoutShortcut(actions, press(Qt::Key_F5, Qt::NoModifier)));
  EXPECT_EQ(on.count(), 1);
  EXPECT_EQ(controlled.count(), 0);
  // A disabled action does not run from its shortcut.
  debugOn->setEnabled(false);
  EXPECT_FALSE(triggerLayoutShortcut(actions, press(0x0429, Qt::ControlModifier, 'o')));
  EXPECT_EQ(on.count(), 1);
}

// Click comes whenever an item becomes selected, by the user or by code, and only then.
TEST(RadioGroupTest, ClickComesWhenTheSelectionChanges) {
  RadioGroup group(QStringLiteral("КОММУНИКАЦИЯ"),
                   {QStringLiteral("УДАЛЕННАЯ ПЭВМ"), QStringLiteral("ЛОКАЛЬНАЯ ПЭВМ"),
                    QStringLiteral("ПРИНТЕР")});
  QList<int> seen;
  QObject::connect(&group, &RadioGroup::Click, [&] { seen << group.ItemIndex(); });
  EXPECT_EQ(group.ItemIndex(), -1);
  group.setItemIndex(-1);  // unchanged
  group.setItemIndex(1);
  group.setItemIndex(1);  // unchanged
  group.Button(2)->click();
  group.Button(2)->click();  // already selected
  group.setItemIndex(7);     // clamped to the last item: unchanged
  group.setItemIndex(0);
  group.setItemIndex(-5);  // clamped to none: nothing selected, no click
  EXPECT_EQ(group.ItemIndex(), -1);
  group.setItemIndex(9);  // the last item
  EXPECT_EQ(seen, (QList<int>{1, 2, 0, 2}));
}

// The check of the windows' combo boxes tells a field or an open list that cuts a text from one
// that shows it whole.
TEST(ComboBoxCheckTest, FindsTheFieldsAndListsThatCutATextAndOnlyThose) {
  const QString name = QStringLiteral("МАШИННЫЙ ЗАЛ 001");
  const test::FieldTexts shortTexts = [&](const QComboBox&, const QStringList& texts) {
    QStringList fitting = texts;
    fitting.removeAll(name);
    return fitting;
  };
  const struct {
    const char* name;
    bool editable;
    bool wide;        // the box as wide as its contents, else 80 pixels
    bool fieldShort;  // the field need hold "НЕТ" only
    bool wideList;    // the open list made wide
    const char* problem;
  } cases[] = {
      {"list, narrow", false, false, false, false, "cuts"},
      {"list, wide", false, true, false, false, ""},
      {"editable, narrow", true, false, false, false, "cuts"},
      {"editable, wide", true, true, false, false, ""},
      {"editable, narrow field, narrow list", true, false, true, false, "open list cuts"},
      {"editable, narrow field, wide list", true, false, true, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    auto* box = new QComboBox(&window);
    box->setObjectName(QStringLiteral("Zone"));
    box->setEditable(c.editable);
    box->addItems({QStringLiteral("НЕТ"), name});
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (!c.wide) box->setFixedWidth(80);
    if (c.wideList) box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 40);
    (new QVBoxLayout(&window))->addWidget(box, 0, Qt::AlignLeft);
    window.show();
    QStringList checked;
    const QStringList problems =
        test::narrowComboBoxes(window, &checked, c.fieldShort ? shortTexts : test::FieldTexts{});
    EXPECT_EQ(checked, QStringList{QStringLiteral("Zone")});
    if (*c.problem == 0) {
      EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    } else {
      ASSERT_EQ(problems.size(), 1);
      EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.problem))) << problems[0].toStdString();
    }
  }
}

}  // namespace
}  // namespace kalvo
