/*
 * Checks how a device's detector table is loaded for display, which rows its sections fill, how
 * file errors stop the load, the refusal of tables that exist but cannot be read, and the one
 * write of a detector's state. PanelTableTest gives each test a TempFolder and a ConfigState;
 * given() writes a cp1251 file, and devices() reads a device's [ПРИБОРЫ] value back. The calls run
 * in a fixed order: Bind the state to a .cnf, then call loadPanelTable, which switches ConfigPath
 * to the table, creates the table if missing and records the line count in [ПРИБОРЫ].
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <string>

#include "common/errors.h"
#include "common/inifile.h"
#include "complex/configstate.h"
#include "complex/detectortable.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::cp1251Lines;
using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// The console holds "-8" and panel 1 "НЕТ"; the other panels have no key.
const char* const kConfig = "[ПРИБОРЫ]\nПУ-П= -8\nППКП1=НЕТ\n[ЗОНА]\n1=ХОЛЛ\n";

class PanelTableTest : public ::testing::Test {
 protected:
  QString given(const QString& name, const char* utf8) {
    QString path = dir.file(name);
    writeBytes(path, cp1251Lines(utf8));
    return path;
  }
  // The default "?" tells a key never written apart from any stored value.
  QString devices(int device) const {
    return state.ConfigIni->ReadString(QStringLiteral("ПРИБОРЫ"), deviceKey(device),
                                       QStringLiteral("?"));
  }
  // Device 0 is the console's key ПУ-П; devices 1 to 8 are ППКП1 to ППКП8.
  static QString deviceKey(int device) {
    return device == 0 ? QStringLiteral("ПУ-П") : QStringLiteral("ППКП%1").arg(device);
  }

  TempFolder dir;
  ConfigState state;
};

TEST_F(PanelTableTest, BoxTextGivesRowsIdentifiersAndTheRecordedLineCount) {
  struct Case {
    const char* boxText;
    int device;
    int rows;            // 0: nothing shown
    const char* first;   // identifier of row 1
    const char* last;    // identifier of the last detector (row rows - 5)
    const char* stored;  // [ПРИБОРЫ] afterwards
  };
  const Case cases[] = {
      {"-8", 3, 513, "И31-01", "И38-60", "-8"},
      {" -8", 3, 513, "И31-01", "И38-60", "-8"},
      {"-4", 1, 257, "И11-01", "И14-60", "-4"},
      {"-8 ", 8, 513, "И81-01", "И88-60", "-8"},
      {"8", 2, 257, "И21-01", "И24-60", "-4"},
      {"", 2, 257, "И21-01", "И24-60", "-4"},
      {"-8", 0, 513, "И01-01", "И08-60", "-8"},
      {"любой текст", 0, 257, "И01-01", "И04-60", "-4"},
      {"НЕТ", 4, 0, "", "", "?"},
      {" НЕТ", 4, 0, "", "", "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxText);
    // Each case writes kConfig anew, so [ПРИБОРЫ] starts from the same text every time.
    const QString cnf = given(QStringLiteral("tower.cnf"), kConfig);
    state.Bind(cnf);
    const int rows = panelTableRows(QString::fromUtf8(c.boxText));
    EXPECT_EQ(rows, c.rows);
    if (rows == 0) {
      // A device said to be absent is never loaded: nothing is written or created.
      EXPECT_EQ(devices(c.device), c.device == 0 ? QStringLiteral("-8") : QStringLiteral("?"));
      continue;
    }
    const DetectorTable table = loadPanelTable(state, rows, c.device);
    EXPECT_EQ(table.rowCount, c.rows);
    ASSERT_EQ(table.rows.size(), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(table.id(1), QString::fromUtf8(c.first));
    EXPECT_EQ(table.id(rows - 5), QString::fromUtf8(c.last));
    // The recorded line count: 8 for 513 rows, 4 for 257.
    EXPECT_EQ(table.lineCount(), rows == 513 ? 8 : 4);
    EXPECT_EQ(devices(c.device), QString::fromUtf8(c.stored));
    const QString tablePath = dir.file(QStringLiteral("tower.tb%1").arg(c.device));
    EXPECT_EQ(state.ConfigPath, tablePath);
    EXPECT_TRUE(QFileInfo::exists(tablePath));
    EXPECT_EQ(readBytes(tablePath), QByteArray());  // created empty, never written
    // The table is removed so the next case for the same device starts without one.
    QFile::remove(tablePath);
  }
}

TEST_F(PanelTableTest, RowsHoldTheFileValuesAndOtherSectionsStayUntouched) {
  // The .CNF extension makes the table tower.TB1, following the sibling-name rule.
  state.Bind(given(QStringLiteral("tower.CNF"), kConfig));
  const QString tablePath = given(QStringLiteral("tower.TB1"),
                                  "[И11-01]\nТИП=ТЕПЛОВОЙ\nЗОНА=ХОЛЛ\nТЕКСТ=ВХОД\nСОСТОЯНИЕ=вкл\n"
                                  "[И14-60]\nТЕКСТ= КРАЙ \nНЕИЗВЕСТНЫЙ=1\n"
                                  "[И15-01]\nТЕКСТ=ЛИНИЯ 5\n"   // line 5 of a 4-line panel
                                  "[И11-61]\nТЕКСТ=НОМЕР 61\n"  // beyond the 60 detectors of a line
                                  "[И21-01]\nТЕКСТ=ЧУЖОЙ ПРИБОР\n"  // another device's identifier
                                  "[и12-03]\nТИП=РУЧНОЙ\n");        // names compare without case
  const QByteArray before = readBytes(tablePath);

  const DetectorTable table = loadPanelTable(state, 257, 1);
  EXPECT_EQ(state.ConfigPath, tablePath);
  EXPECT_EQ(table.id(1), QStringLiteral("И11-01"));
  // The cells come in the order ТИП, ЗОНА, ТЕКСТ, СОСТОЯНИЕ; unknown keys are dropped and values
  // are trimmed, as " КРАЙ " shows.
  EXPECT_EQ(table.rows[1], (DetectorCells{"ТЕПЛОВОЙ", "ХОЛЛ", "ВХОД", "вкл"}));
  EXPECT_EQ(table.id(256 - 4), QStringLiteral("И14-60"));
  EXPECT_EQ(table.rows[256 - 4], (DetectorCells{"", "", "КРАЙ", ""}));
  EXPECT_EQ(table.id(64 + 3), QStringLiteral("И12-03"));
  EXPECT_EQ(table.rows[64 + 3], (DetectorCells{"РУЧНОЙ", "", "", ""}));
  // Rows of slots 60..63 carry nothing; no row shows the sections beyond the table.
  for (int row : {61, 62, 63, 64, 125, 256}) {
    EXPECT_EQ(table.id(row), QString()) << row;
    EXPECT_EQ(table.rows[static_cast<std::size_t>(row)], DetectorCells{}) << row;
  }
  for (const DetectorCells& row : table.rows) {
    EXPECT_NE(row.text, QStringLiteral("ЛИНИЯ 5"));
    EXPECT_NE(row.text, QStringLiteral("НОМЕР 61"));
    EXPECT_NE(row.text, QStringLiteral("ЧУЖОЙ ПРИБОР"));
  }
  // Loading only reads the table; its bytes stay as given.
  EXPECT_EQ(readBytes(tablePath), before);

  // The same file shown with 8 lines shows line 5 too.
  const DetectorTable eight = loadPanelTable(state, 513, 1);
  EXPECT_EQ(eight.rows[static_cast<std::size_t>(detectorTableRow(5, 1))].text,
            QStringLiteral("ЛИНИЯ 5"));
  EXPECT_EQ(devices(1), QStringLiteral("-8"));
  EXPECT_EQ(readBytes(tablePath), before);
}

// The state switches ConfigPath before the table is created, so it names the table even when the
// load throws.
TEST_F(PanelTableTest, FileErrorsStopTheLoadAfterSwitchingThePath) {
  // The table cannot be created: [ПРИБОРЫ] is not written.
  const QString missing = dir.file(QStringLiteral("gone/tower.cnf"));
  state.Bind(missing);
  try {
    // The folder "gone" does not exist, so the table cannot be created; the load stops before
    // [ПРИБОРЫ] is written, and no .cnf appears.
    loadPanelTable(state, 513, 2);
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.message(),
              QStringLiteral("Unable to write to ") + dir.file(QStringLiteral("gone/tower.tb2")));
  }
  EXPECT_EQ(state.ConfigPath, dir.file(QStringLiteral("gone/tower.tb2")));
  EXPECT_FALSE(QFileInfo::exists(missing));

  // The configuration file cannot be written: the error names it.
  const QString folder = dir.file(QStringLiteral("odd.cnf"));
  // A folder stands where the .cnf should be: the table beside it can be made, but writing
  // [ПРИБОРЫ] fails, and the error names the configuration.
  ASSERT_TRUE(QDir().mkdir(folder));
  state.Bind(folder);
  try {
    loadPanelTable(state, 257, 0);
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + folder);
  }

  ConfigState closed;
  // A state never bound to a file throws Error.
  EXPECT_THROW(loadPanelTable(closed, 257, 0), Error);
}

// A table that exists but cannot be read would show, and be encoded as, a device without
// detectors: every reader refuses it the same way, naming the file. A missing table is empty.
TEST_F(PanelTableTest, AnUnreadableTableIsRefusedByEveryReader) {
  state.Bind(given(QStringLiteral("tower.cnf"), kConfig));
  const QString tablePath = dir.file(QStringLiteral("tower.tb0"));
  // make returns something that must be dereferenced; its arguments are device, line and detector,
  // as the later "И13-07" for (1, 3, 7) shows.
  const DetectorId first = *DetectorId::make(0, 1, 1);
  const auto refusal =
      QStringLiteral("Не удалось прочитать таблицу извещателей %1.").arg(tablePath);
  struct Reader {
    const char* name;
    std::function<void()> read;
  };
  const Reader readers[] = {
      {"the grid's loader", [&] { loadPanelTable(state, 513, 0); }},
      {"the table reader", [&] { readDetectorTable(tablePath, 0, 513); }},
      {"one detector", [&] { readTableDetector(tablePath, first); }},
  };
  // These are two kinds of path that exist yet are not a regular readable file.
  for (const char* kind : {"folder", "fifo"}) {
    // The previous kind is cleared first; each call does nothing when no entry of its kind is
    // there.
    QFile::remove(tablePath);
    QDir(dir.path()).rmdir(QStringLiteral("tower.tb0"));
    if (QByteArray(kind) == "folder") {
      ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tower.tb0")));
    } else {
      ASSERT_EQ(mkfifo(QFile::encodeName(tablePath).constData(), 0600), 0);
    }
    for (const Reader& r : readers) {
      SCOPED_TRACE(std::string(kind) + ", " + r.name);
      try {
        r.read();
        ADD_FAILURE() << "read as a table";
      } catch (const UnreadableTableError& e) {
        EXPECT_EQ(e.message(), refusal);
      }
    }
  }

  QFile::remove(tablePath);
  // A missing table gives 257 all-empty rows, and a missing detector gives empty cells.
  EXPECT_EQ(readDetectorTable(tablePath, 0, 257).rows, std::vector<DetectorCells>(257));
  EXPECT_EQ(readTableDetector(tablePath, first), DetectorCells{});
}

// The service console's one write into a table: the state, nothing else of the section.
TEST(DetectorStateTest, OnlyTheStateChangesAndAnUnknownDetectorGetsASection) {
  // false writes ВЫКЛ and true writes ВКЛ. An existing СОСТОЯНИЕ is replaced in place, a missing
  // key is added at the end of its section, and an unknown detector gets a new section at the end
  // of the file; the other keys stay as they were.
  TempFolder dir;
  const QString path = dir.file(QStringLiteral("tower.tb1"));
  writeBytes(path, cp1251Lines("[И11-01]\nТИП=ТЕПЛОВОЙ\nЗОНА=ХОЛЛ\nТЕКСТ=ВХОД\nСОСТОЯНИЕ=ВКЛ\n"
                               "[И11-02]\nТЕКСТ=ЛЕСТНИЦА\n"));
  IniFile table(path);
  writeDetectorState(table, *DetectorId::make(1, 1, 1), false);
  writeDetectorState(table, *DetectorId::make(1, 1, 2), true);
  writeDetectorState(table, *DetectorId::make(1, 3, 7), false);
  EXPECT_EQ(readBytes(path),
            cp1251Lines("[И11-01]\nТИП=ТЕПЛОВОЙ\nЗОНА=ХОЛЛ\nТЕКСТ=ВХОД\nСОСТОЯНИЕ=ВЫКЛ\n"
                        "[И11-02]\nТЕКСТ=ЛЕСТНИЦА\nСОСТОЯНИЕ=ВКЛ\n"
                        "[И13-07]\nСОСТОЯНИЕ=ВЫКЛ\n"));
}

}  // namespace
}  // namespace kalvo
