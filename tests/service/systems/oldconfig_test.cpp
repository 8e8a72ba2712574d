/*
 * Tests the conversion of an older-format configuration. isOldFormatConfig tells an older file
 * from a converted one, and ConvertOldConfig appends [СИСТЕМА] and [ПРИБОРЫ] sections after the
 * existing text, with the address formatted by twoDigitText. A write that fails must leave both
 * the file on disk and the open IniFile unconverted. Each test writes Windows-1251 text into a
 * TempFolder file, opens it through IniFile, and checks either the bytes read back or a key read
 * through IniFile.
 */
#include "service/systems/oldconfig.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/errors.h"
#include "common/inifile.h"
#include "tests/support/testfiles.h"

namespace kalvo::service::test {
namespace {

using kalvo::test::cp1251Lines;
using kalvo::test::readBytes;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

TEST(OldConfigTest, ConversionWritesTheCurrentKeysInTheirOrderAndKeepsTheOlderSections) {
  TempFolder folder;
  const QString path = folder.file(QStringLiteral("tirma.cnf"));
  const QByteArray old = cp1251Lines(
      "[АДРЕС ПУ-П]\n"
      "АДРЕС=7\n"
      "[ПРИБОР №2]\n"
      "ТИП=ППКОП 4\n"
      "[ПРИБОР №3]\n"
      "ТИП=ППКОП 8\n"
      "[ПРИБОР №5]\n"
      "ТИП=ппкоп 4\n");
  writeBytes(path, old);
  IniFile config(path);
  EXPECT_TRUE(isOldFormatConfig(config));
  ConvertOldConfig(config);
  EXPECT_FALSE(isOldFormatConfig(config));
  // The older text is expected to stay byte for byte, with the new sections after it. Address 7
  // becomes "07", panel types "ППКОП 4" and "ППКОП 8" become " -4" and " -8", and panels with no
  // section become НЕТ. The lowercase "ппкоп 4" of №5 is expected to give " -8", the same as an
  // eight-line panel.
  EXPECT_EQ(readBytes(path), old + cp1251Lines("[СИСТЕМА]\n"
                                               "НАИМЕНОВАНИЕ=ТИРМА\n"
                                               "АДРЕС=07\n"
                                               "[ПРИБОРЫ]\n"
                                               "ПУ-П=24 зн.\n"
                                               "ДВП=НЕТ\n"
                                               "БРВУ1=НЕТ\n"
                                               "БРВУ2=НЕТ\n"
                                               "БРВУ3=НЕТ\n"
                                               "БРВУ4=НЕТ\n"
                                               "ППКП1=НЕТ\n"
                                               "ППКП2= -4\n"
                                               "ППКП3= -8\n"
                                               "ППКП4=НЕТ\n"
                                               "ППКП5= -8\n"
                                               "ППКП6=НЕТ\n"
                                               "ППКП7=НЕТ\n"
                                               "ППКП8=НЕТ\n"));
}

// Missing, non-numeric and empty addresses all give "-01". "$1F" is read as 31, so the hex prefix
// is accepted. A sign stays in front of the padding ("-5" gives "-05"), and longer numbers such as
// "123" are not cut.
TEST(OldConfigTest, TheAddressIsTheOlderOneAsTwoDigitsOrMinusOne) {
  const struct {
    const char* stored;  // nullptr: no key
    const char* expected;
  } cases[] = {
      {nullptr, "-01"}, {"abc", "-01"}, {"", "-01"},   {"5", "05"},
      {"63", "63"},     {"$1F", "31"},  {"-5", "-05"}, {"123", "123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored == nullptr ? "missing" : c.stored);
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("old.cnf"));
    // Each case holds a panel section, so every file starts in the older format whatever its
    // address.
    QByteArray text = cp1251Lines("[ПРИБОР №1]\nТИП=ППКОП 8\n");
    if (c.stored != nullptr) {
      text += cp1251Lines((std::string("[АДРЕС ПУ-П]\nАДРЕС=") + c.stored + "\n").c_str());
    }
    writeBytes(path, text);
    IniFile config(path);
    ConvertOldConfig(config);
    EXPECT_EQ(config.ReadString(QStringLiteral("СИСТЕМА"), QStringLiteral("АДРЕС"), {}),
              QString::fromUtf8(c.expected));
  }
  // twoDigitText pads only to two digits, so INT_MIN comes out whole, sign included.
  EXPECT_EQ(twoDigitText(0), QStringLiteral("00"));
  EXPECT_EQ(twoDigitText(INT_MIN), QStringLiteral("-2147483648"));
}

// The file must never look converted when the conversion failed: it is written whole or not.
TEST(OldConfigTest, AConversionThatCannotBeWrittenLeavesTheFileAsItWas) {
  TempFolder folder;
  const QString path = kalvo::test::folderWithRoomFor(folder.path(), QStringLiteral("/old.cnf")) +
                       QStringLiteral("/old.cnf");
  const QByteArray old = cp1251Lines("[АДРЕС ПУ-П]\nАДРЕС=3\n[ПРИБОР №1]\nТИП=ППКОП 4\n");
  writeBytes(path, old);
  IniFile config(path);
  EXPECT_THROW(ConvertOldConfig(config), FileWriteError);
  EXPECT_EQ(readBytes(path), old);
  // Both a fresh reading of the file and the IniFile already open still look unconverted, so the
  // failed conversion changed neither the disk nor memory.
  EXPECT_TRUE(isOldFormatConfig(IniFile(path)));
  EXPECT_TRUE(isOldFormatConfig(config));
}

}  // namespace
}  // namespace kalvo::service::test
