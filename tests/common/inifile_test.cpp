/*
 * Checks IniFile, which reads and writes files of bracketed sections and name=value lines. The
 * checks cover several areas: lookups ignore case and surrounding blanks, writes change only the
 * lines they touch, and refused or failed writes leave the file as it was. Each fixture test works
 * on one file in its own temporary folder. The file is seeded as raw bytes through given() or
 * writeBytes() and checked through bytes(), so expected contents are compared byte for byte.
 * Objects bound to one path share one document, and Batch, Snapshot and Replacement scopes hold
 * writes back or fix reads until they commit or end. The later tests put links, pipes, folders and
 * a racing writer at the file's name, and expect each write either to reach the right file or to
 * throw FileWriteError with the folder unchanged.
 */
#include "common/inifile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "common/errors.h"
#include "common/inistore.h"
#include "common/textcodec.h"
#include "tests/support/testfiles.h"
#include "tests/support/watchdog.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::folderState;
using test::readBytes;
using test::TempFolder;
using test::Watchdog;
using test::writeBytes;

// gtest makes a new fixture for every test, so each test gets its own TempFolder and never meets
// another test's file.
class IniFileTest : public ::testing::Test {
 protected:
  // The file under test. Most tests start with it missing, until given() or writeBytes() puts
  // bytes there.
  QString path() const { return dir.file(QStringLiteral("tower.cnf")); }
  // Seeds the file from UTF-8 source text through cp1251Lines, the same helper the expectations
  // use, so a test reads as text yet compares raw bytes.
  void given(const char* utf8) { writeBytes(path(), cp1251Lines(utf8)); }
  // The bytes on disk right now, read past IniFile and its shared document.
  QByteArray bytes() const { return readBytes(path()); }

  TempFolder dir;
};

// Names match without case and with blanks around them ignored, and values lose leading and
// trailing blanks and tabs. For example, "ПУ-П=\t-4" read as приборы/пу-п gives "-4".
TEST_F(IniFileTest, ReadsNamesWithoutCaseAndValuesTrimmed) {
  given(
      "[Приборы]\n"
      "ппкп1 = -8 \n"
      "ПУ-П=\t-4\n"
      "[ЗОНА]\n"
      "1=  ЛЕСТНИЦА 1  \n"
      "2=\n");
  IniFile ini(path());
  // Each row is one lookup. "<default>" comes back only when the section or key is absent, so key
  // 2, which is present but empty, must give "" and not the default.
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"ПРИБОРЫ", "ППКП1", "-8"},      {"приборы", "пу-п", "-4"},
      {"ЗОНА", "1", "ЛЕСТНИЦА 1"},     {"ЗОНА", "2", ""},
      {"ЗОНА", "3", "<default>"},      {"НЕТ ТАКОЙ", "1", "<default>"},
      {" ЗОНА ", " 1 ", "ЛЕСТНИЦА 1"},
  };
  // The section and key are streamed on failure so that a failing row names itself.
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                             QStringLiteral("<default>")),
              QString::fromUtf8(c.expected))
        << c.section << "/" << c.key;
  }
}

// Case folding covers the whole code page: names holding signs such as № and µ still match in
// another case. ReadSections gives the name as spelled in the file, not as it was asked for.
TEST_F(IniFileTest, NamesWithSignsOfTheCodePageAreFoundWithoutCase) {
  given("[№ 1 • Зал µ]\nКлюч№=1\n");
  IniFile ini(path());
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("№ 1 • ЗАЛ µ"), QStringLiteral("ключ№"), 0), 1);
  EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("№ 1 • Зал µ")});
}

// ReadInteger gives the default for text that is no number and for an empty value, and reads a
// leading $ as hexadecimal, so $10 gives 16. ReadBool is true for 7 and false for 0, and a missing
// key gives its default.
TEST_F(IniFileTest, ReadsIntegersAndBooleansWithDefaults) {
  given(
      "[Р]\n"
      "A=7\n"
      "B= -8\n"
      "C=НЕТ\n"
      "D=0\n"
      "E=$10\n"
      "F=\n");
  IniFile ini(path());
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Р"), QStringLiteral("A"), -1), 7);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Р"), QStringLiteral("B"), -1), -8);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Р"), QStringLiteral("C"), 255), 255);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Р"), QStringLiteral("E"), 0), 16);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Р"), QStringLiteral("F"), -1), -1);
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("Р"), QStringLiteral("missing"), -1), -1);
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("Р"), QStringLiteral("A"), false));
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("Р"), QStringLiteral("D"), true));
  EXPECT_TRUE(ini.ReadBool(QStringLiteral("Р"), QStringLiteral("missing"), true));
  EXPECT_FALSE(ini.ReadBool(QStringLiteral("Р"), QStringLiteral("C"), false));
}

// An over-long value is cut rather than refused: 3000 x's come back as 2047 characters.
TEST_F(IniFileTest, ValueIsCutAt2047Characters) {
  QByteArray file = "[S]\r\nK=";
  file += QByteArray(3000, 'x');
  file += "\r\n";
  writeBytes(path(), file);
  IniFile ini(path());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}).size(), 2047);
}

// A section whose only line under it is a comment neither exists nor is listed. Deleting the last
// key of a section makes it vanish the same way, though its header line stays in the file.
TEST_F(IniFileTest, SectionExistsOnlyWhileItHoldsAKey) {
  given(
      "[ПУСТАЯ]\n"
      "; комментарий\n"
      "[РЕЛЕ 01]\n"
      "РЕЖИМ=ПОЖАР\n");
  IniFile ini(path());
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("ПУСТАЯ")));
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("реле 01")));
  EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("РЕЛЕ 01")});
  ini.DeleteKey(QStringLiteral("РЕЛЕ 01"), QStringLiteral("РЕЖИМ"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("РЕЛЕ 01")));
  // The emptied section keeps its place: a key written later goes back under it.
  ini.WriteString(QStringLiteral("РЕЛЕ 01"), QStringLiteral("ЗОНА"), QStringLiteral("А"));
  // The comment under the empty section is kept, and ЗОНА=А goes under the old [РЕЛЕ 01] header
  // instead of under a new one at the end.
  EXPECT_EQ(bytes(), cp1251Lines("[ПУСТАЯ]\n; комментарий\n[РЕЛЕ 01]\nЗОНА=А\n"));
}

// Writes are edits in place. Untouched lines keep their odd spacing, LF-only ends, comments and
// blank lines. A key added to a section goes right after the section's last key, and a last line
// without a line end gets one before the new line is appended.
TEST_F(IniFileTest, WritesKeepUntouchedLinesByteForByte) {
  // Odd spacing, LF-only lines, a comment and a last line without a line end.
  const QByteArray original = cp1251Lines("[СИСТЕМА]\n  НАИМЕНОВАНИЕ =  КАЛВО\n") +
                              QByteArray("; note\n\n") + cp1251Lines("[ЗОНА]\n1=ЗОНА 1\n") +
                              cp1251::encodeLossy(QStringLiteral("2=ЗОНА 2"));
  writeBytes(path(), original);
  IniFile ini(path());

  // The section is asked for in another case than the file spells it; the match still finds
  // [ЗОНА], so no new section is made.
  ini.WriteString(QStringLiteral("зона"), QStringLiteral("3"), QStringLiteral("ЗОНА 3"));
  EXPECT_EQ(bytes(), original + cp1251Lines("\n3=ЗОНА 3\n"));

  // ВЕРСИЯ goes after НАИМЕНОВАНИЕ, which is the section's last key. It goes before the comment
  // and the blank line, which stay where they were.
  ini.WriteString(QStringLiteral("СИСТЕМА"), QStringLiteral("ВЕРСИЯ"), QStringLiteral("V2.06"));
  EXPECT_EQ(bytes(), cp1251Lines("[СИСТЕМА]\n  НАИМЕНОВАНИЕ =  КАЛВО\nВЕРСИЯ=V2.06\n") +
                         QByteArray("; note\n\n") +
                         cp1251Lines("[ЗОНА]\n1=ЗОНА 1\n2=ЗОНА 2\n3=ЗОНА 3\n"));

  // A write replaces the key's whole line.
  ini.WriteString(QStringLiteral("Система"), QStringLiteral("наименование"),
                  QStringLiteral("ТИРМА"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("СИСТЕМА"), QStringLiteral("НАИМЕНОВАНИЕ"), {}),
            QStringLiteral("ТИРМА"));
  // The rebuilt line takes the key as this call spelled it, in lower case, and drops the old
  // blanks around the =.
  EXPECT_TRUE(bytes().startsWith(cp1251Lines("[СИСТЕМА]\nнаименование=ТИРМА\nВЕРСИЯ")));
}

// Writing into a missing file creates it, and each new section is appended at the end with its
// name as given, trailing blank included. A value is stored as given, so " -8" keeps its blank on
// disk but reads back trimmed. WriteBool stores 1 and 0.
TEST_F(IniFileTest, NewSectionsGoToTheEndAndKeepTheirSpelling) {
  IniFile ini(path());
  ini.WriteString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП1"), QStringLiteral(" -8"));
  ini.WriteString(QStringLiteral("ПЛАН ЗОНЫ "), QStringLiteral("1"), QString());
  ini.WriteInteger(QStringLiteral("РЕЛЕ 11"), QStringLiteral("ЗАДЕРЖКА"), 30);
  ini.WriteBool(QStringLiteral("РЕЛЕ 11"), QStringLiteral("ТУШЕНИЕ"), true);
  ini.WriteBool(QStringLiteral("РЕЛЕ 11"), QStringLiteral("ИМПУЛЬС"), false);
  EXPECT_EQ(bytes(), cp1251Lines("[ПРИБОРЫ]\n"
                                 "ППКП1= -8\n"
                                 "[ПЛАН ЗОНЫ ]\n"
                                 "1=\n"
                                 "[РЕЛЕ 11]\n"
                                 "ЗАДЕРЖКА=30\n"
                                 "ТУШЕНИЕ=1\n"
                                 "ИМПУЛЬС=0\n"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("ПРИБОРЫ"), QStringLiteral("ППКП1"), {}),
            QStringLiteral("-8"));
  // Keys are listed in file order for a section named in another case.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("реле 11")),
            (QStringList{QStringLiteral("ЗАДЕРЖКА"), QStringLiteral("ТУШЕНИЕ"),
                         QStringLiteral("ИМПУЛЬС")}));
}

// EraseSection removes the header and every key line up to the next section, and leaves the
// sections around it byte for byte.
TEST_F(IniFileTest, EraseSectionRemovesItWithAllKeys) {
  given(
      "[НАПРАВЛЕНИЕ 1]\n"
      "ЗОНА=А\n"
      "[СЦЕНАРИЙ 01]\n"
      "РЕЖИМ=7\n"
      "ШАГ 01=ПУ-П /01/ВКЛ /000\n"
      "[НАПРАВЛЕНИЕ 2]\n"
      "ЗОНА=Б\n");
  IniFile ini(path());
  ini.EraseSection(QStringLiteral("сценарий 01"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("СЦЕНАРИЙ 01")));
  EXPECT_EQ(bytes(), cp1251Lines("[НАПРАВЛЕНИЕ 1]\nЗОНА=А\n[НАПРАВЛЕНИЕ 2]\nЗОНА=Б\n"));
  // Erasing a missing section and deleting a missing key must leave the bytes exactly as they
  // were.
  const QByteArray before = bytes();
  ini.EraseSection(QStringLiteral("НЕТ ТАКОЙ"));
  ini.DeleteKey(QStringLiteral("НАПРАВЛЕНИЕ 1"), QStringLiteral("НЕТ"));
  EXPECT_EQ(bytes(), before);
}

// Two objects on paths that differ by a /./ step are bound to one document. A write by one is read
// by the other at once, and an erase by one is seen by the other.
TEST_F(IniFileTest, AllObjectsOnOnePathShareOneDocument) {
  IniFile a(path());
  IniFile b(dir.path() + QStringLiteral("/./tower.cnf"));
  a.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
  EXPECT_EQ(b.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("1"));
  b.EraseSection(QStringLiteral("S"));
  EXPECT_FALSE(a.SectionExists(QStringLiteral("S")));
}

// An object keeps no stale copy. A read first finds the file missing, then, after an outside
// write, sees the new value, and a later write goes onto that outside content.
TEST_F(IniFileTest, SeesChangesMadeByAnotherProgram) {
  IniFile ini(path());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("-")),
            QStringLiteral("-"));
  given("[S]\nK=снаружи\n");
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}),
            QStringLiteral("снаружи"));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("2"));
  EXPECT_EQ(bytes(), cp1251Lines("[S]\nK=снаружи\nL=2\n"));
}

// Writes the file cannot hold throw Error before anything changes. These are a line break or a
// character the file's encoding lacks in a value, = in a key, ] in a section, an empty key, a
// blank section name and a NUL. After all seven, the bytes and the stored value are unchanged.
TEST_F(IniFileTest, RefusesTextTheFileCannotHold) {
  given("[S]\nK=1\n");
  IniFile ini(path());
  const QByteArray before = bytes();
  const struct {
    QString section, key, value;
  } cases[] = {
      {QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("две\r\nстроки")},
      {QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("знак Ω")},
      {QStringLiteral("S"), QStringLiteral("K=2"), QStringLiteral("x")},
      {QStringLiteral("S]"), QStringLiteral("K"), QStringLiteral("x")},
      {QStringLiteral("S"), QStringLiteral(""), QStringLiteral("x")},
      {QStringLiteral(" "), QStringLiteral("K"), QStringLiteral("x")},
      {QStringLiteral("S"), QStringLiteral("K"), QString(QChar(0))},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), Error) << c.key.toStdString();
  }
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("1"));
}

// A path under a plain file can never be created. The write throws FileWriteError, and the failed
// write must not stay in the document either.
TEST_F(IniFileTest, FailedWriteRaisesUnableToWriteAndChangesNothing) {
  writeBytes(dir.file(QStringLiteral("plain")), "x");
  const QString inside = dir.file(QStringLiteral("plain/tower.cnf"));
  IniFile ini(inside);
  try {
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    FAIL() << "no error raised";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + inside);
  }
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
}

// A folder at the file's name reads like a missing file, so reads give their defaults, but a write
// refuses it rather than putting a file there.
TEST_F(IniFileTest, ExistingFileThatCannotBeReadIsNeverReplaced) {
  QDir(dir.path()).mkdir(QStringLiteral("tower.cnf"));
  IniFile ini(path());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1")),
               FileWriteError);
  EXPECT_TRUE(QFileInfo(path()).isDir());
}

// With nothing to remove, erase and delete still report the unreadable file instead of passing
// quietly.
TEST_F(IniFileTest, EraseAndDeleteOnAFileThatCannotBeReadReportTheError) {
  QDir(dir.path()).mkdir(QStringLiteral("tower.cnf"));
  IniFile ini(path());
  EXPECT_THROW(ini.EraseSection(QStringLiteral("S")), FileWriteError);
  EXPECT_THROW(ini.DeleteKey(QStringLiteral("S"), QStringLiteral("K")), FileWriteError);
  EXPECT_TRUE(QFileInfo(path()).isDir());
}

// A file that nobody may write is refused as the read-only file it is, even where the user could
// replace it by a rename (or, as root, write it anyway).
TEST_F(IniFileTest, ReadOnlyFileIsRefusedAndKeptByteForByte) {
  given("[S]\nK=1\nL=2\n");
  const QByteArray native = QFile::encodeName(path());
  // Mode 0444: everyone may read, nobody may write.
  ASSERT_EQ(::chmod(native.constData(), 0444), 0);
  const QByteArray before = bytes();
  IniFile ini(path());
  // Four kinds of change that would each alter the file. Each must throw, and the bytes, the
  // stored value and the mode must stay as they were.
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"write",
       [&] { ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("9")); }},
      {"new key", [&] { ini.WriteInteger(QStringLiteral("T"), QStringLiteral("M"), 3); }},
      {"erase", [&] { ini.EraseSection(QStringLiteral("S")); }},
      {"delete", [&] { ini.DeleteKey(QStringLiteral("S"), QStringLiteral("L")); }},
  };
  for (const auto& c : cases) {
    try {
      c.change();
      ADD_FAILURE() << c.name << ": no error raised";
    } catch (const FileWriteError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + path()) << c.name;
    }
    EXPECT_EQ(bytes(), before) << c.name;
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("1"))
        << c.name;
  }
  // The mode is checked as well, because a rename over the file would leave a new file with
  // another mode even if the bytes matched.
  struct stat st {};
  ASSERT_EQ(::stat(native.constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  // Nothing to change is no write, and no error.
  ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
  ini.EraseSection(QStringLiteral("NONE"));
}

// A FIFO at the file's name must not make a read wait for a writer, and a write must refuse it
// rather than rename a regular file over it.
TEST_F(IniFileTest, NamedPipeIsNotWaitedOnAndNeverReplaced) {
  // A pipe given the name of a configuration has no writer: reading it must not block.
  const QByteArray native = QFile::encodeName(dir.file(QStringLiteral("pipe.cnf")));
  ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
  // The read runs on its own thread so that, if it blocks, the test can give up instead of
  // hanging.
  auto reading = std::async(std::launch::async, [&] {
    IniFile ini(dir.file(QStringLiteral("pipe.cnf")));
    return ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d"));
  });
  // Thirty seconds only bounds a failure; a passing read returns at once.
  if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // Release the blocked reader with an end of file, so that the failure does not hang.
    const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    FAIL() << "reading a named pipe blocked";
  }
  // The pipe reads as a missing file, so the default comes back.
  EXPECT_EQ(reading.get(), QStringLiteral("d"));
  IniFile ini(dir.file(QStringLiteral("pipe.cnf")));
  EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1")),
               FileWriteError);
  // S_ISFIFO shows the name still holds the pipe and was not replaced.
  struct stat st {};
  ASSERT_EQ(::stat(native.constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A rewrite keeps mode 0640 and leaves only tower.cnf in the folder, hidden files included, so no
// temporary file remains.
TEST_F(IniFileTest, RewriteKeepsPermissionsAndLeavesNoTemporaryFile) {
  given("[S]\nK=1\n");
  ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
  IniFile ini(path());
  ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("tower.cnf")});
}

// A leftover at the temporary name .tower.cnf.kalvo-tmp holds a cut-off write. It must neither
// block the next write nor leak into it, and it is gone afterwards.
TEST_F(IniFileTest, LeftoverTemporaryFileOfOursIsTakenOver) {
  given("[S]\nK=1\n");
  // What a writer killed before its rename leaves.
  writeBytes(dir.file(QStringLiteral(".tower.cnf.kalvo-tmp")), "[S]\r\nK=ha");
  IniFile ini(path());
  ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
  EXPECT_EQ(bytes(), cp1251Lines("[S]\nK=2\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("tower.cnf")});
}

// A folder at the temporary name is not a leftover to take over. The write still succeeds, and the
// folder and its file stay untouched; entryList counts files only, so the folder is not in the
// list.
TEST_F(IniFileTest, SomethingElseAtTheTemporaryNameIsLeftAlone) {
  given("[S]\nK=1\n");
  const QString other = dir.file(QStringLiteral(".tower.cnf.kalvo-tmp"));
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral(".tower.cnf.kalvo-tmp")));
  writeBytes(other + QStringLiteral("/keep"), "x");
  IniFile ini(path());
  ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
  EXPECT_EQ(bytes(), cp1251Lines("[S]\nK=2\n"));
  EXPECT_EQ(readBytes(other + QStringLiteral("/keep")), QByteArray("x"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("tower.cnf")});
}

// A batch holds writes back, and its commit applies them to the file as it is then, not as it was
// when the batch began. The other program's THEIRS and [T] survive, K deleted in the batch stays
// deleted, and MINE lands after THEIRS.
TEST_F(IniFileTest, WriteGoesOntoWhatAnotherProgramWroteMeanwhile) {
  given("[S]\nK=1\n");
  IniFile ini(path());
  {
    IniFile::Batch batch(ini);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("MINE"), QStringLiteral("м"));
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("K"));
    // Another program adds a key while the batch holds ours back.
    given("[S]\nK=1\nTHEIRS=т\n[T]\nX=5\n");
    batch.commit();
  }
  EXPECT_EQ(bytes(), cp1251Lines("[S]\nTHEIRS=т\nMINE=м\n[T]\nX=5\n"));
  // After the commit the object also reads the section the other program added.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("T"), QStringLiteral("X"), 0), 5);
}

// While a Snapshot lives, reads keep one state of the file and ignore outside changes, yet a write
// in it goes onto the file as it is now. Once the snapshot ends, reads see the outside value 22,
// and the file holds both it and L.
TEST_F(IniFileTest, SnapshotReadsOneStateOfTheFile) {
  given("[S]\nK=1\n");
  IniFile ini(path());
  {
    const IniFile::Snapshot snapshot(ini);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 0), 1);
    given("[S]\nK=22\n");
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 0), 1);
    // A write goes onto what the file holds now, and is seen at once.
    ini.WriteInteger(QStringLiteral("S"), QStringLiteral("L"), 3);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("L"), 0), 3);
  }
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 0), 22);
  EXPECT_EQ(bytes(), cp1251Lines("[S]\nK=22\nL=3\n"));
}

// Objects given an IniMemoryStore keep their files in it, keyed by path, and write nothing to
// disk. A second object on the same path and store reads what the first committed.
TEST_F(IniFileTest, MemoryStoreKeepsFilesOffTheDisk) {
  {
    IniMemoryStore memory;
    {
      IniFile ini(path(), memory);
      IniFile::Batch batch(ini);
      ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
      batch.commit();
    }
    EXPECT_FALSE(QFileInfo::exists(path()));
    const IniFile again(path(), memory);
    EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("1"));
    const auto files = memory.files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->second, cp1251Lines("[S]\nK=1\n"));
  }
  // After the store is gone, the path on disk still holds no such file.
  const IniFile onDisk(path());
  EXPECT_FALSE(onDisk.SectionExists(QStringLiteral("S")));
}

// One path in two stores is two files, also while both are bound: each store has its own
// documents, and a file derived through Store() stays in the store it came from.
TEST_F(IniFileTest, EachStoreHasItsOwnFiles) {
  given("[S]\nK=disk\n");
  IniMemoryStore first;
  IniMemoryStore second;
  IniFile onDisk(path());
  IniFile inFirst(path(), first);
  IniFile inSecond(dir.path() + QStringLiteral("/./tower.cnf"), second);
  // Store() gives the store an object is bound to; an object made without one uses
  // IniStore::disk().
  EXPECT_EQ(&onDisk.Store(), &IniStore::disk());
  EXPECT_EQ(&inFirst.Store(), &first);
  inFirst.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("first"));
  inSecond.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("second"));
  // A file made with another object's Store() lands in that store, so CreateEmpty on it makes an
  // empty entry there and nothing on disk.
  const IniFile derived(dir.file(QStringLiteral("tower.tb0")), inFirst.Store());
  IniFile::CreateEmpty(derived.FileName(), inFirst.Store());
  const struct {
    const char* name;
    const IniFile& file;
    const char* value;
  } cases[] = {
      {"disk", onDisk, "disk"}, {"first", inFirst, "first"}, {"second", inSecond, "second"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.file.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}),
              QString::fromLatin1(c.value))
        << c.name;
  }
  EXPECT_EQ(bytes(), cp1251Lines("[S]\nK=disk\n"));
  EXPECT_FALSE(QFileInfo::exists(derived.FileName()));
  // The first store holds exactly two files: the path written through it and the empty derived
  // file.
  EXPECT_EQ(first.files(), (std::map<QString, QByteArray>{
                               {path(), cp1251Lines("[S]\nK=first\n")},
                               {derived.FileName(), QByteArray()},
                           }));
  EXPECT_EQ(second.files().size(), 1u);
}

// Sections with many keys are looked up through an index: it must follow every change.
TEST_F(IniFileTest, LongSectionsFindTheirKeysAfterEveryChange) {
  // A long section holding keys 1 to 40, then a duplicate 5 and a trailing comment, with another
  // section after it.
  QByteArray file = cp1251Lines("[ЗОНА]\n; заголовок\n");
  for (int k = 1; k <= 40; ++k) file += cp1251Lines(QStringLiteral("%1=ЗОНА %1\n").arg(k).toUtf8());
  file += cp1251Lines("5=повтор\n; хвост\n[ДРУГАЯ]\nA=1\n");
  writeBytes(path(), file);
  IniFile ini(path());
  const QString zone = QStringLiteral("зона");
  EXPECT_EQ(ini.ReadString(zone, QStringLiteral("5"), {}), QStringLiteral("ЗОНА 5"));
  // Deleting, adding, rewriting and deleting again each shift lines; every later read must still
  // find the right one.
  ini.DeleteKey(zone, QStringLiteral("3"));
  ini.WriteString(zone, QStringLiteral("41"), QStringLiteral("НОВАЯ"));
  ini.WriteString(zone, QStringLiteral("7"), QStringLiteral("СЕДЬМАЯ"));
  ini.DeleteKey(zone, QStringLiteral("5"));  // the first of two: the second shows through
  for (int k = 1; k <= 41; ++k) {
    const QString expected = k == 3    ? QStringLiteral("-")
                             : k == 5  ? QStringLiteral("повтор")
                             : k == 7  ? QStringLiteral("СЕДЬМАЯ")
                             : k == 41 ? QStringLiteral("НОВАЯ")
                                       : QStringLiteral("ЗОНА %1").arg(k);
    EXPECT_EQ(ini.ReadString(zone, QString::number(k), QStringLiteral("-")), expected) << k;
  }
  // Key 41 goes after the last key line, which is the duplicate 5, and before the trailing
  // comment.
  EXPECT_TRUE(
      bytes().endsWith(cp1251Lines("40=ЗОНА 40\n5=повтор\n41=НОВАЯ\n; хвост\n"
                                   "[ДРУГАЯ]\nA=1\n")));
}

// A long run of new names, as a decoded image writes them: every one is found again, and writing
// one again (in another case) changes its line instead of adding one.
TEST_F(IniFileTest, LongRunsOfNewNamesAreEachFoundAgain) {
  // One batch adds 600 keys to one section and 300 new sections. It then writes every seventh key
  // and every fifth section again, in another case.
  constexpr int kSections = 300;
  constexpr int kKeys = 600;
  IniFile ini(path());
  {
    IniFile::Batch batch(ini);
    for (int k = 1; k <= kKeys; ++k) {
      ini.WriteString(QStringLiteral("ЗОНА"), QStringLiteral("Ключ%1").arg(k), QString::number(k));
    }
    for (int s = 1; s <= kSections; ++s) {
      ini.WriteInteger(QStringLiteral("Д%1").arg(s), QStringLiteral("ТИП"), s);
    }
    // k = 1, 8, 15 and so on each hit a key written above, so each must replace that line instead
    // of adding a second one.
    for (int k = 1; k <= kKeys; k += 7) {
      ini.WriteString(QStringLiteral("зона"), QStringLiteral("КЛЮЧ%1").arg(k), QStringLiteral("x"));
    }
    for (int s = 1; s <= kSections; s += 5) {
      ini.WriteInteger(QStringLiteral("д%1").arg(s), QStringLiteral("тип"), -s);
    }
    batch.commit();
  }
  // A fresh object reads the committed file. The counts, 600 keys and 300 sections plus ЗОНА, show
  // that no name was added twice.
  IniFile reread(path());
  EXPECT_EQ(reread.ReadSection(QStringLiteral("ЗОНА")).size(), kKeys);
  EXPECT_EQ(reread.ReadSections().size(), kSections + 1);
  for (int k = 1; k <= kKeys; ++k) {
    EXPECT_EQ(reread.ReadString(QStringLiteral("зона"), QStringLiteral("ключ%1").arg(k), {}),
              k % 7 == 1 ? QStringLiteral("x") : QString::number(k))
        << k;
  }
  for (int s = 1; s <= kSections; ++s) {
    EXPECT_EQ(reread.ReadInteger(QStringLiteral("Д%1").arg(s), QStringLiteral("ТИП"), 0),
              s % 5 == 1 ? -s : s)
        << s;
  }
}

// CR CR LF, a lone CR, LF CR and mixed ends all break lines for reading. A new line is appended
// with CRLF, after a CRLF is added if the last line had no end, and the old lines keep their own
// ends.
TEST_F(IniFileTest, OddLineEndsAreLineBreaks) {
  // Each file holds [S] K=v and L=7, and M=x is then written into it.
  const struct {
    const char* name;
    QByteArray file;
    QByteArray written;
  } cases[] = {
      {"CR CR LF", "[S]\r\r\nK=v\r\r\nL=7\r\r\n", "[S]\r\r\nK=v\r\r\nL=7\r\r\nM=x\r\n"},
      {"lone CR", "[S]\rK=v\rL=7", "[S]\rK=v\rL=7\r\nM=x\r\n"},
      {"LF CR", "[S]\n\rK=v \n\rL=7\n\r", "[S]\n\rK=v \n\rL=7\n\rM=x\r\n"},
      {"mixed, blank lines", "[S]\r\n\r\nK=v\n\nL=7\r", "[S]\r\n\r\nK=v\n\nL=7\rM=x\r\n"},
  };
  for (const auto& c : cases) {
    writeBytes(path(), c.file);
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("v"))
        << c.name;
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("L"), -1), 7) << c.name;
    EXPECT_EQ(ini.ReadSection(QStringLiteral("S")),
              (QStringList{QStringLiteral("K"), QStringLiteral("L")}))
        << c.name;
    ini.WriteString(QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("x"));
    EXPECT_EQ(bytes(), c.written) << c.name;
  }
}

// A $ or 0x prefix means hexadecimal that fills 32 bits, so $FFFFFFFF and 0xFFFFFFFF give -1 and
// $80000000 gives the lowest int. A minus may come before the $, and leading zeros don't count. A
// hex value wider than 32 bits, or a decimal past the int range, is no number and gives the
// default 99.
TEST_F(IniFileTest, IntegersReadAsTheClassLibraryReadsThem) {
  given(
      "[N]\n"
      "ALL=$FFFFFFFF\n"
      "LOW=$80000000\n"
      "HEX=0xFFFFFFFF\n"
      "NEG=-$1\n"
      "ZEROS=$000000010\n"
      "WIDE=$100000000\n"
      "BIG=2147483648\n"
      "MIN=-2147483648\n");
  IniFile ini(path());
  // The lowest int is spelled -2147483647 - 1 because 2147483648 does not fit an int, so negating
  // that literal would not give an int.
  const struct {
    const char* key;
    int expected;
  } cases[] = {
      {"ALL", -1}, {"LOW", -2147483647 - 1}, {"HEX", -1}, {"NEG", -1}, {"ZEROS", 16}, {"WIDE", 99},
      {"BIG", 99}, {"MIN", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QString::fromLatin1(c.key), 99), c.expected)
        << c.key;
  }
}

// Inside a batch, reads see the held writes at once while the bytes stay unchanged. The commit
// writes all 100 keys, which a new object then reads.
TEST_F(IniFileTest, BatchWritesOnceAtTheEnd) {
  given("[S]\nK=1\n");
  IniFile ini(path());
  const QByteArray before = bytes();
  {
    IniFile::Batch batch(ini);
    for (int i = 0; i < 100; ++i) {
      ini.WriteInteger(QStringLiteral("T"), QString::number(i), i);
    }
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("T"), QStringLiteral("99"), -1), 99);
    EXPECT_EQ(bytes(), before);
    batch.commit();
  }
  IniFile other(path());
  EXPECT_EQ(other.ReadInteger(QStringLiteral("T"), QStringLiteral("99"), -1), 99);
  EXPECT_EQ(other.ReadSection(QStringLiteral("T")).size(), 100);
}

// A batch left by an exception, without commit, still writes what it held when it is destroyed.
TEST_F(IniFileTest, BatchLeftByAnErrorStillWritesWhatItHeld) {
  IniFile ini(path());
  try {
    IniFile::Batch batch(ini);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
    throw Error(QStringLiteral("stop"));
  } catch (const Error&) {
  }
  EXPECT_EQ(bytes(), cp1251Lines("[S]\nK=1\n"));
}

// A replacement builds the new contents in memory; the file changes once, whole, at its commit.
TEST_F(IniFileTest, ReplacementReplacesTheWholeFileOnlyAtItsCommit) {
  const QByteArray old = cp1251Lines("[OLD]\nK=1\n");
  // Four runs cross commit and no commit with and without another writer meanwhile; after shows
  // the bytes each run must leave.
  struct Case {
    const char* name;
    bool otherWriter;  // another program rewrote the file meanwhile
    bool commit;
    QByteArray after;
  } cases[] = {
      {"committed", false, true, cp1251Lines("[S]\nK=2\nL=3\n")},
      {"committed over another writer", true, true, cp1251Lines("[S]\nK=2\nL=3\n")},
      {"left by an error", false, false, old},
      {"left by an error after another writer", true, false, cp1251Lines("[X]\nK=9\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path(), old);
    IniFile ini(path());
    const IniFile other(path());
    try {
      // Inside the replacement, every object bound to the path reads the new contents, with S
      // present and OLD gone, while the bytes on disk are still the old ones.
      IniFile::Replacement replacement(ini);
      ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"));
      {
        IniFile::Batch batch(ini);  // joins the replacement
        ini.WriteString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("3"));
        batch.commit();
      }
      EXPECT_EQ(bytes(), old);
      EXPECT_EQ(other.ReadSections(), QStringList{QStringLiteral("S")});
      // The commit writes over the outside rewrite; without a commit the outside rewrite is what
      // stays.
      if (c.otherWriter) writeBytes(path(), cp1251Lines("[X]\nK=9\n"));
      if (!c.commit) throw Error(QStringLiteral("stop"));
      replacement.commit();
    } catch (const Error&) {
    }
    EXPECT_EQ(bytes(), c.after);
    // Every bound object sees the file as it now is, and goes on writing to it.
    EXPECT_EQ(other.ReadSections().size(), 1);
    ini.WriteString(QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("4"));
    EXPECT_EQ(bytes(), c.after + cp1251Lines("[T]\nK=4\n"));
    // Neither a commit nor an abandoned replacement may leave the temporary file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral(".tower.cnf.kalvo-tmp"))));
  }
}

// CreateEmpty, called on a path, leaves a file of zero bytes there, and an object already bound to
// the path sees it empty at once.
TEST_F(IniFileTest, CreateEmptyEmptiesEveryBoundObject) {
  given("[S]\nK=1\n");
  IniFile ini(path());
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("S")));
  IniFile::CreateEmpty(path());
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
  EXPECT_TRUE(QFileInfo::exists(path()));
  EXPECT_EQ(bytes(), QByteArray());
}

// Reads and existence checks on a missing path return defaults and create no file.
TEST_F(IniFileTest, ReadingAMissingFileCreatesNothing) {
  IniFile ini(path());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("НЕТ")),
            QStringLiteral("НЕТ"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
  EXPECT_FALSE(QFileInfo::exists(path()));
}

// Of two keys with one name the first is read. Of two sections equal without case, the first is
// used and the second is hidden, so L cannot be read. Erasing S removes both sections and leaves
// an empty file.
TEST_F(IniFileTest, FirstOfDuplicateSectionsAndKeysWins) {
  given(
      "[S]\n"
      "K=first\n"
      "K=second\n"
      "[s]\n"
      "K=third\n"
      "L=hidden\n");
  IniFile ini(path());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("first"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("-")),
            QStringLiteral("-"));
  ini.EraseSection(QStringLiteral("S"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
  EXPECT_EQ(bytes(), QByteArray());
}

// Makes a symbolic link at link that holds target as given, relative or absolute; a failed call
// reports the link's path.
void makeLink(const QString& target, const QString& link) {
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
            0)
      << link.toStdString();
}

// One write within a batch or a replacement, written at its commit.
template <class Scope>
void writeWithin(IniFile& ini) {
  // Scope is Batch or Replacement; both hold the write until commit, and the caller checks where
  // it landed.
  Scope scope(ini);
  ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
  scope.commit();
}

// What stands at a file's name decides where a write goes: through links to the final file (made
// when missing, in a folder that exists), or nowhere, refused at once with nothing on disk
// changed. Every way of writing the file goes the same way, also when the file was a plain one as
// its document was read and the link or the pipe was put in its place afterwards.
TEST(IniFileInPlace, WritesThroughLinksAndRefusesWhatCannotBeWritten) {
  // Each stand builds what sits at tower.cnf. Written names the file, relative to the folder, that
  // must end up with the contents.
  const QByteArray old = cp1251Lines("[S]\nK=0\n");
  const struct Stand {
    const char* name;
    std::function<void(const QString& dir)> make;
    const char* written;  // the file that gets the contents; null: the write is refused
  } stands[] = {
      {"a link to a file",
       [&](const QString& d) {
         writeBytes(d + QStringLiteral("/real.cnf"), old);
         makeLink(QStringLiteral("real.cnf"), d + QStringLiteral("/tower.cnf"));
       },
       "real.cnf"},
      {"a link to a missing file",
       [](const QString& d) {
         makeLink(QStringLiteral("real.cnf"), d + QStringLiteral("/tower.cnf"));
       },
       "real.cnf"},
      {"a chain of links to a missing file in another folder",
       [](const QString& d) {
         // tower.cnf leads to hop, which leads by absolute path into sub. The write must follow
         // both links and create the file at the end.
         ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("sub")));
         makeLink(QStringLiteral("hop"), d + QStringLiteral("/tower.cnf"));
         makeLink(d + QStringLiteral("/sub/real.cnf"), d + QStringLiteral("/hop"));
       },
       "sub/real.cnf"},
      {"a link into a missing folder",
       [](const QString& d) {
         // The target's folder is missing, and the write must not create it.
         makeLink(QStringLiteral("gone/real.cnf"), d + QStringLiteral("/tower.cnf"));
       },
       nullptr},
      {"a loop of two links",
       [](const QString& d) {
         // tower.cnf and other.cnf lead to each other, so following them never ends; the write
         // must give up instead.
         makeLink(QStringLiteral("other.cnf"), d + QStringLiteral("/tower.cnf"));
         makeLink(QStringLiteral("tower.cnf"), d + QStringLiteral("/other.cnf"));
       },
       nullptr},
      {"a named pipe",
       [](const QString& d) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(d + QStringLiteral("/tower.cnf")).constData(), 0600),
                   0);
       },
       nullptr},
      {"a folder",
       [](const QString& d) {
         ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("tower.cnf")));
         writeBytes(d + QStringLiteral("/tower.cnf/inside"), "x");
       },
       nullptr},
      {"a link to a device",
       [](const QString& d) {
         // /dev/null is not a regular file, so it is refused like the pipe.
         makeLink(QStringLiteral("/dev/null"), d + QStringLiteral("/tower.cnf"));
       },
       nullptr},
  };
  const struct Way {
    const char* name;
    std::function<void(IniFile& ini)> write;  // null: a way that binds no document
    QByteArray result;                        // what the written file holds after it
  } ways[] = {
      {"write",
       [](IniFile& ini) {
         ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
       },
       cp1251Lines("[S]\nK=1\n")},
      {"batch", writeWithin<IniFile::Batch>, cp1251Lines("[S]\nK=1\n")},
      {"replacement", writeWithin<IniFile::Replacement>, cp1251Lines("[S]\nK=1\n")},
      {"create empty", nullptr, QByteArray()},
  };
  // umask can be read only by setting it, so it is set to 0 and put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A created file gets mode 0666 less the umask. With umask 022 that is 644, so the written
  // file's entry is expected to be "file 644: " followed by its bytes.
  const QByteArray newFile = "file " + QByteArray::number(0666 & ~mask, 8) + ": ";
  // afterRead binds a document and reads a plain file, then removes the file before the stand goes
  // in. The write must then judge what stands there now, not the file it read.
  for (const bool afterRead : {false, true}) {
    for (const Stand& stand : stands) {
      for (const Way& way : ways) {
        // CreateEmpty binds no document, so there is nothing to read first.
        if (afterRead && !way.write) continue;
        const std::string name = std::string(way.name) + " on " + stand.name +
                                 (afterRead ? " put there after a read" : "");
        SCOPED_TRACE(name);
        TempFolder dir;
        const QString path = dir.file(QStringLiteral("tower.cnf"));
        std::optional<IniFile> bound;
        if (afterRead) {
          writeBytes(path, old);
          bound.emplace(path);
          EXPECT_EQ(bound->ReadString(QStringLiteral("S"), QStringLiteral("K"), {}),
                    QStringLiteral("0"));
          ASSERT_TRUE(QFile::remove(path));
        }
        stand.make(dir.path());
        // Taken after the stand is built: a refused write must leave every entry as it is here.
        auto expected = folderState(dir.path());
        QString error;
        {
          // A Watchdog named after the case guards the block where a loop of links or a pipe could
          // hold the write up.
          const Watchdog watchdog(name);
          try {
            if (!way.write) {
              IniFile::CreateEmpty(path);
            } else if (bound) {
              way.write(*bound);
            } else {
              IniFile ini(path);
              way.write(ini);
            }
          } catch (const FileWriteError& e) {
            error = e.message();
          }
        }
        // A write that lands changes only its target's entry, made with the new-file mode; a
        // refused one changes nothing and names the path it was given.
        if (stand.written != nullptr) {
          EXPECT_EQ(error, QString());
          expected[QString::fromLatin1(stand.written)] = newFile + way.result;
        } else {
          EXPECT_EQ(error, QStringLiteral("Unable to write to ") + path);
        }
        EXPECT_EQ(folderState(dir.path()), expected);
      }
    }
  }
}

// A link and the file it leads to are one file: one document, whichever path it was bound by,
// also while the file is still missing.
TEST(IniFileInPlace, ALinkAndItsTargetShareOneDocument) {
  // The case with the target missing checks that the first write through the link creates real.tb1
  // instead of replacing the link.
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "target exists" : "target missing");
    TempFolder dir;
    const QString target = dir.file(QStringLiteral("real.tb1"));
    const QString link = dir.file(QStringLiteral("tower.tb1"));
    if (targetExists) writeBytes(target, QByteArray());
    makeLink(QStringLiteral("real.tb1"), link);
    const Watchdog watchdog(targetExists ? "target exists" : "target missing");
    IniFile viaLink(link);
    IniFile direct(target);
    {
      // The batch holds the write back, yet the object bound by the target's path already reads
      // it, so the two share one document.
      IniFile::Batch batch(viaLink);
      viaLink.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
      EXPECT_EQ(direct.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}),
                QStringLiteral("1"));
      batch.commit();
    }
    direct.WriteString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("2"));
    EXPECT_EQ(viaLink.ReadString(QStringLiteral("S"), QStringLiteral("L"), {}),
              QStringLiteral("2"));
    EXPECT_EQ(readBytes(target), cp1251Lines("[S]\nK=1\nL=2\n"));
    // The link stays a link to real.tb1 and is not replaced by a regular file.
    EXPECT_EQ(QFileInfo(link).symLinkTarget().toStdString(), target.toStdString());
  }
}

// A file put in place of a link while a document is bound to its path (moved away and linked
// back) is still written through: the link stays, the file it leads to gets the contents.
TEST(IniFileInPlace, LinkPutInTheFilesPlaceStaysALink) {
  for (const bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "batch" : "write");
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("tower.cnf"));
    const QString moved = dir.file(QStringLiteral("moved.cnf"));
    writeBytes(path, cp1251Lines("[S]\nK=0\n"));
    const Watchdog watchdog(batched ? "batch" : "write");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), -1), 0);
    // After the read, the file is moved away and a link to it takes its name, and then another
    // program writes the moved file.
    ASSERT_TRUE(QFile::rename(path, moved));
    makeLink(QStringLiteral("moved.cnf"), path);
    writeBytes(moved, cp1251Lines("[S]\nK=5\n"));  // another program's write meanwhile
    if (batched) {
      IniFile::Batch batch(ini);
      ini.WriteString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("1"));
      batch.commit();
    } else {
      ini.WriteString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("1"));
    }
    // The write follows the new link: the name is still a link, and the moved file gets K=5 from
    // the other program plus L from this write.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(QFileInfo(path).symLinkTarget().toStdString(), moved.toStdString());
    EXPECT_EQ(readBytes(moved), cp1251Lines("[S]\nK=5\nL=1\n"));
  }
}

// A writer that keeps replacing the file, each new one locked before it takes the name, makes
// every attempt to lock the file find it replaced: the write gives up with the usual error. (Its
// files are empty: a rename over a file is quick when the new one holds no data to flush.)
TEST(IniFileInPlace, FileReplacedAtEveryAttemptFailsTheWrite) {
  TempFolder dir;
  const QString path = dir.file(QStringLiteral("tower.cnf"));
  writeBytes(path, QByteArray());
  const QByteArray native = QFile::encodeName(path);
  const QByteArray next = QFile::encodeName(dir.file(QStringLiteral("next")));
  // The test holds an exclusive flock on the current file, so a write that tries to lock it waits
  // until the replacer moves on.
  int held = ::open(native.constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::atomic<bool> stop{false};
  // Each round makes and locks a new file and renames it over the name, and only then releases the
  // old lock. Whenever a lock is freed, the name already holds another locked file.
  std::thread replacer([&] {
    while (!stop) {
      const int fd = ::open(next.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0 ||
          ::rename(next.constData(), native.constData()) != 0) {
        ADD_FAILURE() << "the replacing writer failed";
        return;
      }
      ::close(held);
      held = fd;
    }
  });
  QString error;
  {
    const Watchdog watchdog("a write of a file replaced at every attempt");
    IniFile ini(path);
    try {
      ini.WriteString(QStringLiteral("S"), QStringLiteral("MINE"), QStringLiteral("1"));
    } catch (const FileWriteError& e) {
      error = e.message();
    }
    // The replacer stops only after the write has returned, so every attempt the write made met a
    // replaced file.
    stop = true;
    replacer.join();
    // The failed write must not remain in the document either.
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QStringLiteral("MINE")));
  }
  ::close(held);
  EXPECT_EQ(error, QStringLiteral("Unable to write to ") + path);
  // Only tower.cnf is left, the last empty file renamed in, with no temporary file; its entry is
  // the prefix with no bytes after it.
  const auto left = folderState(dir.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.begin()->first, QStringLiteral("tower.cnf"));
  EXPECT_TRUE(left.begin()->second.endsWith(": ")) << left.begin()->second.toStdString();
}

}  // namespace
}  // namespace kalvo
