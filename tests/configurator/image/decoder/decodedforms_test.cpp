// The check that the fuzzer and the robustness tests rest on: it must keep finding what does not
// read back as its form.
#include "tests/configurator/image/decoder/decodedforms.h"

#include <gtest/gtest.h>

#include <map>

#include "complex/valueforms.h"
#include "tests/configurator/image/decoder/decodertest.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

// The table has the configuration's base name with ".tb0", so the check finds it beside kConfig
// through the same reader.
const QString kConfig = QStringLiteral("/decoded/obj.cnf");
const QString kTable = QStringLiteral("/decoded/obj.tb0");

// A configuration file and its console's table, as the decoders write them.
QByteArray soundConfig() {
  // The zone 1 value keeps its trailing blanks, and "256=" is the highest zone key accepted: the
  // "past 256" case below shows 257 is refused.
  return test::crlfLines({QStringLiteral("[СИСТЕМА]"), QStringLiteral("НАИМЕНОВАНИЕ=КАЛВО"),
                          QStringLiteral("[ЗОНА]"), QStringLiteral("1=ЗОНА 1        "),
                          QStringLiteral("256=")});
}

QByteArray soundTable() {
  // The keys stand in the order ТИП, ЗОНА, СОСТОЯНИЕ, ТЕКСТ. The two key cases below report the
  // found order whenever the keys differ from this one.
  return test::crlfLines({QLatin1Char('[') + DetectorId::make(0, 1, 1)->text() + QLatin1Char(']'),
                          QStringLiteral("ТИП=ДЫМОВОЙ"), QStringLiteral("ЗОНА=ЗОНА 1"),
                          QStringLiteral("СОСТОЯНИЕ=ВКЛ"), QStringLiteral("ТЕКСТ=ДАТЧИК 1")});
}

// Both lambdas capture the map by reference, so the reader is only valid during this call. read
// returns a copy of the stored bytes, or none for a path not in the map.
QStringList checkInMemory(const std::map<QString, QByteArray>& files) {
  const test::DecodedFiles reader{
      [&files](const QString& path) { return files.contains(path); },
      [&files](const QString& path) -> std::optional<QByteArray> {
        const auto it = files.find(path);
        return it == files.end() ? std::nullopt : std::optional<QByteArray>(it->second);
      }};
  return test::checkDecodedForms(kConfig, reader);
}

struct FaultCase {
  const char* name;
  QByteArray config;
  QByteArray table;
  QString problem;  // what the one problem line ends with; empty: none
};

TEST(DecodedFormsTest, FindsWhatDoesNotReadBackAsItsForm) {
  const QByteArray config = soundConfig();
  const QByteArray table = soundTable();
  // Moves the ЗОНА line to the end of the section, giving the key order ТИП,СОСТОЯНИЕ,ТЕКСТ,ЗОНА.
  // The search text goes through ansi because the table's bytes are Windows-1251, and a UTF-8
  // literal would never match them.
  const QByteArray reordered =
      QByteArray(table).replace(test::ansi(QStringLiteral("ЗОНА=ЗОНА 1\r\n")), "") +
      test::ansi(QStringLiteral("ЗОНА=ЗОНА 1\r\n"));
  // Each case expects exactly one problem line, even where a file holds several faults. In "LF CR"
  // every line end is swapped, but only the first one, at the first CR's old offset, is reported.
  // In the tab case the tab and the 0x01 byte both appear, and only the tab is reported. That
  // replacement keeps the length at 4 bytes, so the offset is still config.indexOf(" 1  ").
  const FaultCase cases[] = {
      {"sound", config, table, {}},
      {"lone LF", QByteArray(config).insert(5, '\n'), table,
       QStringLiteral("control byte 10 at 5")},
      {"CR without LF at the end", config + '\r', table,
       QStringLiteral("control byte 13 at %1").arg(config.size())},
      {"LF CR", QByteArray(config).replace("\r\n", "\n\r"), table,
       QStringLiteral("control byte 10 at %1").arg(config.indexOf('\r'))},
      {"tab in a value, the first of two", QByteArray(config).replace(" 1  ", "\t1 \x01"), table,
       QStringLiteral("control byte 9 at %1").arg(config.indexOf(" 1  "))},
      {"zone key with a leading zero", QByteArray(config).replace("\n1=", "\n01="), table,
       QStringLiteral("[ЗОНА] 01: unexpected key")},
      {"zone key with a sign", QByteArray(config).replace("\n1=", "\n+1="), table,
       QStringLiteral("[ЗОНА] +1: unexpected key")},
      {"zone key past 256", QByteArray(config).replace("256=", "257="), table,
       QStringLiteral("[ЗОНА] 257: unexpected key")},
      {"detector keys out of order", config, reordered,
       QStringLiteral("keys ТИП,СОСТОЯНИЕ,ТЕКСТ,ЗОНА")},
      {"detector key missing", config,
       QByteArray(table).replace(test::ansi(QStringLiteral("ТЕКСТ=ДАТЧИК 1\r\n")), ""),
       QStringLiteral("keys ТИП,ЗОНА,СОСТОЯНИЕ")},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList problems = checkInMemory({{kConfig, c.config}, {kTable, c.table}});
    if (c.problem.isEmpty()) {
      EXPECT_EQ(problems, QStringList());
    } else {
      // The size is asserted first, so front() is only read when there is one line. endsWith is
      // used because each line begins with the file and place before the problem itself.
      ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
      EXPECT_TRUE(problems.front().endsWith(c.problem)) << problems.front().toStdString();
    }
  }
}

// The disk and memory paths differ in folder, yet the lists must be equal. So a problem line names
// the file only by its name, as "obj.cnf" in the missing case shows. The LF-only table is there to
// give a problem that both paths report.
TEST(DecodedFormsTest, FilesOnDiskAreCheckedAsTheSameBytesInMemory) {
  test::TempFolder folder;
  const QString config = folder.file(QStringLiteral("obj.cnf"));
  const QByteArray badTable = QByteArray(soundTable()).replace("\r\n", "\n");
  test::writeBytes(config, soundConfig());
  test::writeBytes(folder.file(QStringLiteral("obj.tb0")), badTable);
  EXPECT_EQ(test::checkDecodedForms(config),
            checkInMemory({{kConfig, soundConfig()}, {kTable, badTable}}));
  // A missing configuration file is a problem; a missing table is not.
  EXPECT_EQ(checkInMemory({}), QStringList{QStringLiteral("obj.cnf [] : cannot be read")});
}

}  // namespace
}  // namespace kalvo
