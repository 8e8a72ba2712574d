// What the journal writes: detector states into the detector tables of registered systems, and
// journal files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>
#include <string>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/inistore.h"
#include "service/journal/detectorstate.h"
#include "service/journal/journalfile.h"
#include "tests/support/testfiles.h"
#include "tests/support/watchdog.h"

namespace kalvo::service::test {
namespace {

using kalvo::test::cp1251Lines;
using kalvo::test::readBytes;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

class DetectorStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text =
        "[АДРЕС]\nА05=" + folder.file(QStringLiteral("tower.cnf")).toStdString() +
        "\nА00=" + folder.file(QStringLiteral("local.CNF")).toStdString() + "\n";
    writeBytes(folder.file(QStringLiteral("settings.ini")), cp1251Lines(text.c_str()));
    settings = std::make_unique<IniFile>(folder.file(QStringLiteral("settings.ini")));
  }

  DetectorSwitch change(int source, int device, int line, int number, bool on) const {
    return DetectorSwitch{source, *DetectorId::make(device, line, number), on};
  }

  TempFolder folder;
  std::unique_ptr<IniFile> settings;
};

// The state goes to the table of the detector's device beside the configuration registered under
// the console's address; other keys of the section stay, a missing section is made.
TEST_F(DetectorStateTest, StateGoesToTheTableOfTheRegisteredSystem) {
  const QString tb0 = folder.file(QStringLiteral("tower.tb0"));
  writeBytes(tb0, cp1251Lines("[И02-05]\nТЕКСТ=Холл\nСОСТОЯНИЕ=ВКЛ\nТИП=ДЫМОВОЙ\nЗОНА=1\n"));
  EXPECT_EQ(writeDetectorSwitch(*settings, change(5, 0, 2, 5, false)), tb0);
  EXPECT_EQ(readBytes(tb0),
            cp1251Lines("[И02-05]\nТЕКСТ=Холл\nСОСТОЯНИЕ=ВЫКЛ\nТИП=ДЫМОВОЙ\nЗОНА=1\n"));

  const QString tb3 = folder.file(QStringLiteral("tower.tb3"));
  EXPECT_EQ(writeDetectorSwitch(*settings, change(5, 3, 4, 60, true)), tb3);
  EXPECT_EQ(readBytes(tb3), cp1251Lines("[И34-60]\nСОСТОЯНИЕ=ВКЛ\n"));
  EXPECT_EQ(readBytes(tb0),
            cp1251Lines("[И02-05]\nТЕКСТ=Холл\nСОСТОЯНИЕ=ВЫКЛ\nТИП=ДЫМОВОЙ\nЗОНА=1\n"));

  // The table's extension takes the letter case of the configuration's.
  EXPECT_EQ(writeDetectorSwitch(*settings, change(0, 1, 1, 1, true)),
            folder.file(QStringLiteral("local.TB1")));
}

// Settings kept in memory keep the tables they name there too; the disk gets nothing.
TEST_F(DetectorStateTest, TheTableIsKeptWhereTheSettingsAre) {
  IniMemoryStore memory;
  IniFile kept(folder.file(QStringLiteral("kept.ini")), memory);
  kept.WriteString(QStringLiteral("АДРЕС"), QStringLiteral("А05"),
                   folder.file(QStringLiteral("tower.cnf")));
  const QString tb0 = folder.file(QStringLiteral("tower.tb0"));
  EXPECT_EQ(writeDetectorSwitch(kept, change(5, 0, 2, 5, true)), tb0);
  EXPECT_EQ(memory.files()[tb0], cp1251Lines("[И02-05]\nСОСТОЯНИЕ=ВКЛ\n"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
            QStringList{QStringLiteral("settings.ini")});
}

// A console address without a registered system writes no file at all.
TEST_F(DetectorStateTest, NoSystemNoFile) {
  EXPECT_FALSE(writeDetectorSwitch(*settings, change(7, 0, 2, 5, true)).has_value());
  EXPECT_FALSE(registeredDetectorTable(*settings, 7, 0).has_value());
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
            QStringList{QStringLiteral("settings.ini")});
}

TEST_F(DetectorStateTest, ATableThatCannotBeWrittenThrows) {
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("tower.tb0")));
  EXPECT_THROW(writeDetectorSwitch(*settings, change(5, 0, 2, 5, false)), FileWriteError);
}

// Saving appends the lines, each ended by CR LF, in Windows-1251; a missing file is made.
TEST(JournalFileTest, AppendsTheLinesAndCreatesAMissingFile) {
  TempFolder folder;
  const QString path = folder.file(QStringLiteral("journal.txt"));
  const QStringList lines{
      QStringLiteral("\u041033/И12-05/07    14.12.2026 10:15:02        A33: ПОЖАР"), QString(),
      QStringLiteral("третья")};
  appendJournalFile(path, lines);
  const QByteArray once =
      cp1251Lines("А33/И12-05/07    14.12.2026 10:15:02        A33: ПОЖАР\n\nтретья\n");
  EXPECT_EQ(readBytes(path), once);
  appendJournalFile(path, lines);
  EXPECT_EQ(readBytes(path), once + once);
  appendJournalFile(path, {});
  EXPECT_EQ(readBytes(path), once + once);

  // A file that was there keeps what it held.
  const QString old = folder.file(QStringLiteral("old.txt"));
  writeBytes(old, QByteArray("earlier\r\n"));
  appendJournalFile(old, {QStringLiteral("later")});
  EXPECT_EQ(readBytes(old), QByteArray("earlier\r\nlater\r\n"));
}

// A file that cannot be written is reported, and nothing of it changes.
TEST(JournalFileTest, RefusedSaveLeavesTheFileAlone) {
  TempFolder folder;
  const QString folderPath = folder.file(QStringLiteral("folder.txt"));
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("folder.txt")));
  EXPECT_THROW(appendJournalFile(folderPath, {QStringLiteral("x")}), FileWriteError);
  EXPECT_THROW(
      appendJournalFile(folder.file(QStringLiteral("no/such/folder.txt")), {QStringLiteral("x")}),
      FileWriteError);

  // Whatever else stands at the chosen name answers at once, and nothing on disk changes.
  const struct {
    const char* name;
    std::function<bool(const QString& file)> make;
  } stands[] = {
      {"a named pipe",
       [](const QString& f) { return ::mkfifo(QFile::encodeName(f).constData(), 0600) == 0; }},
      {"a link to a missing file",
       [](const QString& f) {
         return ::symlink("missing.txt", QFile::encodeName(f).constData()) == 0;
       }},
      {"a link into a missing folder",
       [](const QString& f) {
         return ::symlink("gone/journal.txt", QFile::encodeName(f).constData()) == 0;
       }},
      {"a loop of links",
       [](const QString& f) {
         return ::symlink("pipe.txt", QFile::encodeName(f).constData()) == 0;
       }},
  };
  for (const auto& stand : stands) {
    SCOPED_TRACE(stand.name);
    TempFolder place;
    const QString file = place.file(QStringLiteral("pipe.txt"));
    ASSERT_TRUE(stand.make(file));
    const auto before = kalvo::test::folderState(place.path());
    {
      const kalvo::test::Watchdog watchdog(stand.name);
      EXPECT_THROW(appendJournalFile(file, {QStringLiteral("x")}), FileWriteError);
    }
    EXPECT_EQ(kalvo::test::folderState(place.path()), before);
  }

  if (::geteuid() != 0) {
    const QString readOnly = folder.file(QStringLiteral("readonly.txt"));
    writeBytes(readOnly, QByteArray("kept\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    EXPECT_THROW(appendJournalFile(readOnly, {QStringLiteral("x")}), FileWriteError);
    EXPECT_EQ(readBytes(readOnly), QByteArray("kept\r\n"));
  }
}

}  // namespace
}  // namespace kalvo::service::test
