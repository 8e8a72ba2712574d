/*
 * Tests the systems tree file. systemsText writes a SystemsForest as one Windows-1251 line per
 * node, with one TAB per level of depth, each ended by CR LF. parseSystemsText reads such bytes
 * back into roots plus an optional level error. saveSystemsFile and readSystemsFile move the whole
 * file to and from disk, while levelErrorReport and keepUnreadableCopy deal with a file whose
 * reading stopped. The helpers here build trees and flatten results so that readings can be
 * compared as lists.
 */
#include "service/systems/systemsfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <initializer_list>

#include "common/errors.h"
#include "common/textcodec.h"
#include "tests/support/testfiles.h"
#include "tests/support/watchdog.h"

namespace kalvo::service::test {
namespace {

using kalvo::test::readBytes;
using kalvo::test::TempFolder;
using kalvo::test::writeBytes;

SystemsNode node(const char* text, SystemsForest children = {}) {
  return {QString::fromUtf8(text), std::move(children)};
}

// The tree as "level:text" lines, depth first: what a reading gave, at a glance.
QStringList outline(const SystemsForest& roots, int level = 0) {
  QStringList lines;
  for (const SystemsNode& n : roots) {
    lines << QStringLiteral("%1:%2").arg(level).arg(n.text);
    lines << outline(n.children, level + 1);
  }
  return lines;
}

// All the bytes of a literal that holds a NUL, without its terminating one.
template <std::size_t N>
QByteArray withNul(const char (&text)[N]) {
  // N - 1 keeps every byte up to the terminator, so a NUL inside the literal stays in the array.
  return QByteArray(text, N - 1);
}

// Turns a UTF-8 literal into the Windows-1251 bytes the file format uses.
QByteArray cp1251(const char* utf8) { return cp1251::encodeLossy(QString::fromUtf8(utf8)); }

// A tree with every level, Cyrillic names and one line expanded to its 60 detectors.
SystemsForest everyLevel() {
  SystemsForest expanded;
  for (int n = 1; n <= 60; ++n) {
    // Numbers are padded to two digits with zeros: 1 gives "И12-01", 60 gives "И12-60".
    expanded.push_back(node(QStringLiteral("И12-%1").arg(n, 2, 10, QLatin1Char('0')).toUtf8()));
  }
  // The empty node under "АДС 1" is written as a lone TAB before CR LF.
  return {
      node("АДС 1", {node("Корпус \"А\", этаж 2",
                          {node("А07:ШКОЛА №5", {node("ЛИНИЯ 01", {node("И01-01")}),
                                                 node("ЛИНИЯ 12", std::move(expanded))})}),
                     node("")}),
      node("АДС 2", {node("Склад ёлок", {node("А63:ЁЛКИ", {node("ЛИНИЯ 08", {node("И08-01")})})})}),
  };
}

TEST(SystemsFileTest, EveryNodeIsALineOfTabsTextAndCrLfAndReadsBackAsItWas) {
  const SystemsForest tree = everyLevel();
  const QByteArray bytes = systemsText(tree);
  EXPECT_TRUE(
      bytes.startsWith(cp1251("АДС 1\r\n"
                              "\tКорпус \"А\", этаж 2\r\n"
                              "\t\tА07:ШКОЛА №5\r\n"
                              "\t\t\tЛИНИЯ 01\r\n"
                              "\t\t\t\tИ01-01\r\n"
                              "\t\t\tЛИНИЯ 12\r\n"
                              "\t\t\t\tИ12-01\r\n")));
  EXPECT_TRUE(
      bytes.endsWith(cp1251("\t\t\t\tИ12-60\r\n"
                            "\t\r\n"
                            "АДС 2\r\n"
                            "\tСклад ёлок\r\n"
                            "\t\tА63:ЁЛКИ\r\n"
                            "\t\t\tЛИНИЯ 08\r\n"
                            "\t\t\t\tИ08-01\r\n")));
  // One LF per node, 72 in all: 6 nodes before the 60 detectors, the 60 detectors, the empty node,
  // and the 5 nodes of "АДС 2".
  EXPECT_EQ(bytes.count('\n'), 72);

  const SystemsText read = parseSystemsText(bytes);
  EXPECT_FALSE(read.error.has_value());
  EXPECT_EQ(read.roots, tree);

  TempFolder folder;
  const QString path = folder.file(QStringLiteral("KalvoServiceP.cnf"));
  // The saved file holds exactly the bytes of systemsText, and readSystemsFile returns them
  // unchanged.
  saveSystemsFile(path, tree);
  EXPECT_EQ(readBytes(path), bytes);
  EXPECT_EQ(readSystemsFile(path), bytes);
}

// CR, LF or CR LF each end a line, while LF followed by CR counts as two ends and yields an empty
// node. A leading blank counts as a level just like a TAB. The first line is a root whatever its
// indent, and a shallower line goes back to its ancestor's level. Everything from a NUL onward is
// ignored.
TEST(SystemsFileTest, LinesEndAtCrLfOrBothAndANulEndsTheText) {
  const struct {
    const char* name;
    QByteArray bytes;
    QStringList expected;
  } cases[] = {
      {"CR", QByteArray("A\rB\r\tC"), {"0:A", "0:B", "1:C"}},
      {"LF", QByteArray("A\nB\n\tC\n"), {"0:A", "0:B", "1:C"}},
      {"CR LF", QByteArray("A\r\n\tB\r\n\t\tC\r\n"), {"0:A", "1:B", "2:C"}},
      {"LF CR is two ends", QByteArray("A\n\r\tB"), {"0:A", "0:", "1:B"}},
      {"blanks count as TABs", QByteArray("A\n B\n \tC\n\t D"), {"0:A", "1:B", "2:C", "2:D"}},
      {"NUL ends the text", withNul("A\n\tB\0\tC\nD"), {"0:A", "1:B"}},
      {"first line a root whatever its level", QByteArray("\t\tA\n\tB\nC"), {"0:A", "1:B", "0:C"}},
      {"shallower goes back to the ancestor's level",
       QByteArray("A\n\tB\n\t\tC\n\t\t\tD\n\tE\nF"),
       {"0:A", "1:B", "2:C", "3:D", "1:E", "0:F"}},
      {"empty lines are nodes without text", QByteArray("A\r\n\r\n\tB\r\n"), {"0:A", "0:", "1:B"}},
      {"no line end after the last line", QByteArray("A\n\tB"), {"0:A", "1:B"}},
      {"nothing", QByteArray(), {}},
      {"only a NUL", withNul("\0A"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SystemsText read = parseSystemsText(c.bytes);
    EXPECT_FALSE(read.error.has_value());
    EXPECT_EQ(outline(read.roots), c.expected);
  }
  // Windows-1251 text.
  EXPECT_EQ(outline(parseSystemsText(cp1251("АДС 1\r\n\tЁлки")).roots),
            (QStringList{QStringLiteral("0:АДС 1"), QStringLiteral("1:Ёлки")}));
}

TEST(SystemsFileTest, ALineMoreThanOneLevelDeeperStopsTheReadingWithWhatCameBefore) {
  const SystemsText read =
      parseSystemsText(cp1251("АДС 1\r\n\tГруппа\r\n\t\t\tЛИНИЯ 01\r\nАДС 2\r\n"));
  EXPECT_EQ(outline(read.roots),
            (QStringList{QStringLiteral("0:АДС 1"), QStringLiteral("1:Группа")}));
  ASSERT_TRUE(read.error.has_value());
  EXPECT_EQ(read.error->line, 3);
  EXPECT_EQ(read.error->level, 3);
  EXPECT_EQ(read.error->message(), QStringLiteral("Invalid level (3) for item \"ЛИНИЯ 01\""));

  // The report says where the fault stands and where the whole file was kept, or why not.
  const QString kept = levelErrorReport(*read.error, QStringLiteral("/data/KalvoServiceP.cnf"),
                                        QStringLiteral("/data/KalvoServiceP.cnf.bad"), {});
  EXPECT_TRUE(kept.startsWith(read.error->message() + QLatin1Char('\n')));
  EXPECT_TRUE(kept.contains(QStringLiteral("Строка 3 файла /data/KalvoServiceP.cnf")));
  EXPECT_TRUE(kept.contains(QStringLiteral("/data/KalvoServiceP.cnf.bad")));
  const QString lost = levelErrorReport(*read.error, QStringLiteral("/data/KalvoServiceP.cnf"), {},
                                        QStringLiteral("Unable to write to x"));
  EXPECT_TRUE(lost.contains(QStringLiteral("Unable to write to x")));
  EXPECT_TRUE(lost.contains(QStringLiteral("не будет перезаписан")));
}

TEST(SystemsFileTest, TextsThatWouldSplitOrCannotBeWrittenAreRefused) {
  // What a reading gives is written back as it was, odd characters included.
  const SystemsForest odd{node("А07:ШКОЛА №5 (корп. 2)\t\x01\x7f ")};
  EXPECT_EQ(parseSystemsText(systemsText(odd)).roots, odd);
  // Line breaks or a NUL inside the text would split the line, and a leading TAB or blank would be
  // read as depth. Characters with no Windows-1251 form cannot be written. Each is refused at the
  // root and nested alike.
  for (const QString& bad :
       {QStringLiteral("А07:A\nB"), QStringLiteral("А07:A\rB"),
        QStringLiteral("А07:A") + QChar(0) + QStringLiteral("B"), QStringLiteral("\tА07:A"),
        QStringLiteral(" А07:A"), QStringLiteral("А07:日本")}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_FALSE(fitsSystemsText(bad));
    EXPECT_THROW(systemsText({SystemsNode{bad, {}}}), Error);
    EXPECT_THROW(systemsText({node("АДС 1", {SystemsNode{bad, {}}})}), Error);
  }
}

TEST(SystemsFileTest, AFailedSaveLeavesTheOldFileAndSaysSo) {
  TempFolder folder;
  const QString data =
      kalvo::test::folderWithRoomFor(folder.path(), QStringLiteral("/KalvoServiceP.cnf"));
  const QString path = data + QStringLiteral("/KalvoServiceP.cnf");
  writeBytes(path, cp1251("АДС 1\r\n"));
  try {
    saveSystemsFile(path, everyLevel());
    ADD_FAILURE() << "the save did not fail";
  } catch (const Error& e) {
    // The message starts with the path in quotes, followed by the reason.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"") + path +
                                       QStringLiteral("\". ")))
        << e.message().toStdString();
  }
  EXPECT_EQ(readBytes(path), cp1251("АДС 1\r\n"));
  // One file only is left in the folder, so the failed save leaves no extra file behind.
  EXPECT_TRUE(QDir(data).entryList(QDir::Files).size() == 1);
}

TEST(SystemsFileTest, ReadingTellsAMissingFileFromOneThatCannotBeRead) {
  TempFolder folder;
  // A missing file is no value and no exception, unlike a folder in its place, which throws.
  EXPECT_FALSE(readSystemsFile(folder.file(QStringLiteral("KalvoServiceP.cnf"))).has_value());
  const QString inPlace = folder.file(QStringLiteral("folder.cnf"));
  ASSERT_TRUE(QDir().mkpath(inPlace));
  EXPECT_THROW(readSystemsFile(inPlace), Error);
  EXPECT_THROW(requireReadableFile(inPlace), Error);
  EXPECT_THROW(requireReadableFile(folder.file(QStringLiteral("none.cnf"))), Error);

  // A named pipe in the file's place is refused at once, not waited on until someone writes it.
  const QString pipe = folder.file(QStringLiteral("pipe.cnf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // The watchdog catches a reading that blocks on the pipe and would otherwise hang the test.
  const kalvo::test::Watchdog watchdog("reading a named pipe as the systems file");
  for (const auto& read : std::initializer_list<std::function<void()>>{
           [&] { readSystemsFile(pipe); }, [&] { requireReadableFile(pipe); }}) {
    try {
      read();
      ADD_FAILURE() << "a named pipe was read";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Cannot open file \"") + pipe +
                                 QStringLiteral("\". file to open is not a regular file"));
    }
  }
}

TEST(SystemsFileTest, AnUnreadableFileIsKeptBesideItWithoutLosingAnEarlierCopy) {
  TempFolder folder;
  const QString path = folder.file(QStringLiteral("KalvoServiceP.cnf"));
  const QByteArray first("A\n\t\t\tB\n");
  const QByteArray second("C\n\t\t\tD\n");
  // Identical content reuses ".bad", while different content moves on to ".bad2" and leaves ".bad"
  // as it was.
  EXPECT_EQ(keepUnreadableCopy(path, first), path + QStringLiteral(".bad"));
  EXPECT_EQ(keepUnreadableCopy(path, first), path + QStringLiteral(".bad"));  // used again
  EXPECT_EQ(keepUnreadableCopy(path, second), path + QStringLiteral(".bad2"));
  EXPECT_EQ(readBytes(path + QStringLiteral(".bad")), first);
  EXPECT_EQ(readBytes(path + QStringLiteral(".bad2")), second);
  EXPECT_EQ(keepUnreadableCopy(path, second), path + QStringLiteral(".bad2"));

  // No free name left: nothing is overwritten, the failure is reported.
  for (int n = 3; n <= 99; ++n) ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".bad%1").arg(n)));
  EXPECT_THROW(keepUnreadableCopy(path, QByteArray("E")), Error);
  EXPECT_EQ(readBytes(path + QStringLiteral(".bad")), first);
}

}  // namespace
}  // namespace kalvo::service::test
