/*
 * Checks saveWholeFile in two cases. A save over a longer file leaves exactly the new bytes and no
 * other file in the folder. A save into a folder that does not exist throws FileWriteError naming
 * the path and creates nothing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "common/errors.h"
#include "common/paths.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

using test::readBytes;
using test::TempFolder;
using test::writeBytes;

TEST(SaveWholeFile, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  TempFolder folder;
  const QString path = folder.file(QStringLiteral("obj.bin"));
  writeBytes(path, QByteArray(100, 'x'));
  // The explicit length keeps the NUL byte and the bytes after it.
  const QByteArray bytes("\x00\xff\r\n", 4);

  saveWholeFile(path, bytes);

  EXPECT_EQ(readBytes(path), bytes);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("obj.bin")});
}

TEST(SaveWholeFile, AFileThatCannotBeWrittenIsReportedByName) {
  TempFolder folder;
  const QString path = folder.file(QStringLiteral("missing/obj.bin"));
  try {
    saveWholeFile(path, QByteArray("abc"));
    FAIL() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Unable to write to %1").arg(path));
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
}  // namespace kalvo
