// The journal area with the rest of the window played by a recording host: frames into lines,
// detector states, the status line's notices, clearing, saving and opening journal files.
#include "service/ui/journalarea.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <memory>
#include <string>
#include <vector>

#include "common/inifile.h"
#include "common/textcodec.h"
#include "tests/support/fakeservices.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

namespace kalvo::service::test {
namespace {

using kalvo::test::cp1251Lines;
using kalvo::test::fakeDialogs;
using kalvo::test::fakeShell;
using kalvo::test::readBytes;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

const QString kStamp = QStringLiteral("14.12.2026 10:15:02");

struct IconCall {
  int source;
  QString id;
  bool on;
  bool operator==(const IconCall&) const = default;
};

class RecordingHost final : public JournalHost, public DetectorIcons {
 public:
  IniFile* JournalSettings() override { return settings; }
  bool PrinterMode() const override { return printer; }
  void ConsoleCodeSet(bool shortFormat) override { codeSets.push_back(shortFormat); }
  void ConsoleDebugData(const DebugData& debug) override { debugData.push_back(debug); }
  DetectorIcons* JournalDetectorIcons() override { return this; }
  void JournalNotice(const QString& text) override { notices << text; }
  void SetDetectorIcon(int source, const DetectorId& id, bool on) override {
    icons.push_back({source, id.text(), on});
  }

  IniFile* settings = nullptr;
  bool printer = false;
  std::vector<bool> codeSets;
  std::vector<DebugData> debugData;
  std::vector<IconCall> icons;
  QStringList notices;
};

ReceivedFrame frame(std::uint8_t source, std::uint8_t code, std::uint8_t a3, std::uint8_t a4) {
  ReceivedFrame f;
  f.bytes = {0x20, source, code, a3, a4, 0x00};
  f.length = 7;
  return f;
}

QString line(const char* record, const char* message) {
  return QStringLiteral("\u0410") + QString::fromUtf8(record) + QStringLiteral("    ") + kStamp +
         QStringLiteral("        ") + QString::fromUtf8(message);
}

// Systems registered at 05 ("tower") and 00 (the local mode's "local"), none at 07.
class JournalAreaTest : public ::testing::Test {
 protected:
  JournalAreaTest() {
    const std::string text = "[АДРЕС]\nА05=" + tower().toStdString() +
                             "\nА00=" + folder.file(QStringLiteral("local.cnf")).toStdString() +
                             "\n";
    writeBytes(folder.file(QStringLiteral("settings.ini")), cp1251Lines(text.c_str()));
    settings = std::make_unique<IniFile>(folder.file(QStringLiteral("settings.ini")));
    host.settings = settings.get();
    area = std::make_unique<JournalArea>(&help, host);
    area->setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 15, 2)); });
  }

  QString tower() const { return folder.file(QStringLiteral("tower.cnf")); }
  QString table(const char* name) const { return folder.file(QString::fromLatin1(name)); }
  QString state(const char* tableName, const char* section) const {
    return IniFile(table(tableName))
        .ReadString(QString::fromUtf8(section), QStringLiteral("СОСТОЯНИЕ"), QStringLiteral("-"));
  }
  QComboBox* combo() const {
    return kalvo::test::child<QComboBox>(*area, QStringLiteral("ComboBox1"));
  }

  TempFolder folder;
  std::unique_ptr<IniFile> settings;
  RecordingHost host;
  QAction help;
  std::unique_ptr<JournalArea> area;
};

// Frames of both code sets become lines in order; the code set of each goes to the host; the
// debug frame fills the debug fields and leaves the code set; event 99 journals nothing.
TEST_F(JournalAreaTest, FramesBecomeLinesInOrder) {
  area->FrameReceived(frame(33, 0x94, 0x11, 0x04));
  area->FrameReceived(frame(7, 0x23, 0x49, 0x05));
  area->FrameReceived(frame(7, 0x23, 0x60, 0x05));  // other kinds: nothing
  area->FrameReceived(frame(12, 0x2E, 3, 0x81));    // debug
  area->FrameReceived(frame(5, 0x90, 0x02, 0x00));
  EXPECT_EQ(area->JournalLines(),
            (QStringList{line("33/И12-05/07", "A33: ПОЖАР ИЗВЕЩАТЕЛЯ И12-05"),
                         line("07/B26/01/26", "A07: ОТКАЗ РЕЛЕ Р26"), line("05/И03-01/20", "")}));
  EXPECT_EQ(combo()->currentText(), line("05/И03-01/20", ""));
  EXPECT_EQ(host.codeSets, (std::vector<bool>{false, true, true, false}));
  ASSERT_EQ(host.debugData.size(), 1u);
  EXPECT_EQ(host.debugData[0].sign, 3);
  EXPECT_EQ(host.debugData[0].status, 0x81);
  EXPECT_EQ(host.debugData[0].line, 12);
  EXPECT_TRUE(host.notices.isEmpty());
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// A console switches a detector: its icon and the state in the table of the system registered
// under the console's address. Link units, relays and the numbers 61 to 64 switch no detector.
TEST_F(JournalAreaTest, DetectorStatesGoToTheRegisteredSystem) {
  area->FrameReceived(frame(5, 0x8A, 0x81, 0x04));
  EXPECT_EQ(area->JournalLines().back(), line("05/И02-05/05", "A05: ВЫКЛЮЧЕН ИЗВЕЩАТЕЛЬ И02-05"));
  EXPECT_EQ(host.icons, (std::vector<IconCall>{{5, QStringLiteral("И02-05"), false}}));
  EXPECT_EQ(state("tower.tb0", "И02-05"), QStringLiteral("ВЫКЛ"));
  area->FrameReceived(frame(5, 0x28, 0x1A, 0x3B));  // newer set: on, И33-60
  EXPECT_EQ(state("tower.tb3", "И33-60"), QStringLiteral("ВКЛ"));
  EXPECT_EQ(host.icons.size(), 2u);

  const QStringList before = QDir(folder.path()).entryList(QDir::Files);
  area->FrameReceived(frame(34, 0x8A, 0x81, 0x07));  // a link unit: complex 07 off
  EXPECT_EQ(area->JournalLines().back(), line("34/И02-08/05", "A07: ВЫКЛЮЧЕН КОМПЛЕКС"));
  area->FrameReceived(frame(5, 0x29, 0x49, 0x05));  // a relay of a relay unit
  for (std::uint8_t a4 = 0x3C; a4 < 0x3F; ++a4) area->FrameReceived(frame(5, 0x8A, 0x81, a4));
  area->FrameReceived(frame(5, 0x8A, 0x01, 0xBF));  // number 64 with a flag: not the panel
  EXPECT_EQ(area->JournalLines().size(), 8);
  EXPECT_EQ(host.icons.size(), 2u);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), before);
  EXPECT_EQ(state("tower.tb0", "И02-61"), QStringLiteral("-"));
  EXPECT_EQ(state("tower.tb0", "И01-64"), QStringLiteral("-"));
}

// The local mode's rule for the files: a console other than 00 writes to the system registered
// under its own address, and to no file when there is none (the tree has only "А00:", so its
// icons do not change: the tree looks at the address it is given).
TEST_F(JournalAreaTest, ConsolesWithoutASystemWriteNoFile) {
  area->FrameReceived(frame(7, 0x8A, 0x01, 0x04));
  area->FrameReceived(frame(0, 0x8A, 0x11, 0x04));
  EXPECT_EQ(host.icons, (std::vector<IconCall>{{7, QStringLiteral("И02-05"), true},
                                               {0, QStringLiteral("И12-05"), true}}));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
            (QStringList{QStringLiteral("local.tb1"), QStringLiteral("settings.ini")}));
  EXPECT_EQ(state("local.tb1", "И12-05"), QStringLiteral("ВКЛ"));
}

// A record too long to journal is neither journalled nor shown in a message box: reception goes
// on and the status line counts it.
TEST_F(JournalAreaTest, RecordsTooLongAreCountedNotJournalled) {
  area->FrameReceived(frame(33, 0x94, 0x19, 0x04));   // line nibble 9
  area->FrameReceived(frame(100, 0x94, 0x11, 0x04));  // source 100
  area->FrameReceived(frame(7, 0x25, 0x00, 0x70));    // number 113
  area->FrameReceived(frame(33, 0x94, 0x11, 0x04));
  EXPECT_EQ(area->JournalLines(),
            QStringList{line("33/И12-05/07", "A33: ПОЖАР ИЗВЕЩАТЕЛЯ И12-05")});
  EXPECT_EQ(area->MalformedFrames(), 3);
  EXPECT_EQ(host.notices.back(), QStringLiteral("НЕ РАЗОБРАНО КАДРОВ: 3"));
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

// A table that cannot be written costs no line and shows no message box: the line is journalled
// and the table named once in the status line.
TEST_F(JournalAreaTest, UnwritableTableIsNamedOnceInTheStatusLine) {
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("tower.tb0")));
  for (int i = 0; i < 3; ++i) area->FrameReceived(frame(5, 0x8A, 0x81, 0x04));
  EXPECT_EQ(area->JournalLines().size(), 3);
  EXPECT_EQ(area->JournalLines().back(), line("05/И02-05/05", "A05: ВЫКЛЮЧЕН ИЗВЕЩАТЕЛЬ И02-05"));
  EXPECT_EQ(host.notices, QStringList{QStringLiteral("НЕ ЗАПИСАНО СОСТОЯНИЕ: tower.tb0")});
  EXPECT_EQ(host.icons.size(), 3u);
  EXPECT_TRUE(fakeDialogs().messages.empty());

  area->FrameReceived(frame(33, 0x94, 0x19, 0x04));
  EXPECT_EQ(host.notices.back(),
            QStringLiteral("НЕ РАЗОБРАНО КАДРОВ: 1  НЕ ЗАПИСАНО СОСТОЯНИЕ: tower.tb0"));

  // Clearing the journal starts over.
  area->ClearBox()->trigger();
  EXPECT_EQ(host.notices.back(), QString());
  EXPECT_EQ(area->MalformedFrames(), 0);
}

// ClearBox (F8 and the clear buttons) empties the journal, its edit field and the printer lines.
TEST_F(JournalAreaTest, ClearBoxEmptiesJournalAndPrinterLines) {
  area->FrameReceived(frame(33, 0x94, 0x11, 0x04));
  area->AppendPrinterLine(QStringLiteral("ПОЖАР"));
  ASSERT_FALSE(combo()->currentText().isEmpty());
  EXPECT_TRUE(area->ClearBox()->isEnabled());
  EXPECT_EQ(area->ClearBox()->shortcut(), QKeySequence(Qt::Key_F8));
  area->ClearBox()->trigger();
  EXPECT_TRUE(area->JournalLines().isEmpty());
  EXPECT_TRUE(area->PrinterLines().isEmpty());
  EXPECT_EQ(combo()->currentText(), QString());
}

// SaveArhiv (F2) appends the journal, or the printer lines in the printer mode, to the file
// chosen: exactly its lines, a missing file made. Cancel writes nothing; a file that cannot be
// written is reported.
TEST_F(JournalAreaTest, SaveAppendsTheLinesToTheChosenFile) {
  for (std::uint8_t n = 1; n <= 3; ++n) area->FrameReceived(frame(33, 0x94, 0x11, n));
  area->AppendPrinterLine(QStringLiteral("ПЕЧАТЬ 1"));
  area->AppendPrinterLine(QStringLiteral("ПЕЧАТЬ 2"));
  const QString path = folder.file(QStringLiteral("journal.txt"));

  area->SaveArhiv()->trigger();  // cancelled
  EXPECT_FALSE(QFile::exists(path));
  ASSERT_EQ(fakeDialogs().fileDialogs.size(), 1u);
  EXPECT_EQ(fakeDialogs().fileDialogs[0].filter, QStringLiteral("All (*.txt *.TXT)"));
  EXPECT_TRUE(fakeDialogs().fileDialogs[0].defaultSuffix.isEmpty());

  fakeDialogs().saveAnswers = {path, path};
  area->SaveArhiv()->trigger();
  QByteArray expected;
  for (const QString& l : area->JournalLines()) expected += kalvo::cp1251::encodeLossy(l) + "\r\n";
  EXPECT_EQ(readBytes(path), expected);
  EXPECT_EQ(QString::fromLatin1(readBytes(path)).count(QStringLiteral("\r\n")), 3);

  host.printer = true;
  area->SaveArhiv()->trigger();
  EXPECT_EQ(readBytes(path), expected + cp1251Lines("ПЕЧАТЬ 1\nПЕЧАТЬ 2\n"));
  EXPECT_EQ(area->JournalLines().size(), 3);  // saving changes nothing in the window
  EXPECT_TRUE(fakeDialogs().messages.empty());

  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("taken.txt")));
  fakeDialogs().saveAnswers = {folder.file(QStringLiteral("taken.txt"))};
  area->SaveArhiv()->trigger();
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_TRUE(fakeDialogs().messages[0].text.contains(QStringLiteral("taken.txt")));
}

// OpenArhiv (F3) opens the chosen journal file with its default program.
TEST_F(JournalAreaTest, OpenShowsTheChosenFile) {
  area->OpenArhiv()->trigger();
  EXPECT_TRUE(fakeShell().opened.isEmpty());
  fakeDialogs().openAnswers = {folder.file(QStringLiteral("old.txt"))};
  fakeShell().result = false;  // a failure of the shell is not reported
  area->OpenArhiv()->trigger();
  EXPECT_EQ(fakeShell().opened, QStringList{folder.file(QStringLiteral("old.txt"))});
  ASSERT_EQ(fakeDialogs().fileDialogs.size(), 2u);
  EXPECT_TRUE(fakeDialogs().fileDialogs[1].mustExist);
  EXPECT_EQ(area->OpenArhiv()->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(area->SaveArhiv()->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_TRUE(fakeDialogs().messages.empty());
}

}  // namespace
}  // namespace kalvo::service::test
