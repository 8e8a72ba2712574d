/*
 * Drives the configurator's scenario tab through its widgets and checks what it shows and what it
 * writes. Each test writes a CP1251 file holding the fixed kComplex composition plus its own
 * scenario sections, loads it into a fresh main form, and reads back the list grid, the editor
 * controls and the file. Every control is found by object name under the ScenarioScreen child, so
 * the helpers depend on those names. Before the editor reflects a scenario, that scenario must be
 * opened with openRow, Enter or a double click; the Save, Delete and Exit buttons then act on it.
 * TearDown fails any test during which the fake dialog service recorded a message.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <array>
#include <string>

#include "common/inifile.h"
#include "configurator/ui/mainwindow.h"
#include "configurator/ui/scenarioscreen.h"
#include "configurator/ui/stringgrid.h"
#include "tests/configurator/ui/windowchecks.h"
#include "tests/support/fakeservices.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo {
namespace {

using test::choose;
using test::cp1251Lines;
using test::fakeDialogs;
using test::readBytes;
using test::writeBytes;

// Console with 8 lines, panel 1 with 4, panel 2 absent; zones 2 and 3 share a name.
constexpr const char* kComplex =
    "[ПРИБОРЫ]\nПУ-П=-8\nППКП1=-4\nППКП2=НЕТ\n"
    "[ЗОНА]\n1=ВХОД\n2=СКЛАД\n3=СКЛАД\n4=ТАМБУР\n";

// The names of step k's device, number and state boxes (ComboBox<n>); its delay is SpinEdit<k>.
struct StepNames {
  int device;
  int number;
  int state;
};
// Indexed by step number minus one through names(). The suffixes jump, for example from 2 to 11
// and from 18 to 21, so they cannot be computed from k.
constexpr std::array<StepNames, 15> kStepNames = {{
    {2, 11, 12},
    {13, 14, 15},
    {16, 17, 18},
    {21, 22, 23},
    {24, 25, 26},
    {27, 28, 29},
    {30, 31, 32},
    {33, 34, 35},
    {36, 37, 38},
    {39, 40, 41},
    {42, 43, 44},
    {45, 46, 47},
    {48, 49, 50},
    {51, 52, 53},
    {54, 55, 56},
}};

class ScenarioScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::setQuitOnLastWindowClosed(false);
    // Clears messages left by earlier tests, so TearDown's check sees only this test's.
    fakeDialogs().reset();
  }
  // gtest builds the streamed text only when the expectation fails, so messages[0] is read only
  // when the list is non-empty.
  void TearDown() override {
    // Nothing on this screen reports anything of its own.
    EXPECT_TRUE(fakeDialogs().messages.empty()) << fakeDialogs().messages[0].text.toStdString();
  }

  // Prepends the shared composition to the given sections, encodes the text line by line with
  // cp1251Lines, writes it to the temporary file and loads it through the form's FileOpen1Accept.
  void open(const std::string& scenarios) {
    writeBytes(path, cp1251Lines((kComplex + scenarios).c_str()));
    form.FileOpen1Accept(path);
  }
  // Every lookup below starts here, so controls are searched only under the form's ScenarioScreen
  // child.
  ScenarioScreen& screen() const {
    return *test::child<ScenarioScreen>(form, QStringLiteral("ScenarioScreen"));
  }
  template <class T>
  T* find(const QString& name) const {
    return test::child<T>(screen(), name);
  }
  QComboBox* comboBox(int number) const {
    return find<QComboBox>(QStringLiteral("ComboBox%1").arg(number));
  }
  // The scenario list. Column 0 holds the number and columns 1 to 3 the mode, the group or zone,
  // and the note. Cells row n is scenario n, and row 0 is the header.
  StringGrid* list() const { return find<StringGrid>(QStringLiteral("StringGrid3")); }
  QComboBox* modeBox() const { return comboBox(19); }
  QComboBox* groupZoneBox() const { return comboBox(20); }
  // Button1 "Сохранить", Button2 "Удалить", Button3 "Выйти".
  void click(int button) const {
    find<QPushButton>(QStringLiteral("Button%1").arg(button))->click();
  }
  QGroupBox* editor() const { return find<QGroupBox>(QStringLiteral("GroupBox21")); }
  bool editorOpen() const { return !editor()->isHidden(); }
  // Makes column 1 of row n current and calls the double-click slot directly, so the editor opens
  // without the form being shown and without any mouse event.
  void openRow(int n) const {
    list()->setCurrentCell(1, n);
    screen().StringGrid3DblClick();
  }
  // k must be from 1 to 15.
  static const StepNames& names(int k) { return kStepNames[static_cast<std::size_t>(k - 1)]; }
  QComboBox* device(int k) const { return comboBox(names(k).device); }
  QComboBox* number(int k) const { return comboBox(names(k).number); }
  QComboBox* state(int k) const { return comboBox(names(k).state); }
  QSpinBox* delay(int k) const { return find<QSpinBox>(QStringLiteral("SpinEdit%1").arg(k)); }

  // "key=value" of every key of [СЦЕНАРИЙ nn], in file order.
  QStringList section(int n) const {
    // Re-reads the file on every call, so the result is what the screen last wrote to disk. The
    // section name uses two digits, so 5 gives СЦЕНАРИЙ 05.
    const IniFile config(path);
    const QString name = QStringLiteral("СЦЕНАРИЙ %1").arg(n, 2, 10, QLatin1Char('0'));
    QStringList keys;
    for (const QString& key : config.ReadSection(name)) {
      keys << key + QLatin1Char('=') + config.ReadString(name, key, QString());
    }
    return keys;
  }
  // Columns 1 to 3 of row n; the number column is left out.
  QStringList row(int n) const {
    return {list()->Cells(1, n), list()->Cells(2, n), list()->Cells(3, n)};
  }

  // What step k shows: "-" when its device box is hidden, the device alone in brackets while its
  // other controls are hidden, else the four fields as a step text would hold them (a box with
  // no entry selected shows its placeholder).
  QString shown(int k) const {
    // A non-editable box returns an empty currentText at index -1, so the placeholder is what the
    // user actually sees then.
    const auto text = [](const QComboBox* box) {
      return box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
    };
    if (device(k)->isHidden()) return QStringLiteral("-");
    if (number(k)->isHidden()) return QLatin1Char('[') + text(device(k)) + ']';
    // The delay comes from the spin box text, so a padded stored delay shows unpadded; for
    // example, 010 shows as 10.
    return text(device(k)) + '/' + text(number(k)) + '/' + text(state(k)) + '/' + delay(k)->text();
  }
  QStringList shownSteps() const {
    QStringList steps;
    for (int k = 1; k <= 15; ++k) steps << shown(k);
    return steps;
  }
  // Whether the user can change step k's number, state and delay.
  bool stepEditable(int k) const {
    return number(k)->isEnabled() && state(k)->isEnabled() && delay(k)->isEnabled();
  }

  // Declared before path and form, so the folder exists when path is built and outlives the form
  // that uses the file.
  test::TempFolder dir;
  QString path = dir.file(QStringLiteral("tower.cnf"));
  // Constructed anew for each test, so no list or editor state carries over between tests.
  TForm1 form{test::serialPort()};
};

// Pads the expected texts with "-" up to 15 steps, the value shown for a step whose device box is
// hidden. For example, steps({"[]"}) gives "[]" followed by 14 dashes.
QStringList steps(std::initializer_list<const char*> shownSteps) {
  QStringList all;
  for (const char* s : shownSteps) all << QString::fromUtf8(s);
  while (all.size() < 15) all << QStringLiteral("-");
  return all;
}

TEST_F(ScenarioScreenTest, AFileWithoutScenariosShowsNumbersOnlyAndAnEmptyEditor) {
  open("");
  // One header row plus one row for each of scenarios 1 to 64.
  EXPECT_EQ(list()->RowCount(), 65);
  EXPECT_EQ(list()->Cells(0, 0), QStringLiteral(" НОМЕР"));
  EXPECT_EQ(list()->Cells(1, 0), QStringLiteral("          РЕЖИМ"));
  EXPECT_EQ(list()->Cells(2, 0), QStringLiteral("ГРУППА/ЗОНА"));
  EXPECT_EQ(list()->Cells(3, 0), QStringLiteral("ПРИМ."));
  for (int n = 1; n <= 64; ++n) {
    EXPECT_EQ(list()->Cells(0, n), QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(row(n), QStringList({"", "", ""}));
  }
  EXPECT_FALSE(screen().HasScenarioModes());
  EXPECT_FALSE(editorOpen());

  // Enter on the list opens the current row.
  list()->setCurrentCell(1, 12);
  list()->setFocus();
  QTest::keyClick(list(), Qt::Key_Return);
  ASSERT_TRUE(editorOpen());
  EXPECT_EQ(screen().OpenScenario(), 12);
  EXPECT_EQ(editor()->title(), QStringLiteral("Сценарий 12"));
  // Index 0 is the empty mode entry, which keeps the group/zone box disabled and every step
  // hidden.
  EXPECT_EQ(modeBox()->currentIndex(), 0);
  EXPECT_FALSE(groupZoneBox()->isEnabled());
  EXPECT_EQ(groupZoneBox()->currentText(), QString());
  EXPECT_EQ(shownSteps(), steps({}));

  // A double click opens the row clicked, also on its number.
  form.show();
  // Mouse events need a visible, laid-out grid, so the form is shown and the scenarios page raised
  // first.
  test::showPage(form, "TabSheet4");
  for (const int col : {2, 0}) {
    // Cells row n is model row n - 1, so the header is not a model row. Column 2 targets scenario
    // 7 and column 0 targets scenario 5.
    const int n = 5 + col;
    const QRect cell = list()->visualRect(list()->model()->index(n - 1, col));
    // The single click makes the cell current; the double click then opens that row.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(screen().OpenScenario(), n) << col;
  }
}

TEST_F(ScenarioScreenTest, TheListMirrorsTheFileAndTheStepDevicesFollowTheComposition) {
  open(
      "[СЦЕНАРИЙ 02]\nРЕЖИМ=6\nГРУППА/ЗОНА=3\nТУШЕНИЕ=1\n"
      "[СЦЕНАРИЙ 09]\nРЕЖИМ=8\nСЕКЦИЯ=1/02\n[СЦЕНАРИЙ 64]\nРЕЖИМ=5\nГРУППА/ЗОНА=7\n");
  // The stored group/zone value is a zero-based index, so 3 shows the fourth zone, ТАМБУР. A
  // ТУШЕНИЕ or СЕКЦИЯ key puts a note in column 3. In the same way, value 7 in scenario 64 shows
  // group 8.
  EXPECT_EQ(row(2), QStringList({"ПОЖАР В ЗОНЕ", "ТАМБУР", "  П.Т."}));
  EXPECT_EQ(row(9), QStringList({"", "", "  Д.У."}));
  EXPECT_EQ(row(64), QStringList({"2ПОЖ. В ГРУППЕ", "8", ""}));
  EXPECT_TRUE(screen().HasScenarioModes());

  // Each device box starts with an empty entry. The nine entries ППКП1 and БКА11 to БКА18
  // disappear once panel 1 is set to НЕТ below.
  const QStringList withPanel1 = {"",      "ПУ-П ", "ППКП1", "БРВУ1", "БРВУ2", "БРВУ3", "БРВУ4",
                                  "БРВУ5", "БРВУ6", "БКА01", "БКА02", "БКА03", "БКА04", "БКА05",
                                  "БКА06", "БКА07", "БКА08", "БКА11", "БКА12", "БКА13", "БКА14",
                                  "БКА15", "БКА16", "БКА17", "БКА18"};
  for (int k = 1; k <= 15; ++k) {
    QStringList items;
    for (int i = 0; i < device(k)->count(); ++i) items << device(k)->itemText(i);
    EXPECT_EQ(items, withPanel1) << k;
  }

  // Another screen writes the file and reloads the list: the editor closes and the lists follow.
  openRow(64);
  ASSERT_TRUE(editorOpen());
  IniFile config(path);
  config.WriteString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП1"), QStringLiteral("НЕТ"));
  config.EraseSection(QStringLiteral("СЦЕНАРИЙ 64"));
  static_cast<ScreenHost&>(form).LoadScenariosTab();
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(row(64), QStringList({"", "", ""}));
  EXPECT_EQ(device(7)->findText(QStringLiteral("ППКП1")), -1);
  EXPECT_EQ(device(7)->findText(QStringLiteral("БКА11")), -1);
  // The 25 entries minus those nine leave 16.
  EXPECT_EQ(device(7)->count(), withPanel1.size() - 9);
}

TEST_F(ScenarioScreenTest, EditedScenarioIsSavedKeyByKeyAndTheRowFollows) {
  open(
      "[СЦЕНАРИЙ 05]\nРЕЖИМ=6\nГРУППА/ЗОНА=0\nСЕКЦИЯ=1/07\n"
      "ШАГ 01=ППКП1/03/ВЫКЛ/010\nШАГ 02=БКА12/45/ВКЛ /000\n");
  openRow(5);
  EXPECT_EQ(modeBox()->currentText(), QStringLiteral("ПОЖАР В ЗОНЕ"));
  EXPECT_EQ(groupZoneBox()->currentText(), QStringLiteral("ВХОД"));
  // The step after the last stored one is offered with only its device box, showing the empty
  // entry; every later step is hidden.
  EXPECT_EQ(shownSteps(), steps({"ППКП1/03/ВЫКЛ/10", "БКА12/45/ВКЛ /0", "[]"}));
  EXPECT_TRUE(stepEditable(1) && stepEditable(2));

  choose(modeBox(), QStringLiteral("ПОЖАР В ГРУППЕ"));
  // Group mode offers eight groups and selects the first by default.
  EXPECT_EQ(groupZoneBox()->count(), 8);
  EXPECT_EQ(groupZoneBox()->currentText(), QStringLiteral("1"));
  choose(groupZoneBox(), QStringLiteral("3"));
  choose(state(2), QStringLiteral("ВЫКЛ"));
  choose(device(3), QStringLiteral("БРВУ6"));
  // A newly chosen device starts at number 01, state ВКЛ and delay 0, and step 4 opens for input.
  EXPECT_EQ(shown(3), QStringLiteral("БРВУ6/01/ВКЛ /0"));
  // The number list depends on the device: 8 entries for БРВУ6 here and 60 for БКА08 below.
  EXPECT_EQ(number(3)->count(), 8);
  EXPECT_EQ(shown(4), QStringLiteral("[]"));
  choose(number(3), QStringLiteral("08"));
  delay(3)->setValue(255);
  choose(device(4), QStringLiteral("БКА08"));
  EXPECT_EQ(number(4)->count(), 60);
  choose(number(4), QStringLiteral("60"));

  click(1);
  // Save writes the keys in this order and pads each delay to three digits, so 0 becomes 000.
  // Group entry 3 is stored as index 2 and this mode as 4. The СЕКЦИЯ key, which the editor does
  // not touch, is kept.
  EXPECT_EQ(section(5), QStringList({"РЕЖИМ=4", "ГРУППА/ЗОНА=2", "СЕКЦИЯ=1/07",
                                     "ШАГ 01=ППКП1/03/ВЫКЛ/010", "ШАГ 02=БКА12/45/ВЫКЛ/000",
                                     "ШАГ 03=БРВУ6/08/ВКЛ /255", "ШАГ 04=БКА08/60/ВКЛ /000"}));
  EXPECT_FALSE(editorOpen());
  EXPECT_EQ(row(5), QStringList({"ПОЖАР В ГРУППЕ", "3", "  Д.У."}));

  // Opened again, it shows what was saved; a mode of 1 to 3 drops the group.
  openRow(5);
  EXPECT_EQ(groupZoneBox()->currentText(), QStringLiteral("3"));
  EXPECT_EQ(shown(4), QStringLiteral("БКА08/60/ВКЛ /0"));
  choose(modeBox(), QStringLiteral("ДВА ПОЖАРА"));
  EXPECT_FALSE(groupZoneBox()->isEnabled());
  EXPECT_EQ(shown(4), QStringLiteral("БКА08/60/ВКЛ /0"));
  click(1);
  // This mode is stored as 3 and the ГРУППА/ЗОНА key is removed. Six keys remain: the mode, СЕКЦИЯ
  // and four steps.
  EXPECT_EQ(section(5).mid(0, 2), QStringList({"РЕЖИМ=3", "СЕКЦИЯ=1/07"}));
  EXPECT_EQ(section(5).size(), 6);
  EXPECT_EQ(row(5), QStringList({"ДВА ПОЖАРА", "", "  Д.У."}));
}

TEST_F(ScenarioScreenTest, StepsAfterAGapAreNotShownAndTheNextSaveDropsThem) {
  open(
      "[СЦЕНАРИЙ 01]\nРЕЖИМ=2\nШАГ 01=ПУ-П /01/ВКЛ /005\nШАГ 02=ПУ-П /02/ВКЛ /000\n"
      "ШАГ 04=ПУ-П /04/ВКЛ /000\nШАГ 09=ПУ-П /05/ВКЛ /000\n");
  openRow(1);
  // Only steps counted without a break from step 1 are shown. Step 4 follows a gap, so it and step
  // 9 are not shown.
  EXPECT_EQ(shownSteps(), steps({"ПУ-П /01/ВКЛ /5", "ПУ-П /02/ВКЛ /0", "[]"}));
  // Save writes only the shown steps, which removes the keys for steps 4 and 9.
  click(1);
  EXPECT_EQ(section(1),
            QStringList({"РЕЖИМ=2", "ШАГ 01=ПУ-П /01/ВКЛ /005", "ШАГ 02=ПУ-П /02/ВКЛ /000"}));
}

TEST_F(ScenarioScreenTest, StepFifteenIsShownReadOnlyAndKeptUntilStepFourteenEmptiesIt) {
  std::string text = "[СЦЕНАРИЙ 30]\nРЕЖИМ=1\n";
  for (int k = 1; k <= 15; ++k) {
    // Step k stores number k % 8 + 1 and delay k * 10; step 15, for example, gives 08 and 150.
    text += QStringLiteral("ШАГ %1=ПУ-П /%2/ВЫКЛ/%3\n")
                .arg(k, 2, 10, QLatin1Char('0'))
                .arg(k % 8 + 1, 2, 10, QLatin1Char('0'))
                .arg(k * 10, 3, 10, QLatin1Char('0'))
                .toStdString();
  }
  open(text);
  const QByteArray before = readBytes(path);
  openRow(30);
  EXPECT_EQ(shown(15), QStringLiteral("ПУ-П /08/ВЫКЛ/150"));
  for (QWidget* control :
       std::initializer_list<QWidget*>{device(15), number(15), state(15), delay(15)}) {
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  }
  EXPECT_TRUE(device(14)->isEnabled() && stepEditable(14));
  click(1);
  // Saving unchanged values reproduces the file byte for byte.
  EXPECT_EQ(readBytes(path), before);

  // Another device in step 14 leaves step 15 as it was; the empty entry empties it.
  openRow(30);
  choose(device(14), QStringLiteral("ППКП1"));
  EXPECT_EQ(shown(15), QStringLiteral("ПУ-П /08/ВЫКЛ/150"));
  EXPECT_FALSE(stepEditable(15));
  click(1);
  // mid(14) skips the mode key and steps 1 to 13.
  EXPECT_EQ(section(30).mid(14),
            QStringList({"ШАГ 14=ППКП1/01/ВКЛ /000", "ШАГ 15=ПУ-П /08/ВЫКЛ/150"}));
  openRow(30);
  choose(device(14), QString());
  EXPECT_EQ(shown(14), QStringLiteral("[]"));
  EXPECT_EQ(shown(15), QStringLiteral("-"));
  click(1);
  // Fourteen keys remain, the mode and steps 1 to 13: emptying step 14's device dropped both step
  // 14 and step 15.
  EXPECT_EQ(section(30).size(), 14);
  EXPECT_EQ(section(30).back(), QStringLiteral("ШАГ 13=ПУ-П /06/ВЫКЛ/130"));
}

TEST_F(ScenarioScreenTest, GroupOrZoneIsChosenByItsStoredIndexNotByItsName) {
  open(
      "[СЦЕНАРИЙ 01]\nРЕЖИМ=6\nГРУППА/ЗОНА=2\n[СЦЕНАРИЙ 02]\nРЕЖИМ=7\nГРУППА/ЗОНА=3\n"
      "[СЦЕНАРИЙ 03]\nРЕЖИМ=7\nГРУППА/ЗОНА=255\n[СЦЕНАРИЙ 04]\nРЕЖИМ=6\nГРУППА/ЗОНА=256\n"
      "[СЦЕНАРИЙ 05]\nРЕЖИМ=4\n[СЦЕНАРИЙ 06]\nРЕЖИМ=5\nГРУППА/ЗОНА=6\n"
      "[СЦЕНАРИЙ 07]\nРЕЖИМ=4\nГРУППА/ЗОНА=12\n");
  // Zone 4 renamed on the alarm screen and not yet written.
  test::zoneGrid(form)->setCells(1, 4, QStringLiteral("ШЛЮЗ"));
  // The rename on the alarm screen's grid is not yet reflected in the list.
  EXPECT_EQ(row(2), QStringList({"2ПОЖ. В ЗОНЕ", "ТАМБУР", ""}));

  struct Case {
    int scenario;
    int entry;
    QString text;
  };
  // The entry is the stored value used directly as the box index. Stored 2 picks index 2, the
  // second СКЛАД, rather than the first zone with that name.
  const Case cases[] = {
      {1, 2, QStringLiteral("СКЛАД")},  // the second of two zones named СКЛАД
      {2, 3, QStringLiteral("ШЛЮЗ")},   // the renamed zone, under its new name
      {3, 255, QStringLiteral("В ЛЮБОЙ")},
      {6, 6, QStringLiteral("7")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    const QStringList stored = section(c.scenario);
    openRow(c.scenario);
    EXPECT_EQ(groupZoneBox()->currentIndex(), c.entry);
    EXPECT_EQ(groupZoneBox()->currentText(), c.text);
    click(1);
    EXPECT_EQ(section(c.scenario), stored);
  }
  // The box still holds the eight groups of scenario 6, the last case; opening a zone scenario
  // fills it with 256 entries.
  EXPECT_EQ(groupZoneBox()->count(), 8);
  openRow(1);
  EXPECT_EQ(groupZoneBox()->count(), 256);
  click(3);
  // After Exit, the row shows the name taken from the alarm screen's grid.
  EXPECT_EQ(row(2), QStringList({"2ПОЖ. В ЗОНЕ", "ШЛЮЗ", ""}));

  // A stored value that names no entry shows as the list shows it and stays unless changed.
  EXPECT_EQ(row(7), QStringList({"ПОЖАР В ГРУППЕ", "13", ""}));  // a group past 8, as read
  for (const int n : {4, 5, 7}) {
    SCOPED_TRACE(n);
    const QStringList stored = section(n);
    openRow(n);
    // Stored 256, a missing key, and group 12 match no entry, so nothing is selected and the
    // placeholder repeats the list's text.
    EXPECT_EQ(groupZoneBox()->currentIndex(), -1);
    EXPECT_EQ(groupZoneBox()->placeholderText(), list()->Cells(2, n));
    click(1);
    EXPECT_EQ(section(n), stored);
  }
  openRow(5);
  choose(groupZoneBox(), QStringLiteral("2"));
  click(1);
  // Group "2" is stored as index 1.
  EXPECT_EQ(section(5), QStringList({"РЕЖИМ=4", "ГРУППА/ЗОНА=1"}));
}

TEST_F(ScenarioScreenTest, AStepTheListCannotShowIsKeptAsStoredUntilItsDeviceIsChosen) {
  open(
      "[СЦЕНАРИЙ 10]\nРЕЖИМ=2\nШАГ 01=ПУ-П /01/ВКЛ /0x5\nШАГ 02=ППКП2/03/ВЫКЛ/010\n"
      "ШАГ 03=ПУ-П /02/ВКЛ /007\n");
  const QByteArray before = readBytes(path);
  openRow(10);
  // Shown as stored, marked, and not editable field by field.
  EXPECT_EQ(shownSteps(),
            steps({"ПУ-П /01/ВКЛ /0x5", "ППКП2/03/ВЫКЛ/010", "ПУ-П /02/ВКЛ /7", "[]"}));
  EXPECT_EQ(device(1)->currentIndex(), -1);
  EXPECT_EQ(device(2)->currentIndex(), -1);
  EXPECT_FALSE(stepEditable(1) || stepEditable(2));
  EXPECT_TRUE(stepEditable(3));
  EXPECT_TRUE(device(1)->toolTip().contains(QStringLiteral("ПУ-П /01/ВКЛ /0x5")));
  EXPECT_TRUE(device(2)->toolTip().contains(QStringLiteral("ППКП2")));
  // StringGrid4's cell (1, 0) has a tooltip here and none after step 2 is replaced below.
  EXPECT_FALSE(find<StringGrid>(QStringLiteral("StringGrid4"))->item(1, 0)->toolTip().isEmpty());
  EXPECT_TRUE(device(3)->toolTip().isEmpty());
  click(1);
  EXPECT_EQ(readBytes(path), before);

  // Choosing a device makes it an ordinary step.
  openRow(10);
  choose(device(2), QStringLiteral("ППКП1"));
  EXPECT_EQ(shown(2), QStringLiteral("ППКП1/01/ВКЛ /0"));
  EXPECT_TRUE(stepEditable(2));
  EXPECT_TRUE(device(2)->toolTip().isEmpty());
  EXPECT_TRUE(find<StringGrid>(QStringLiteral("StringGrid4"))->item(1, 0)->toolTip().isEmpty());
  click(1);
  // The untouched step 1 is written back exactly as stored, 0x5 included.
  EXPECT_EQ(section(10), QStringList({"РЕЖИМ=2", "ШАГ 01=ПУ-П /01/ВКЛ /0x5",
                                      "ШАГ 02=ППКП1/01/ВКЛ /000", "ШАГ 03=ПУ-П /02/ВКЛ /007"}));

  // The empty entry deletes the malformed step and every later one.
  openRow(10);
  choose(device(1), QString());
  EXPECT_EQ(shownSteps(), steps({"[]"}));
  click(1);
  EXPECT_EQ(section(10), QStringList({"РЕЖИМ=2"}));
}

TEST_F(ScenarioScreenTest, SaveAndDeleteActOnTheOpenedScenarioWhereverTheListMoves) {
  open("[СЦЕНАРИЙ 03]\nРЕЖИМ=1\n[СЦЕНАРИЙ 04]\nРЕЖИМ=2\nТУШЕНИЕ=3\n");
  openRow(4);
  // Moving the current row to 3 does not change which scenario the buttons act on.
  list()->setCurrentCell(1, 3);
  choose(modeBox(), QStringLiteral("ДВА ПОЖАРА"));
  click(1);
  EXPECT_EQ(section(3), QStringList({"РЕЖИМ=1"}));
  EXPECT_EQ(section(4), QStringList({"РЕЖИМ=3", "ТУШЕНИЕ=3"}));
  // Stored mode 1 is listed as ПО СБРОСУ.
  EXPECT_EQ(row(3), QStringList({"ПО СБРОСУ", "", ""}));
  EXPECT_EQ(row(4), QStringList({"ДВА ПОЖАРА", "", "  П.Т."}));

  openRow(4);
  list()->setCurrentCell(1, 3);
  click(2);
  EXPECT_EQ(section(3), QStringList({"РЕЖИМ=1"}));
  EXPECT_TRUE(section(4).isEmpty());
  EXPECT_EQ(row(4), QStringList({"", "", ""}));
  EXPECT_FALSE(editorOpen());

  // A row without a section: the delete clears the row and leaves the file as it is.
  const QByteArray before = readBytes(path);
  openRow(40);
  click(2);
  EXPECT_EQ(readBytes(path), before);
  // Scenario 3 still has a mode, so modes are reported until it too is deleted.
  EXPECT_TRUE(screen().HasScenarioModes());
  openRow(3);
  click(2);
  EXPECT_FALSE(screen().HasScenarioModes());
}

TEST_F(ScenarioScreenTest, SavingWithoutAModeErasesTheScenarioBackLinksIncluded) {
  open("[СЦЕНАРИЙ 07]\nРЕЖИМ=7\nГРУППА/ЗОНА=0\nШАГ 01=ПУ-П /01/ВКЛ /000\nСЕКЦИЯ=2/05\n");
  openRow(7);
  choose(modeBox(), QString());
  EXPECT_FALSE(groupZoneBox()->isEnabled());
  EXPECT_EQ(shownSteps(), steps({}));
  // With no mode, Save erases the whole section, СЕКЦИЯ included, while the editor stays open.
  click(1);
  EXPECT_TRUE(section(7).isEmpty());
  EXPECT_TRUE(editorOpen());
  EXPECT_EQ(row(7), QStringList({"", "", "  Д.У."}));
  EXPECT_FALSE(screen().HasScenarioModes());

  // A mode saved again makes the scenario anew; the exit button writes nothing.
  choose(modeBox(), QStringLiteral("ОБЩИЙ ПОЖАР"));
  choose(device(1), QStringLiteral("БКА01"));
  // Exit closes the editor without writing the mode and step chosen just before.
  click(3);
  EXPECT_FALSE(editorOpen());
  EXPECT_TRUE(section(7).isEmpty());
  EXPECT_FALSE(screen().HasScenarioModes());
}

TEST_F(ScenarioScreenTest, EditorLaysOutCleanlyAtTheSmallestWindowSize) {
  // Step 1 cannot be shown field by field. Steps 2 to 15 all use device БКА18, number 60 and delay
  // 255.
  std::string text = "[СЦЕНАРИЙ 01]\nРЕЖИМ=7\nГРУППА/ЗОНА=3\nШАГ 01=ППКП2/03/ВЫКЛ/010\n";
  for (int k = 2; k <= 15; ++k) {
    text +=
        QStringLiteral("ШАГ %1=БКА18/60/ВЫКЛ/255\n").arg(k, 2, 10, QLatin1Char('0')).toStdString();
  }
  open(text);
  form.resize(form.minimumSize());
  form.show();
  test::showPage(form, "TabSheet4");
  openRow(1);
  // Lets pending show and layout events run before any geometry is measured.
  QCoreApplication::processEvents();
  const QStringList problems = test::layoutProblems(form);
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
  // Every step row is visible in full on the tab.
  const auto* page = test::child<QWidget>(form, QStringLiteral("TabSheet4"));
  const QWidget* last = delay(15);
  // Step 15's delay box is the last control. Its rectangle, mapped into the page, must lie wholly
  // inside the page.
  EXPECT_TRUE(page->rect().contains(QRect(last->mapTo(page, QPoint(0, 0)), last->size())));
  test::saveRender(form, QStringLiteral("scenario_editor"));

  // A larger window, and the list alone.
  form.resize(1300, 800);
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::layoutProblems(form).isEmpty());
  test::saveRender(form, QStringLiteral("scenario_editor_large"));
  // Exit hides the editor, so only the list is laid out.
  click(3);
  QCoreApplication::processEvents();
  EXPECT_TRUE(test::layoutProblems(form).isEmpty());
  test::saveRender(form, QStringLiteral("scenario_list"));
}

}  // namespace
}  // namespace kalvo
