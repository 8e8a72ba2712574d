#include "common/inifile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <future>

#include "common/errors.h"
#include "common/textcodec.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

class IniFileTest : public ::testing::Test {
 protected:
  QString path() const { return dir.file(QStringLiteral("tower.cnf")); }
  void given(const char* utf8) { writeBytes(path(), cp1251Lines(utf8)); }
  QByteArray bytes() const { return readBytes(path()); }

  TempFolder dir;
};

TEST_F(IniFileTest, ReadsNamesWithoutCaseAndValuesTrimmed) {
  given(
      "[Приборы]\n"
      "ппкп1 = -8 \n"
      "ПУ-П=\t-4\n"
      "[ЗОНА]\n"
      "1=  ЛЕСТНИЦА 1  \n"
      "2=\n");
  IniFile ini(path());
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
  for (const Case& c : cases) {
    EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                             QStringLiteral("<default>")),
              QString::fromUtf8(c.expected))
        << c.section << "/" << c.key;
  }
}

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

TEST_F(IniFileTest, ValueIsCutAt2047Characters) {
  QByteArray file = "[S]\r\nK=";
  file += QByteArray(3000, 'x');
  file += "\r\n";
  writeBytes(path(), file);
  IniFile ini(path());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}).size(), 2047);
}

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
  EXPECT_EQ(bytes(), cp1251Lines("[ПУСТАЯ]\n; комментарий\n[РЕЛЕ 01]\nЗОНА=А\n"));
}

TEST_F(IniFileTest, WritesKeepUntouchedLinesByteForByte) {
  // Odd spacing, LF-only lines, a comment and a last line without a line end.
  const QByteArray original = cp1251Lines("[СИСТЕМА]\n  НАИМЕНОВАНИЕ =  КАЛВО\n") +
                              QByteArray("; note\n\n") + cp1251Lines("[ЗОНА]\n1=ЗОНА 1\n") +
                              cp1251::encodeLossy(QStringLiteral("2=ЗОНА 2"));
  writeBytes(path(), original);
  IniFile ini(path());

  ini.WriteString(QStringLiteral("зона"), QStringLiteral("3"), QStringLiteral("ЗОНА 3"));
  EXPECT_EQ(bytes(), original + cp1251Lines("\n3=ЗОНА 3\n"));

  ini.WriteString(QStringLiteral("СИСТЕМА"), QStringLiteral("ВЕРСИЯ"), QStringLiteral("V2.06"));
  EXPECT_EQ(bytes(), cp1251Lines("[СИСТЕМА]\n  НАИМЕНОВАНИЕ =  КАЛВО\nВЕРСИЯ=V2.06\n") +
                         QByteArray("; note\n\n") +
                         cp1251Lines("[ЗОНА]\n1=ЗОНА 1\n2=ЗОНА 2\n3=ЗОНА 3\n"));

  // A write replaces the key's whole line.
  ini.WriteString(QStringLiteral("Система"), QStringLiteral("наименование"),
                  QStringLiteral("ТИРМА"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("СИСТЕМА"), QStringLiteral("НАИМЕНОВАНИЕ"), {}),
            QStringLiteral("ТИРМА"));
  EXPECT_TRUE(bytes().startsWith(cp1251Lines("[СИСТЕМА]\nнаименование=ТИРМА\nВЕРСИЯ")));
}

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
  EXPECT_EQ(ini.ReadSection(QStringLiteral("реле 11")),
            (QStringList{QStringLiteral("ЗАДЕРЖКА"), QStringLiteral("ТУШЕНИЕ"),
                         QStringLiteral("ИМПУЛЬС")}));
}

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
  const QByteArray before = bytes();
  ini.EraseSection(QStringLiteral("НЕТ ТАКОЙ"));
  ini.DeleteKey(QStringLiteral("НАПРАВЛЕНИЕ 1"), QStringLiteral("НЕТ"));
  EXPECT_EQ(bytes(), before);
}

TEST_F(IniFileTest, AllObjectsOnOnePathShareOneDocument) {
  IniFile a(path());
  IniFile b(dir.path() + QStringLiteral("/./tower.cnf"));
  a.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"));
  EXPECT_EQ(b.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("1"));
  b.EraseSection(QStringLiteral("S"));
  EXPECT_FALSE(a.SectionExists(QStringLiteral("S")));
}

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

TEST_F(IniFileTest, ExistingFileThatCannotBeReadIsNeverReplaced) {
  QDir(dir.path()).mkdir(QStringLiteral("tower.cnf"));
  IniFile ini(path());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1")),
               FileWriteError);
  EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(IniFileTest, NamedPipeIsNotWaitedOnAndNeverReplaced) {
  // A pipe given the name of a configuration has no writer: reading it must not block.
  const QByteArray native = QFile::encodeName(dir.file(QStringLiteral("pipe.cnf")));
  ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
  auto reading = std::async(std::launch::async, [&] {
    IniFile ini(dir.file(QStringLiteral("pipe.cnf")));
    return ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d"));
  });
  if (reading.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    // Release the blocked reader with an end of file, so that the failure does not hang.
    const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    FAIL() << "reading a named pipe blocked";
  }
  EXPECT_EQ(reading.get(), QStringLiteral("d"));
  IniFile ini(dir.file(QStringLiteral("pipe.cnf")));
  EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1")),
               FileWriteError);
  struct stat st {};
  ASSERT_EQ(::stat(native.constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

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

TEST_F(IniFileTest, CreateEmptyEmptiesEveryBoundObject) {
  given("[S]\nK=1\n");
  IniFile ini(path());
  EXPECT_TRUE(ini.SectionExists(QStringLiteral("S")));
  IniFile::CreateEmpty(path());
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
  EXPECT_TRUE(QFileInfo::exists(path()));
  EXPECT_EQ(bytes(), QByteArray());
}

TEST_F(IniFileTest, ReadingAMissingFileCreatesNothing) {
  IniFile ini(path());
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("НЕТ")),
            QStringLiteral("НЕТ"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("S")));
  EXPECT_FALSE(QFileInfo::exists(path()));
}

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

}  // namespace
}  // namespace kalvo
