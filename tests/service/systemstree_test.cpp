/*
 * Drives the service window's systems tree end to end over a fake port. Each test writes the
 * settings, the systems file and configurations into a temporary data folder named by
 * KALVO_DATA_DIR, opens a fresh TForm1 and acts through its named actions, menus and radio group.
 * It then compares the tree outline, the files on disk, the settings keys and the queued protocol
 * commands. Dialogs are answered from the fakeDialogs queues, which must be filled before the
 * action that asks; message boxes, input prompts and file dialogs are recorded there for checking.
 * open() removes the remote start's commands from the queue, so queued() shows only what a test
 * causes.
 */
#include "service/ui/systemstree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/services.h"
#include "common/textcodec.h"
#include "common/widgets/radiogroup.h"
#include "service/ui/addressbox.h"
#include "service/ui/mainwindow.h"
#include "service/ui/treeicons.h"
#include "tests/support/fakeport.h"
#include "tests/support/fakeservices.h"
#include "tests/support/filedialoguser.h"
#include "tests/support/testfiles.h"
#include "tests/support/watchdog.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::service::test {
namespace {

using kalvo::test::fakeDialogs;
using kalvo::test::FakePort;
using kalvo::test::readBytes;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;
using std::chrono::milliseconds;

// Encodes text as Windows-1251 for the files the window reads; a character the code page lacks
// fails the current test through EXPECT_TRUE without aborting it, and whatever tryEncode left in
// out is returned.
QByteArray cp1251(const QString& text) {
  QByteArray out;
  EXPECT_TRUE(cp1251::tryEncode(text, out));
  return out;
}

// Windows-1251 lines ending in CR LF, from readable text with "\n".
QByteArray crlf(const QString& text) {
  QString lines = text;
  // Each \n becomes \r\n, so the input must use bare \n: text that already holds \r\n would end up
  // with \r\r\n.
  lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return cp1251(lines);
}

// The systems file that the remote mode reads: two link units, a system with three lines, a
// group without systems, and a link unit whose node has no digit.
const char* const kSystemsFile =
    "АДС 1\n"
    "\tКорпус А\n"
    "\t\tА05:СКЛАД\n"
    "\t\t\tЛИНИЯ 01\n"
    "\t\t\t\tИ01-01\n"
    "\t\t\tЛИНИЯ 12\n"
    "\t\t\t\tИ12-01\n"
    "\t\t\tЛИНИЯ 35\n"
    "\t\t\t\tИ35-01\n"
    "АДС 2\n"
    "\tКорпус Б\n"
    "АДС X\n"
    "\tКорпус В\n";

// A queued command reduced to the four numbers the tests compare, copied from a CommandSlot by
// queued(); the defaulted == lets whole vectors of them be compared with EXPECT_EQ.
struct Slot {
  int dest;
  int code;
  int arg1;
  int arg2;
  bool operator==(const Slot&) const = default;
};

// Lets gtest print a mismatching Slot as its four numbers instead of raw bytes; it is found by
// argument-dependent lookup because it shares Slot's namespace.
void PrintTo(const Slot& s, std::ostream* os) {
  *os << "(" << s.dest << ", " << s.code << ", " << s.arg1 << ", " << s.arg2 << ")";
}

// The window on a fake port, with its files in a folder of its own: the settings, the systems
// file and the configurations in "objects/".
class SystemsTreeTest : public ::testing::Test {
 protected:
  // Every test starts from the same files: the variable points the window at the temporary folder,
  // objects/ exists, the settings hold only writeSettings' defaults and the systems file is
  // kSystemsFile. Tests that need other contents overwrite these before calling open().
  void SetUp() override {
    useFolder(folder.path());
    QDir().mkpath(objects());
    writeSettings(QString());
    writeSystems(QString::fromUtf8(kSystemsFile));
  }
  // The form is released first, while KALVO_DATA_DIR still names the folder it was opened on; the
  // variable is then cleared so it does not carry over to the next test.
  void TearDown() override {
    form.reset();
    qunsetenv("KALVO_DATA_DIR");
  }

  // Sets data, from which every path helper below is built, and the variable to the same path, so
  // the test's paths and the window's folder always agree.
  void useFolder(const QString& path) {
    data = path;
    qputenv("KALVO_DATA_DIR", path.toLocal8Bit());
  }
  QString objects() const { return data + QStringLiteral("/objects"); }
  QString settingsPath() const { return data + QStringLiteral("/KalvoServiceP.ini"); }
  QString systemsPath() const { return data + QStringLiteral("/KalvoServiceP.cnf"); }
  // The configuration the default settings register under key А05; kSystemsFile shows that system
  // as А05:СКЛАД.
  QString storePath() const { return objects() + QStringLiteral("/СКЛАД.cnf"); }

  // Remote mode, link unit 1 on and 2 off, the system at 05 registered; then `more`.
  void writeSettings(const QString& more, int mode = 0) {
    // mode is written to УСТРОЙСТВО under КОММУНИКАЦИЯ; the tests pass 0 for the remote mode and 1
    // for the local mode. more is appended after the АДРЕС section, so its keys land in that
    // section unless it opens a new one.
    writeBytes(settingsPath(),
               crlf(QStringLiteral("[COM-порт]\nНОМЕР=1\n[КОММУНИКАЦИЯ]\nУСТРОЙСТВО=%1\n"
                                   "[АДС 1]\nСОСТОЯНИЕ=ВКЛ\n[АДС 2]\nСОСТОЯНИЕ=ВЫКЛ\n"
                                   "[АДРЕС]\nА05=%2\n")
                        .arg(mode)
                        .arg(storePath()) +
                    more));
  }
  void writeSystems(const QString& text) { writeBytes(systemsPath(), crlf(text)); }
  // Writes a configuration into objects/ in the window's encoding and returns its full path, the
  // form in which the settings store it.
  QString writeConfig(const QString& name, const QString& text) {
    QString path = objects() + QLatin1Char('/') + name;
    writeBytes(path, crlf(text));
    return path;
  }
  static QString currentConfig(int address, const QString& devices = QString()) {
    return QStringLiteral("[СИСТЕМА]\nНАИМЕНОВАНИЕ=КАЛВО\nАДРЕС=%1\n[ПРИБОРЫ]\nПУ-П=-8\n%2")
        .arg(address, 2, 10, QLatin1Char('0'))
        .arg(devices);
  }

  // Each call destroys any open window before building a new one on a fresh FakePort. The port's
  // first callback ignores every request it gets, and its second always answers zero milliseconds.
  TForm1& open() {
    form.reset();
    auto port = std::make_unique<FakePort>([](milliseconds, const std::function<void()>&) {},
                                           [] { return milliseconds(0); });
    // A non-owning pointer; the form owns the port after the move, so fake is only valid while
    // form is.
    fake = port.get();
    form = std::make_unique<TForm1>(std::move(port));
    // The remote start's link-unit resets are kept apart from the commands under test.
    startResets = queued();
    // Cleared after the copy, so every later queued() lists only commands the test itself causes.
    form->Protocol().clearQueue();
    return *form;
  }

  template <class T>
  T* find(const char* name) const {
    return kalvo::test::child<T>(*form, QString::fromLatin1(name));
  }
  QTreeWidget* tree() const { return find<QTreeWidget>("TreeView1"); }
  SystemsTree& systems() const { return form->Tree(); }
  // The node reached from a root through the children named.
  QTreeWidgetItem* node(const QStringList& texts) const {
    QTreeWidgetItem* found = nullptr;
    for (const QString& text : texts) {
      QTreeWidgetItem* next = nullptr;
      // At the first step the search runs over the top-level items; after that, over the children
      // of the node found at the previous step.
      const int count = found == nullptr ? tree()->topLevelItemCount() : found->childCount();
      for (int i = 0; i < count && next == nullptr; ++i) {
        QTreeWidgetItem* c = found == nullptr ? tree()->topLevelItem(i) : found->child(i);
        // The first child with the text wins, so of two same-named siblings only the earlier one
        // is reachable.
        if (c->text(0) == text) next = c;
      }
      // A missing name throws, so a wrong path fails at once instead of handing back null; an
      // empty list returns nullptr.
      if (next == nullptr) throw std::runtime_error("no node " + text.toStdString());
      found = next;
    }
    return found;
  }
  // The system registered in the default settings, three levels down in kSystemsFile.
  QTreeWidgetItem* storeSystem() const {
    return node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А"), QStringLiteral("А05:СКЛАД")});
  }
  void select(QTreeWidgetItem* item) const { tree()->setCurrentItem(item); }
  std::vector<Slot> queued() const {
    std::vector<Slot> pending;
    for (const CommandSlot& s : form->Protocol().CommandQueue()) {
      // A slot whose TriesLeft is zero is not counted as pending.
      if (s.TriesLeft != 0) pending.push_back({s.Dest, s.Code, s.Arg1, s.Arg2});
    }
    return pending;
  }
  // The status panel that shows the last console command, e.g. КОМАНДА: ВКЛЮЧИТЬ ПУ after a
  // registration.
  QString commandText() const { return find<QLabel>("Panel13")->text(); }
  QString settingsKey(const QString& key) const {
    return form->Settings().ReadString(QStringLiteral("АДРЕС"), key, QStringLiteral("<none>"));
  }
  // The registration of a file from objects/ under the group "Корпус А".
  void registerUnderGroup(const QString& file) {
    select(node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А")}));
    // An empty file name queues an empty answer, which the case table treats as a cancelled file
    // dialog. The answer is queued before the action runs because the dialog is asked during
    // trigger().
    fakeDialogs().openAnswers.push_back(file.isEmpty() ? QString() : objects() + "/" + file);
    find<QAction>("NewSystem")->trigger();
  }
  // Collects every recorded message box text, for the failure output of the count checks.
  QStringList messageTexts() const {
    QStringList texts;
    for (const auto& m : fakeDialogs().messages) texts << m.text;
    return texts;
  }

  TempFolder folder;
  QString data;
  // The commands the remote start queued, captured by open() before the queue is cleared.
  std::vector<Slot> startResets;
  FakePort* fake = nullptr;
  std::unique_ptr<TForm1> form;
};

// Each node as "level:text:image", depth first.
QStringList outline(const QTreeWidgetItem* item, int level) {
  // The icon is read back through SystemsTree::ImageIndex, so a line such as 2:А05:СКЛАД:21 pins
  // the level, the text and the image together.
  QStringList lines{
      QStringLiteral("%1:%2:%3").arg(level).arg(item->text(0)).arg(SystemsTree::ImageIndex(item))};
  for (int i = 0; i < item->childCount(); ++i) lines << outline(item->child(i), level + 1);
  return lines;
}

// The whole tree, with each top-level item at level 0.
QStringList outline(const QTreeWidget* tree) {
  QStringList lines;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) lines << outline(tree->topLevelItem(i), 0);
  return lines;
}

// In the remote mode the tree mirrors kSystemsFile level by level. АДС 1, switched on in the
// settings, shows 24; АДС 2, switched off, and АДС X, which has no section, show 25. Groups and
// lines show 20, the system 21 and detectors 19.
TEST_F(SystemsTreeTest, TheRemoteModeReadsTheSystemsFileWithTheIconOfEachLevel) {
  open();
  EXPECT_EQ(
      outline(tree()),
      (QStringList{"0:АДС 1:24", "1:Корпус А:20", "2:А05:СКЛАД:21", "3:ЛИНИЯ 01:20", "4:И01-01:19",
                   "3:ЛИНИЯ 12:20", "4:И12-01:19", "3:ЛИНИЯ 35:20", "4:И35-01:19", "0:АДС 2:25",
                   "1:Корпус Б:20", "0:АДС X:25", "1:Корпус В:20"}));
  EXPECT_EQ(systems().Popup(), find<QMenu>("PopupMenu1"));
  EXPECT_FALSE(find<QAction>("OpenConfig")->isEnabled());
  EXPECT_EQ(startResets, (std::vector<Slot>{{32, 0x82, 0, 0}}));  // link unit 2 is off
  // Item texts cannot be edited from the view.
  EXPECT_EQ(tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_TRUE(fakeDialogs().messages.empty());

  // The printer mode has no tree; the local mode's stays empty until a configuration is opened.
  find<RadioGroup>("RadioGroup1")->setItemIndex(2);
  EXPECT_EQ(tree()->topLevelItemCount(), 0);
  find<RadioGroup>("RadioGroup1")->setItemIndex(1);
  EXPECT_EQ(tree()->topLevelItemCount(), 0);
  EXPECT_TRUE(find<QAction>("OpenConfig")->isEnabled());
  // Back in the remote mode the tree is rebuilt from the systems file: its three link units return
  // and the local opening is disabled again.
  find<RadioGroup>("RadioGroup1")->setItemIndex(0);
  EXPECT_EQ(tree()->topLevelItemCount(), 3);
  EXPECT_FALSE(find<QAction>("OpenConfig")->isEnabled());
}

// Each case runs one registration under Корпус А in a fresh folder with its own queued answers. It
// then checks either that nothing changed at all (address -1) or that every part of a complete
// registration happened: the node and its lines, the settings key, the address written into the
// configuration, the switch-on command and the saved systems file.
TEST_F(SystemsTreeTest, RegistrationIsCompleteOrChangesNothing) {
  using Input = std::optional<QString>;
  // A configuration in the older format: it has no СИСТЕМА section, which makes the window ask
  // whether to convert it.
  const QString old = QStringLiteral("[ПРИБОР №1]\nТИП=ППКОП 4\n");
  const struct {
    const char* name;
    const char* file;  // in objects/, "" to cancel the file dialog
    QString contents;  // empty: the file is there already
    std::vector<MsgButton> answers;
    std::vector<Input> inputs;
    int address;  // -1: nothing registered
    // Message boxes of any kind: the conversion question, the address-in-use question and errors
    // all count.
    int messages;
    int prompts;
    bool converted;
  } cases[] = {
      {"good address", "ШКОЛА.cnf", currentConfig(7), {}, {"7"}, 7, 0, 1, false},
      {"reserved, then cancelled", "ШКОЛА.cnf", currentConfig(7), {}, {"33", {}}, -1, 0, 2, false},
      {"out of range, then good", "ШКОЛА.cnf", currentConfig(7), {}, {"100", "8"}, 8, 0, 2, false},
      {"not a number, then cancelled",
       "ШКОЛА.cnf",
       currentConfig(7),
       {},
       {"abc", {}},
       -1,
       0,
       2,
       false},
      {"negative, then cancelled", "ШКОЛА.cnf", currentConfig(7), {}, {"-5", {}}, -1, 0, 2, false},
      {"file dialog cancelled", "", {}, {}, {}, -1, 0, 0, false},
      {"address question cancelled", "ШКОЛА.cnf", currentConfig(7), {}, {Input{}}, -1, 0, 1, false},
      {"older format accepted", "тирма.cnf", old, {MsgOk}, {"9"}, 9, 1, 1, true},
      {"older format declined", "тирма.cnf", old, {MsgCancel}, {}, -1, 1, 0, false},
      {"older format accepted, address cancelled",
       "тирма.cnf",
       old,
       {MsgOk},
       {Input{}},
       -1,
       1,
       1,
       true},
      {"address used, declined, then cancelled",
       "ШКОЛА.cnf",
       currentConfig(7),
       {MsgNo},
       {"5", {}},
       -1,
       1,
       2,
       false},
      {"address used, accepted", "ШКОЛА.cnf", currentConfig(7), {MsgYes}, {"5"}, 5, 1, 1, false},
      {"same file again, declined", "СКЛАД.cnf", {}, {MsgNo}, {}, -1, 1, 0, false},
      {"same file again, accepted", "СКЛАД.cnf", {}, {MsgYes}, {"5"}, 5, 1, 1, false},
      {"a panel without a line count",
       "ШКОЛА.cnf",
       currentConfig(7, "ППКП1=-x\n"),
       {},
       {},
       -1,
       1,
       0,
       false},
  };
  // Every case gets its own folder because a completed registration rewrites the settings, the
  // systems file and the configuration. СКЛАД.cnf at address 05 is always present, so "5" is an
  // address already in use.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder caseFolder;
    useFolder(caseFolder.path());
    QDir().mkpath(objects());
    writeSettings(QString());
    writeSystems(QString::fromUtf8(kSystemsFile));
    writeConfig(QStringLiteral("СКЛАД.cnf"), currentConfig(5));
    const QString file = QString::fromUtf8(c.file);
    const QString path = objects() + QLatin1Char('/') + file;
    // Empty contents means no file is written here: for СКЛАД.cnf that is the registered
    // configuration, and for an empty name no file exists at all.
    if (!c.contents.isEmpty()) writeConfig(file, c.contents);
    TForm1& w = open();
    // Reset after open(), so the counts below cover only the registration and not whatever the
    // start showed.
    fakeDialogs().reset();
    // Snapshots taken after the window is open: a registration that stops must leave all four byte
    // for byte as they are.
    const QStringList before = outline(tree());
    const QByteArray settingsBefore = readBytes(settingsPath());
    const QByteArray systemsBefore = readBytes(systemsPath());
    const QByteArray configBefore = readBytes(path);
    for (MsgButton b : c.answers) fakeDialogs().answers.push_back(b);
    for (const Input& i : c.inputs) fakeDialogs().inputAnswers.push_back(i);

    registerUnderGroup(file);

    EXPECT_EQ(static_cast<int>(fakeDialogs().messages.size()), c.messages)
        << messageTexts().join("|").toStdString();
    EXPECT_EQ(fakeDialogs().inputPrompts.size(), c.prompts);
    for (const QString& prompt : fakeDialogs().inputPrompts) {
      // Every address box uses the same prompt, including those shown again after a refused entry.
      EXPECT_EQ(prompt, SystemsTree::kAddressPrompt);
    }
    IniFile config(path);
    if (!file.isEmpty()) {
      // A current file has СИСТЕМА from the start; the older one gains it only when converted. An
      // accepted conversion stays on disk even if the address question is then cancelled, which is
      // why such a file is not compared below.
      EXPECT_EQ(config.SectionExists(QStringLiteral("СИСТЕМА")), c.contents != old || c.converted);
    }
    // Nothing registered: the tree, the settings and the systems file are unchanged, the
    // configuration too unless it was converted, and no command is queued.
    if (c.address < 0) {
      EXPECT_EQ(outline(tree()), before);
      EXPECT_EQ(readBytes(settingsPath()), settingsBefore);
      EXPECT_EQ(readBytes(systemsPath()), systemsBefore);
      if (!c.converted) {
        EXPECT_EQ(readBytes(path), configBefore);
      }
      EXPECT_TRUE(queued().empty());
      continue;
    }
    // The expected node text is А, the address in two digits, a colon and the file's base name in
    // upper case: address 7 with ШКОЛА.cnf gives А07:ШКОЛА, and тирма.cnf gives ТИРМА.
    const QString text = QStringLiteral("А%1:%2")
                             .arg(c.address, 2, 10, QLatin1Char('0'))
                             .arg(QFileInfo(file).completeBaseName().toUpper());
    const QTreeWidgetItem* group = node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А")});
    // The new node goes first in the group and А05:СКЛАД stays second, even when the new system
    // takes 05 or is the same file registered again.
    ASSERT_EQ(group->childCount(), 2);
    EXPECT_EQ(group->child(0)->text(0), text);
    EXPECT_EQ(SystemsTree::ImageIndex(group->child(0)), kSystemImage);
    EXPECT_EQ(group->child(0)->childCount(), c.converted ? 12 : 8);  // the older panel: 4 lines
    EXPECT_EQ(group->child(1)->text(0), QStringLiteral("А05:СКЛАД"));
    // The settings key is the first three characters of the node text, e.g. А07, and holds the
    // configuration's full path; taking a used address overwrites that key.
    EXPECT_EQ(settingsKey(text.left(3)), path);
    // The chosen address is written back into the configuration as its two digits, text.mid(1, 2).
    EXPECT_EQ(config.ReadString(QStringLiteral("СИСТЕМА"), QStringLiteral("АДРЕС"), {}),
              text.mid(1, 2));
    // One switch-on command is queued, with the new console address as its last argument.
    EXPECT_EQ(queued(), (std::vector<Slot>{{32, 0x8A, 0, c.address}}));
    EXPECT_EQ(commandText(), QStringLiteral("          КОМАНДА: ВКЛЮЧИТЬ ПУ"));
    // The saved systems file is exactly what systemsText makes of the tree's nodes, with the new
    // system on its own line two tabs deep.
    EXPECT_EQ(readBytes(systemsPath()), systemsText(systems().Nodes()));
    EXPECT_TRUE(readBytes(systemsPath()).contains(cp1251(QStringLiteral("\t\t") + text + "\r\n")));
    (void)w;
  }
}

// For an older file the conversion question's wording and buttons, the file dialog's filter and
// must-exist flag, and the address box's default are the window's own. The first entry, 33, is
// refused and offered again; the padded " 09 " is accepted and trimmed to 09.
TEST_F(SystemsTreeTest, TheQuestionsOfARegistrationAreTheSystemsOwn) {
  writeConfig(QStringLiteral("тирма.cnf"), QStringLiteral("[ПРИБОР №1]\nТИП=ППКОП 4\n"));
  open();
  // Answers are consumed in the order the boxes ask: OK for the conversion, then the two address
  // entries.
  fakeDialogs().answers = {MsgOk};
  fakeDialogs().inputAnswers = {QStringLiteral("33"), QStringLiteral(" 09 ")};
  registerUnderGroup(QStringLiteral("тирма.cnf"));
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  const auto& question = fakeDialogs().messages.front();
  EXPECT_EQ(question.text,
            QStringLiteral("Конфигурация в формате системы \"Тирма\". Преобразовать в формат "
                           "\"Калво\"?"));
  EXPECT_EQ(question.caption, QString());
  EXPECT_EQ(question.icon, MsgIcon::Question);
  EXPECT_EQ(question.buttons, MsgOk | MsgCancel);
  ASSERT_EQ(fakeDialogs().fileDialogs.size(), 1u);
  EXPECT_TRUE(fakeDialogs().fileDialogs.front().filter.contains(QStringLiteral("*.cnf")));
  EXPECT_TRUE(fakeDialogs().fileDialogs.front().mustExist);
  // The older file had no address: the conversion proposes -01; a refused entry is offered again.
  EXPECT_EQ(fakeDialogs().inputValues, (QStringList{QStringLiteral("-01"), QStringLiteral("33")}));
  // Nodes() holds the same structure as the tree: first link unit, its first group, that group's
  // first system.
  EXPECT_EQ(systems().Nodes()[0].children[0].children[0].text, QStringLiteral("А09:ТИРМА"));
}

TEST_F(SystemsTreeTest, LinesComeFromTheCompositionConsoleFirst) {
  writeConfig(QStringLiteral("a.cnf"), currentConfig(7, QStringLiteral("ППКП1=НЕТ\nППКП2=-4\n")));
  open();
  fakeDialogs().inputAnswers = {QStringLiteral("7")};
  registerUnderGroup(QStringLiteral("a.cnf"));
  const QTreeWidgetItem* system =
      node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А"), QStringLiteral("А07:A")});
  QStringList expected;
  for (const char* dl : {"01", "02", "03", "04", "05", "06", "07", "08", "21", "22", "23", "24"}) {
    expected << QStringLiteral("1:ЛИНИЯ %1:20").arg(QLatin1String(dl))
             << QStringLiteral("2:И%1-01:19").arg(QLatin1String(dl));
  }
  // mid(1) drops the system node itself, leaving only its lines and their first detectors.
  EXPECT_EQ(outline(system, 0).mid(1), expected);
}

// A configuration that cannot be written: the registration stops before it changed anything.
TEST_F(SystemsTreeTest, AConfigurationThatCannotBeWrittenIsNotRegistered) {
  const QString path = kalvo::test::folderWithRoomFor(folder.path(), QStringLiteral("/b.cnf")) +
                       QStringLiteral("/b.cnf");
  writeBytes(path, crlf(currentConfig(3)));  // the address written must change the file
  open();
  const QStringList before = outline(tree());
  const QByteArray settingsBefore = readBytes(settingsPath());
  select(node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А")}));
  fakeDialogs().openAnswers = {path};
  fakeDialogs().inputAnswers = {QStringLiteral("7")};
  find<QAction>("NewSystem")->trigger();
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  // One message, naming the full path; the tree, the settings and the queue are as before.
  EXPECT_EQ(fakeDialogs().messages.front().text, QStringLiteral("Unable to write to ") + path);
  EXPECT_EQ(outline(tree()), before);
  EXPECT_EQ(readBytes(settingsPath()), settingsBefore);
  EXPECT_TRUE(queued().empty());
}

// Removing А05:СКЛАД queues the switch-off for console 05, drops its settings key, takes the node
// and its lines out of the systems file and leaves the configuration file untouched.
TEST_F(SystemsTreeTest, RemovalSwitchesTheConsoleOffAndForgetsTheSystem) {
  writeConfig(QStringLiteral("СКЛАД.cnf"), currentConfig(5));
  const QByteArray config = readBytes(storePath());
  open();
  select(storeSystem());
  // Selecting the system fills the address fields with its link unit 1 and console 05.
  EXPECT_EQ(find<QSpinBox>("SpinEdit1")->value(), 1);
  EXPECT_EQ(find<QSpinBox>("SpinEdit2")->value(), 5);
  find<QAction>("DelSystem")->trigger();
  // The code matches registration's switch-on; here the first argument is 0x80 instead of 0.
  EXPECT_EQ(queued(), (std::vector<Slot>{{32, 0x8A, 0x80, 5}}));
  EXPECT_EQ(commandText(), QStringLiteral("          КОМАНДА: ВЫКЛЮЧИТЬ ПУ"));
  EXPECT_EQ(settingsKey(QStringLiteral("А05")), QStringLiteral("<none>"));
  EXPECT_EQ(node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А")})->childCount(), 0);
  EXPECT_EQ(readBytes(systemsPath()),
            crlf(QStringLiteral("АДС 1\n\tКорпус А\nАДС 2\n\tКорпус Б\nАДС X\n\tКорпус В\n")));
  EXPECT_EQ(readBytes(storePath()), config);
  EXPECT_TRUE(fakeDialogs().messages.empty());

  // A system under link unit 2 is switched off through that unit.
  writeSystems(QStringLiteral("АДС 2\n\tГ\n\t\tА17:X\n"));
  open();
  select(node({QStringLiteral("АДС 2"), QStringLiteral("Г"), QStringLiteral("А17:X")}));
  find<QAction>("DelSystem")->trigger();
  // Under link unit 2 the destination is 34 where link unit 1 gave 32.
  EXPECT_EQ(queued(), (std::vector<Slot>{{34, 0x8A, 0x80, 17}}));
  EXPECT_EQ(readBytes(systemsPath()), crlf(QStringLiteral("АДС 2\n\tГ\n")));
}

// Under link unit 5, which has no bus address, registration and removal switch no console (the
// frame would reach the console at 37) and say so on the red line; the rest is done as under
// any other unit.
TEST_F(SystemsTreeTest, UnderLinkUnitFiveNoConsoleIsSwitchedOnOrOff) {
  writeSystems(QStringLiteral("АДС 5\n\tГ\n\t\tА17:X\n"));
  writeConfig(QStringLiteral("a.cnf"), currentConfig(7));
  open();
  const QString warning = QStringLiteral("КОМАНДА НЕ ПРИНЯТА: АДС №5 БЕЗ АДРЕСА");
  // Taken before, to show that the command panel keeps its text when nothing is sent.
  const QString commandBefore = commandText();

  select(node({QStringLiteral("АДС 5"), QStringLiteral("Г")}));
  fakeDialogs().openAnswers.push_back(objects() + QStringLiteral("/a.cnf"));
  fakeDialogs().inputAnswers = {QStringLiteral("7")};
  find<QAction>("NewSystem")->trigger();
  EXPECT_TRUE(queued().empty());
  // The refusal appears on Panel17, while the registration itself went through.
  EXPECT_EQ(find<QLabel>("Panel17")->text(), warning);
  EXPECT_EQ(commandText(), commandBefore);
  EXPECT_EQ(node({QStringLiteral("АДС 5"), QStringLiteral("Г")})->child(0)->text(0),
            QStringLiteral("А07:A"));
  EXPECT_EQ(settingsKey(QStringLiteral("А07")), objects() + QStringLiteral("/a.cnf"));

  // Cleared, so the removal has to write the warning again.
  find<QLabel>("Panel17")->clear();
  select(node({QStringLiteral("АДС 5"), QStringLiteral("Г"), QStringLiteral("А17:X")}));
  find<QAction>("DelSystem")->trigger();
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(find<QLabel>("Panel17")->text(), warning);
  const QTreeWidgetItem* group = node({QStringLiteral("АДС 5"), QStringLiteral("Г")});
  // Only А07:A is left: А17:X is removed even though no console was switched off.
  ASSERT_EQ(group->childCount(), 1);
  EXPECT_EQ(group->child(0)->text(0), QStringLiteral("А07:A"));
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

TEST_F(SystemsTreeTest, TheLocalOpeningReplacesTheTreeAndTouchesNothingElse) {
  // Mode 1 starts the window in the local mode, where the tree stays empty until a configuration
  // is opened.
  writeSettings(QString(), 1);
  const QString path =
      writeConfig(QStringLiteral("Пульт.cnf"), currentConfig(12, QStringLiteral("ППКП1=-4\n")));
  const QByteArray config = readBytes(path);
  const QByteArray systemsFile = readBytes(systemsPath());
  open();
  EXPECT_EQ(tree()->topLevelItemCount(), 0);
  ASSERT_TRUE(find<QAction>("OpenConfig")->isEnabled());

  fakeDialogs().openAnswers = {path};
  find<QAction>("OpenConfig")->trigger();
  QStringList expected{"0:А00:ПУЛЬТ:21"};
  for (const char* dl : {"01", "02", "03", "04", "05", "06", "07", "08", "11", "12", "13", "14"}) {
    expected << QStringLiteral("1:ЛИНИЯ %1:20").arg(QLatin1String(dl))
             << QStringLiteral("2:И%1-01:19").arg(QLatin1String(dl));
  }
  EXPECT_EQ(outline(tree()), expected);
  // The local opening stores its path under А00 beside the remote systems' keys, but writes
  // neither the configuration nor the systems file and queues nothing.
  EXPECT_EQ(settingsKey(QStringLiteral("А00")), path);
  EXPECT_EQ(settingsKey(QStringLiteral("А05")), storePath());  // side by side
  EXPECT_EQ(readBytes(path), config);
  EXPECT_EQ(readBytes(systemsPath()), systemsFile);
  EXPECT_TRUE(queued().empty());
  EXPECT_TRUE(find<QTimer>("Timer2")->isActive());

  // Cancelled: the tree stays and polling goes on; an older file converted on request.
  find<QAction>("OpenConfig")->trigger();
  EXPECT_EQ(outline(tree()), expected);
  EXPECT_TRUE(find<QTimer>("Timer2")->isActive());
  const QString old =
      writeConfig(QStringLiteral("old.cnf"), QStringLiteral("[ПРИБОР №2]\nТИП=x\n"));
  fakeDialogs().openAnswers = {old};
  fakeDialogs().answers = {MsgOk};
  // OK converts the older file: its ППКП2 entry becomes -8 in the current format, and the new root
  // shows 16 lines.
  find<QAction>("OpenConfig")->trigger();
  EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("А00:OLD"));
  EXPECT_EQ(tree()->topLevelItem(0)->childCount(), 16);
  EXPECT_EQ(IniFile(old).ReadString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП2"), {}),
            QStringLiteral("-8"));
  // A bad line count stops the opening before the tree or the key change.
  const QString bad = writeConfig(QStringLiteral("bad.cnf"), currentConfig(1, "ППКП1=-?\n"));
  fakeDialogs().openAnswers = {bad};
  find<QAction>("OpenConfig")->trigger();
  // The message is the number conversion's own error for the character after the minus sign.
  EXPECT_EQ(fakeDialogs().messages.back().text, QStringLiteral("'?' is not a valid integer value"));
  EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("А00:OLD"));
  EXPECT_EQ(settingsKey(QStringLiteral("А00")), old);
  EXPECT_TRUE(find<QTimer>("Timer2")->isActive());
  EXPECT_TRUE(queued().empty());
}

// Lines are filled lazily: the first expansion of ЛИНИЯ 12 grows it from its one stored detector
// to 60, И12-01 to И12-60, and takes each one's state from the system's .tb1 file.
TEST_F(SystemsTreeTest, ALineIsFilledOnItsFirstExpansionOnly) {
  // The state file sits beside the configuration, named after the system with .tb1; only И12-05 is
  // marked ВКЛ.
  writeBytes(objects() + QStringLiteral("/СКЛАД.tb1"),
             crlf(QStringLiteral("[И12-05]\nСОСТОЯНИЕ=ВКЛ\n[И12-06]\nСОСТОЯНИЕ=ВЫКЛ\n")));
  open();
  QTreeWidgetItem* line = node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А"),
                                QStringLiteral("А05:СКЛАД"), QStringLiteral("ЛИНИЯ 12")});
  line->setExpanded(true);
  ASSERT_EQ(line->childCount(), 60);
  for (int n = 1; n <= 60; ++n) {
    EXPECT_EQ(line->child(n - 1)->text(0),
              QStringLiteral("И12-%1").arg(n, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(SystemsTree::ImageIndex(line->child(n - 1)),
              n == 5 ? kDetectorOnImage : kDetectorOffImage);
  }
  // Expanded again: nothing is added and no state read again.
  writeBytes(objects() + QStringLiteral("/СКЛАД.tb1"),
             crlf(QStringLiteral("[И12-06]\nСОСТОЯНИЕ=ВКЛ\n")));
  // Collapsing and expanding again rereads nothing: И12-06, now ВКЛ in the file, keeps the off
  // icon.
  line->setExpanded(false);
  line->setExpanded(true);
  EXPECT_EQ(line->childCount(), 60);
  EXPECT_EQ(SystemsTree::ImageIndex(line->child(5)), kDetectorOffImage);

  // The systems file keeps all 60; read back, the line is not filled again and shows 19.
  systems().SaveSystemsFile();
  EXPECT_TRUE(readBytes(systemsPath()).contains(cp1251(QStringLiteral("\t\t\t\tИ12-60\r\n"))));
  // The printer mode empties the tree; the remote mode rebuilds it from the file just saved.
  find<RadioGroup>("RadioGroup1")->setItemIndex(2);
  find<RadioGroup>("RadioGroup1")->setItemIndex(0);
  line = node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А"), QStringLiteral("А05:СКЛАД"),
               QStringLiteral("ЛИНИЯ 12")});
  line->setExpanded(true);
  EXPECT_EQ(line->childCount(), 60);
  EXPECT_EQ(SystemsTree::ImageIndex(line->child(4)), kDetectorOffImage);

  // A system without a key: every detector off. Not a line: nothing.
  writeSystems(
      QStringLiteral("АДС 1\n\tГ\n\t\tА09:X\n\t\t\tЛИНИЯ 03\n\t\t\t\tИ03-01\n"
                     "\t\t\tЛИНИЯ x1\n\t\t\t\tИx1-01\n"));
  // The settings have no key А09, so no state is read and all 60 detectors show off, with no
  // message.
  open();
  QTreeWidgetItem* system =
      node({QStringLiteral("АДС 1"), QStringLiteral("Г"), QStringLiteral("А09:X")});
  system->child(0)->setExpanded(true);
  EXPECT_EQ(system->child(0)->childCount(), 60);
  EXPECT_EQ(SystemsTree::ImageIndex(system->child(0)->child(59)), kDetectorOffImage);
  EXPECT_TRUE(fakeDialogs().messages.empty());
  // Not digits where the line's device and line stand: the conversion error, nothing added.
  system->child(1)->setExpanded(true);
  // The line keeps its one stored detector.
  EXPECT_EQ(system->child(1)->childCount(), 1);
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_EQ(fakeDialogs().messages.front().text,
            QStringLiteral("'x' is not a valid integer value"));
}

// Each case sets the fields to 3, 77 and X, then selects a node. Fields the node defines are
// overwritten and the others stay, so 3, 77 or X in a column means the selection left that field
// alone. Link units choose PopupMenu1, groups PopupMenu2 and lower levels PopupMenu3, whose
// visible items depend on the level.
TEST_F(SystemsTreeTest, SelectionFillsTheAddressFieldsAndChoosesThePopupMenu) {
  const QString local = writeConfig(QStringLiteral("L.cnf"), currentConfig(3));
  const struct {
    int mode;
    QStringList path;
    int linkUnit;
    int console;
    const char* detector;
    const char* popup;
    QStringList shown;  // items of PopupMenu3
  } cases[] = {
      {0, {"АДС 1"}, 1, 77, "X", "PopupMenu1", {}},
      {0, {"АДС 2", "Корпус Б"}, 2, 77, "X", "PopupMenu2", {}},
      {0, {"АДС 1", "Корпус А", "А05:СКЛАД"}, 1, 5, "X", "PopupMenu3", {"N4", "N5", "N14"}},
      {0,
       {"АДС 1", "Корпус А", "А05:СКЛАД", "ЛИНИЯ 35"},
       1,
       5,
       "И35-01",
       "PopupMenu3",
       {"N4", "N5", "N6", "N7"}},
      {0,
       {"АДС 1", "Корпус А", "А05:СКЛАД", "ЛИНИЯ 12", "И12-01"},
       1,
       5,
       "И12-01",
       "PopupMenu3",
       {"N4", "N5", "N8", "N9", "N17", "N16", "N11", "N12", "N10", "N15"}},
      {1, {"А00:L"}, 3, 0, "X", "PopupMenu3", {"N4", "N5"}},
      {1, {"А00:L", "ЛИНИЯ 02"}, 3, 0, "И02-01", "PopupMenu3", {"N4", "N5", "N6", "N7"}},
      {1,
       {"А00:L", "ЛИНИЯ 02", "И02-01"},
       3,
       77,
       "И02-01",
       "PopupMenu3",
       {"N4", "N5", "N8", "N9", "N17", "N16", "N11", "N12", "N10", "N15"}},
  };
  // In the local mode the root shows no N14, which the remote system offers, and keeps the link
  // unit 3; its lines set the console to 00, while its detector leaves 77.
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.join(" / ").toStdString());
    // The mode changes only when a case needs another one; entering the local mode opens L.cnf at
    // once so that its tree exists.
    if (c.mode != form->CommunicationMode()) {
      find<RadioGroup>("RadioGroup1")->setItemIndex(c.mode);
      if (c.mode == 1) {
        fakeDialogs().openAnswers = {local};
        find<QAction>("OpenConfig")->trigger();
      }
    }
    // Clearing the selection makes each case's selection a change, even when the same node was
    // already current.
    select(nullptr);
    form->Address().setLinkUnit(3);
    form->Address().setConsoleAddress(77);
    form->Address().setDetector(QStringLiteral("X"));
    select(node(c.path));
    EXPECT_EQ(form->Address().LinkUnit(), c.linkUnit);
    EXPECT_EQ(form->Address().ConsoleAddress(), c.console);
    EXPECT_EQ(form->Address().Detector(), QString::fromUtf8(c.detector));
    ASSERT_NE(systems().Popup(), nullptr);
    EXPECT_EQ(systems().Popup()->objectName(), QString::fromLatin1(c.popup));
    if (c.shown.isEmpty()) continue;
    QStringList shown;
    // Only visible, non-separator items count, in menu order.
    for (QAction* item : systems().Popup()->actions()) {
      if (item->isVisible() && !item->isSeparator()) shown << item->objectName();
    }
    EXPECT_EQ(shown, c.shown);
  }
  EXPECT_TRUE(fakeDialogs().messages.empty());

  // A link unit node without its digit: the conversion error, and nothing of that selection.
  find<RadioGroup>("RadioGroup1")->setItemIndex(0);
  select(node({QStringLiteral("АДС 1")}));
  // Set after selecting АДС 1, to show that the failing selection below does not change it.
  form->Address().setLinkUnit(4);
  select(node({QStringLiteral("АДС X"), QStringLiteral("Корпус В")}));
  EXPECT_EQ(form->Address().LinkUnit(), 4);
  // The popup stays the link-unit menu that АДС 1 chose.
  EXPECT_EQ(systems().Popup()->objectName(), QStringLiteral("PopupMenu1"));
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_EQ(fakeDialogs().messages.front().text,
            QStringLiteral("'X' is not a valid integer value"));

  // Emptying the tree for a change of mode selects nothing.
  select(storeSystem());
  form->Address().setConsoleAddress(77);
  find<RadioGroup>("RadioGroup1")->setItemIndex(2);
  // The console address set by hand survives the printer mode's emptying of the tree, and no
  // further message appears.
  EXPECT_EQ(form->Address().ConsoleAddress(), 77);
  EXPECT_EQ(fakeDialogs().messages.size(), 1u);
}

// PopupMenu3's items stand for the window's actions. The list below fixes their names, captions
// and order. Each item mirrors its action's enabled state and shows the action's key after a tab.
// It has no shortcut of its own and triggers the action only while that action is enabled.
TEST_F(SystemsTreeTest, PopupItemsStandForTheWindowsActions) {
  open();
  auto* control = form->findChild<QAction*>(QStringLiteral("ControlPU"));
  ASSERT_NE(control, nullptr);
  int controls = 0;
  // Counts how often the window's ControlPU action fires.
  QObject::connect(control, &QAction::triggered, [&] { ++controls; });

  auto* menu = find<QMenu>("PopupMenu3");
  QStringList items;
  for (QAction* item : menu->actions()) {
    items << item->objectName() + QLatin1Char('=') + (item->isSeparator() ? "-" : item->text());
  }
  EXPECT_EQ(items, (QStringList{"N4=Контроль ПУ", "N5=Откл.звук ПУ", "N13=-", "N6=Включить ППКП",
                                "N7=Выключить ППКП", "N8=Вкл. извещатель", "N9=Выкл.извещатель",
                                "N17=РВ --> Адрес", "N16=Адрес --> РВ", "N18=-", "N11=Вкл. отладку",
                                "N12=Выкл.отладку", "N10=Вкл. светодиод", "N15=Выкл.светодиод",
                                "N14=Удалить систему"}));

  select(storeSystem());
  // An item whose action is disabled is disabled.
  form->findChild<QAction*>(QStringLiteral("SoundOff"))->setEnabled(false);
  // Emitting the tree's signal by hand stands in for a right click on the current item.
  tree()->customContextMenuRequested(QPoint(4, 4));
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(find<QAction>("N4")->text(), QStringLiteral("Контроль ПУ\tF5"));
  EXPECT_TRUE(find<QAction>("N4")->isEnabled());
  EXPECT_FALSE(find<QAction>("N5")->isEnabled());
  EXPECT_EQ(find<QAction>("N5")->text(),
            QStringLiteral("Откл.звук ПУ\tF6"));  // disabled, still shown
  EXPECT_TRUE(find<QAction>("N14")->isEnabled());
  EXPECT_TRUE(find<QAction>("N4")->shortcut().isEmpty());  // the action itself takes the key
  find<QAction>("N4")->trigger();
  EXPECT_EQ(controls, 1);
  // Disabled while the menu is open: the item no longer runs it.
  control->setEnabled(false);
  find<QAction>("N4")->trigger();
  EXPECT_EQ(controls, 1);
  control->setEnabled(true);
  // Renders the open menu under the given name.
  kalvo::test::saveRender(*menu, QStringLiteral("systemstree_popup"));
  menu->hide();

  // Groups open PopupMenu2 and link units PopupMenu1, with their items N3 and N1 enabled.
  select(node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А")}));
  tree()->customContextMenuRequested(QPoint(4, 4));
  ASSERT_TRUE(find<QMenu>("PopupMenu2")->isVisible());
  EXPECT_TRUE(find<QAction>("N3")->isEnabled());
  find<QMenu>("PopupMenu2")->hide();
  select(node({QStringLiteral("АДС 1")}));
  tree()->customContextMenuRequested(QPoint(4, 4));
  ASSERT_TRUE(find<QMenu>("PopupMenu1")->isVisible());
  EXPECT_TRUE(find<QAction>("N1")->isEnabled());
  find<QMenu>("PopupMenu1")->hide();
}

// SetDetectorIcon finds a detector by console address and name, so only the system at 05 changes
// and not the same-named detector at 06. SetLinkUnitIcon changes every top-level node of that link
// unit, including both АДС 2 entries.
TEST_F(SystemsTreeTest, EventsAndLinkUnitCommandsSetTheIconsOfTheirNodes) {
  writeSystems(
      QStringLiteral("АДС 1\n\tГ\n\t\tА05:A\n\t\t\tЛИНИЯ 01\n\t\t\t\tИ01-01\n"
                     "\t\tА06:B\n\t\t\tЛИНИЯ 01\n\t\t\t\tИ01-01\nАДС 2\nАДС 2\n"));
  open();
  systems().SetDetectorIcon(5, QStringLiteral("И01-01"), true);
  EXPECT_EQ(SystemsTree::ImageIndex(node({"АДС 1", "Г", "А05:A", "ЛИНИЯ 01", "И01-01"})),
            kDetectorOnImage);
  EXPECT_EQ(SystemsTree::ImageIndex(node({"АДС 1", "Г", "А06:B", "ЛИНИЯ 01", "И01-01"})),
            kDetectorOffImage);
  systems().SetDetectorIcon(5, QStringLiteral("И01-01"), false);
  EXPECT_EQ(SystemsTree::ImageIndex(node({"АДС 1", "Г", "А05:A", "ЛИНИЯ 01", "И01-01"})),
            kDetectorOffImage);
  systems().SetLinkUnitIcon(2, true);
  EXPECT_EQ(SystemsTree::ImageIndex(tree()->topLevelItem(1)), kLinkUnitOnImage);
  EXPECT_EQ(SystemsTree::ImageIndex(tree()->topLevelItem(2)), kLinkUnitOnImage);
  systems().SetLinkUnitIcon(1, false);
  EXPECT_EQ(SystemsTree::ImageIndex(tree()->topLevelItem(0)), kLinkUnitOffImage);
  for (int image : {kDetectorOnImage, kDetectorOffImage, kLineImage, kSystemImage, kLinkUnitOnImage,
                    kLinkUnitOffImage}) {
    // Each icon index the tree uses has an image.
    EXPECT_FALSE(treeImage(image).isNull()) << image;
  }
}

// A systems file whose levels jump, a line three tabs deep under a group, is loaded up to the bad
// line and reported with that line's number and both paths. It is copied unchanged to .bad, and
// the mode's remaining set-up still happens.
TEST_F(SystemsTreeTest, AnUnreadableSystemsFileIsKeptAndTheModeStillStarts) {
  const QString text = QStringLiteral("АДС 1\n\tГруппа\n\t\t\tЛИНИЯ 01\nАДС 2\n");
  writeSystems(text);
  open();
  EXPECT_EQ(outline(tree()), (QStringList{"0:АДС 1:24", "1:Группа:20"}));
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  const QString message = fakeDialogs().messages.front().text;
  EXPECT_TRUE(message.startsWith(QStringLiteral("Invalid level (3) for item \"ЛИНИЯ 01\"\n")));
  EXPECT_TRUE(message.contains(QStringLiteral("Строка 3 файла ") + systemsPath()));
  EXPECT_TRUE(message.contains(systemsPath() + QStringLiteral(".bad")));
  EXPECT_EQ(readBytes(systemsPath() + QStringLiteral(".bad")), crlf(text));
  // The mode's set-up went on.
  EXPECT_EQ(systems().Popup(), find<QMenu>("PopupMenu1"));
  EXPECT_TRUE(find<QTimer>("Timer2")->isActive());
  EXPECT_EQ(form->Protocol().Mode(), CommMode::Remote);

  // A registration writes what the tree holds; the copy keeps the rest.
  writeConfig(QStringLiteral("a.cnf"), currentConfig(7));
  fakeDialogs().inputAnswers = {QStringLiteral("7")};
  select(node({QStringLiteral("АДС 1"), QStringLiteral("Группа")}));
  fakeDialogs().openAnswers = {objects() + QStringLiteral("/a.cnf")};
  find<QAction>("NewSystem")->trigger();
  // The rewritten file holds what the tree holds, which lacks everything from the bad line on; the
  // .bad copy keeps the original text.
  EXPECT_TRUE(
      readBytes(systemsPath()).startsWith(crlf(QStringLiteral("АДС 1\n\tГруппа\n\t\tА07:A\n"))));
  EXPECT_EQ(readBytes(systemsPath() + QStringLiteral(".bad")), crlf(text));
}

// With .bad and .bad2 to .bad99 all taken by folders, no copy can be made. The start says the file
// will not be overwritten, and a later removal leaves it byte for byte, adding a second message
// instead.
TEST_F(SystemsTreeTest, WithoutACopyTheUnreadableFileIsNeverOverwritten) {
  const QString text = QStringLiteral("АДС 1\n\tГруппа\n\t\tА05:СКЛАД\n\t\t\t\t\tx\n");
  writeSystems(text);
  for (int n = 1; n <= 99; ++n) {
    QDir().mkpath(systemsPath() +
                  (n == 1 ? QStringLiteral(".bad") : QStringLiteral(".bad%1").arg(n)));
  }
  open();
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_TRUE(fakeDialogs().messages.front().text.contains(QStringLiteral("не будет перезаписан")));

  select(node({QStringLiteral("АДС 1"), QStringLiteral("Группа"), QStringLiteral("А05:СКЛАД")}));
  find<QAction>("DelSystem")->trigger();
  ASSERT_EQ(fakeDialogs().messages.size(), 2u);
  EXPECT_EQ(readBytes(systemsPath()), crlf(text));

  // Once a copy can be kept, the next save keeps it first.
  QDir().rmdir(systemsPath() + QStringLiteral(".bad"));
  // The save first copies the original text to the freed .bad, then writes the tree, from which
  // the removal took А05:СКЛАД.
  systems().SaveSystemsFile();
  EXPECT_EQ(readBytes(systemsPath() + QStringLiteral(".bad")), crlf(text));
  EXPECT_EQ(readBytes(systemsPath()), crlf(QStringLiteral("АДС 1\n\tГруппа\n")));
}

// A folder, or a named pipe (which would hold the window's start until someone writes it), in
// the file's place.
TEST_F(SystemsTreeTest, ASystemsFileThatCannotBeOpenedIsNotReplaced) {
  // Both obstacles are tried in the same folder, each time after removing whatever the previous
  // turn left at the path.
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "a named pipe" : "a folder");
    fakeDialogs().messages.clear();
    QFile::remove(systemsPath());
    QDir(systemsPath()).removeRecursively();
    if (pipe) {
      // A FIFO that nobody writes: opening it for reading blocks until a writer appears, so the
      // watchdog below guards the start.
      ASSERT_EQ(::mkfifo(QFile::encodeName(systemsPath()).constData(), 0600), 0);
    } else {
      QDir().mkpath(systemsPath());
    }
    {
      // Scoped to the opening alone; it is destroyed as soon as open() returns.
      const kalvo::test::Watchdog watchdog("opening the window");
      open();
    }
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    ASSERT_EQ(fakeDialogs().messages.size(), 1u);
    EXPECT_TRUE(fakeDialogs().messages.front().text.startsWith(
        QStringLiteral("Cannot open file \"") + systemsPath()));
    // Saving throws instead of replacing what stands at the path, which stays a folder or a pipe.
    EXPECT_THROW(systems().SaveSystemsFile(), Error);
    EXPECT_EQ(QFileInfo(systemsPath()).isDir(), !pipe);
    EXPECT_EQ(QFileInfo(systemsPath()).isFile(), false);
  }
}

// The address question as the engineer sees it: the real input box, answered by typing.
TEST_F(SystemsTreeTest, TheAddressQuestionIsARealInputBox) {
  const QString path = writeConfig(QStringLiteral("a.cnf"), currentConfig(7));
  open();
  // With the service cleared, dialogs() hands back the real boxes, kept here for delegation.
  setDialogs(nullptr);
  DialogService& real = dialogs();
  // The file dialog answered by the test, every other box the real one.
  class ChosenFile final : public DialogService {
   public:
    ChosenFile(DialogService& real, QString path) : real_(real), path_(std::move(path)) {}
    MsgButton messageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                         MsgButtons buttons) override {
      return real_.messageBox(parent, text, caption, icon, buttons);
    }
    // Every open dialog returns the chosen path; save dialogs return nothing.
    QString openFileName(QWidget*, const FileDialogOptions&) override { return path_; }
    QString saveFileName(QWidget*, const FileDialogOptions&) override { return {}; }
    std::optional<QString> inputQuery(QWidget* parent, const QString& caption,
                                      const QString& prompt, const QString& value) override {
      return real_.inputQuery(parent, caption, prompt, value);
    }

   private:
    DialogService& real_;
    QString path_;
  } chosen(real, path);
  setDialogs(&chosen);

  // The user: "5" (taken by another system), "Нет" to the question, then "12".
  QStringList titles;
  QString offered;
  QString question;
  QStringList problems;
  // Polls every 20 ms while the modal boxes run their own event loops, acting on whichever box is
  // active.
  QTimer user;
  user.setInterval(20);
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    // A tick with no box up, or with one not yet shown, does nothing.
    if (box == nullptr || !box->isVisible()) return;
    titles << box->windowTitle();
    problems << kalvo::test::layoutProblems(*box);
    // The address-in-use question: its text is recorded and Нет is clicked.
    if (auto* message = qobject_cast<QMessageBox*>(box)) {
      question = message->text();
      kalvo::test::saveRender(*box, QStringLiteral("systemstree_question"));
      for (QAbstractButton* b : message->buttons()) {
        if (b->text() == QStringLiteral("Нет")) b->click();
      }
      return;
    }
    auto* edit = box->findChild<QLineEdit*>();
    // Any other modal box is closed, so the test cannot wait on it for ever.
    if (edit == nullptr) {
      box->close();
      return;
    }
    // The first input box shows the proposed address, kept to compare with 07.
    if (offered.isEmpty()) {
      offered = edit->text();
      kalvo::test::saveRender(*box, QStringLiteral("systemstree_address"));
    }
    // Before the question the typed address is 5, which is taken; after it, 12.
    edit->setText(question.isEmpty() ? QStringLiteral("5") : QStringLiteral("12"));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  user.start();
  select(node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А")}));
  find<QAction>("NewSystem")->trigger();
  user.stop();
  // The fakes are restored before the checks, so later tests use them again.
  setDialogs(&fakeDialogs());
  // Two input boxes and the question between them, all under the same title.
  EXPECT_EQ(titles, QStringList(3, QStringLiteral("Регистрация адреса")));
  EXPECT_EQ(offered, QStringLiteral("07"));
  EXPECT_TRUE(question.startsWith(QStringLiteral("Адрес 05 уже назначен системе\n") + storePath()));
  EXPECT_EQ(problems, QStringList()) << problems.join("\n").toStdString();
  EXPECT_EQ(node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А")})->child(0)->text(0),
            QStringLiteral("А12:A"));
}

// Renders the window twice, with the tree opened to its systems and then fully with a detector
// selected, and checks each state for layout problems.
TEST_F(SystemsTreeTest, TheTreeLooksRight) {
  writeBytes(objects() + QStringLiteral("/СКЛАД.tb1"),
             crlf(QStringLiteral("[И12-05]\nСОСТОЯНИЕ=ВКЛ\n")));
  TForm1& w = open();
  w.show();
  // Expands down to the systems, so their lines are visible but not yet opened or filled.
  tree()->expandToDepth(2);
  EXPECT_EQ(kalvo::test::layoutProblems(w), QStringList());
  kalvo::test::saveRender(w, QStringLiteral("systemstree_levels"));
  // Full expansion fills the lines, so И12-05 exists to be selected.
  tree()->expandAll();
  select(node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А"), QStringLiteral("А05:СКЛАД"),
               QStringLiteral("ЛИНИЯ 12"), QStringLiteral("И12-05")}));
  tree()->scrollToItem(tree()->currentItem());
  EXPECT_EQ(kalvo::test::layoutProblems(w), QStringList());
  kalvo::test::saveRender(w, QStringLiteral("systemstree_window"));
}

// The registration's choice of a file and the local opening (F4) as the operator meets them: the
// path typed key by key (the list of completions comes up), then Enter. Once the dialog is closed
// nothing of it is left on the screen: the next key (F8, which clears the journal) acts in the
// window.
TEST_F(SystemsTreeTest, FileChoicesTypedIntoLeaveTheNextKeyToTheWindow) {
  const QString path = writeConfig(QStringLiteral("a.cnf"), currentConfig(7));
  // Real file dialogs for the rest of the test, answered by a FileDialogUser that types the path.
  const kalvo::test::RealFileDialogs real;
  // After a dialog closes, nothing of it may be left on screen, and F8 pressed on the window must
  // clear a journal line just added.
  const auto nextKeyActs = [this] {
    EXPECT_EQ(kalvo::test::leftOnScreen({form.get()}).join(u'\n').toStdString(), "");
    form->Journal().AppendJournalLine(QStringLiteral("А07/И12-05/07    ПОЖАР"));
    ASSERT_TRUE(kalvo::test::pressOnWindow(*form, Qt::Key_F8));
    EXPECT_TRUE(form->Journal().JournalLines().isEmpty());
  };
  // Runs an action that opens one file dialog, has the path typed in and Enter pressed, then
  // checks the title, that the completion list came up and that no other box appeared.
  const auto typedAndEntered = [&](const std::function<void()>& act) {
    kalvo::test::FileDialogUser user(path, kalvo::test::DialogEnd::Enter);
    act();
    ASSERT_EQ(user.seen.size(), 1u);
    EXPECT_EQ(user.seen[0].title, QStringLiteral("Открыть"));
    EXPECT_TRUE(user.seen[0].listShown);
    EXPECT_EQ(user.seen[0].boxes, QStringList());
  };

  {
    SCOPED_TRACE("registration");
    TForm1& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    select(node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А")}));
    // The address 12 answers the question that follows the file choice.
    fakeDialogs().inputAnswers.push_back(QStringLiteral("12"));
    typedAndEntered([this] { find<QAction>("NewSystem")->trigger(); });
    EXPECT_EQ(node({QStringLiteral("АДС 1"), QStringLiteral("Корпус А")})->child(0)->text(0),
              QStringLiteral("А12:A"));
    nextKeyActs();
  }
  {
    SCOPED_TRACE("local opening");
    // The second scope starts the window in the local mode, where F4 opens a configuration.
    writeSettings(QString(), 1);
    TForm1& w = open();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    typedAndEntered([&w] { ASSERT_TRUE(kalvo::test::pressOnWindow(w, Qt::Key_F4)); });
    ASSERT_EQ(tree()->topLevelItemCount(), 1);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral("А00:A"));
    nextKeyActs();
  }
  // Neither path showed any message box.
  EXPECT_EQ(messageTexts(), QStringList());
}

}  // namespace
}  // namespace kalvo::service::test
