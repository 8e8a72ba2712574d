// INI files written by other processes: a program killed at any moment never leaves a file half
// written, and two programs writing one file lose nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <random>

#include "common/inifile.h"
#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

TEST(IniFileKill, KilledWriterLeavesAWholeFile) {
  test::TempFolder dir;
  const QString path = dir.file(QStringLiteral("killed.cnf"));
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delayMs(0, 30);
  int seenWrites = 0;
  for (int round = 0; round < 25; ++round) {
    QProcess writer;
    writer.start(QStringLiteral(KALVO_INI_WRITER), {path, QStringLiteral("100000")});
    ASSERT_TRUE(writer.waitForStarted());
    // Kill only once the writer is writing, however slowly it starts (sanitizers, a busy CI).
    const QByteArray before = test::readBytes(path);
    QElapsedTimer started;
    started.start();
    while (test::readBytes(path) == before && started.elapsed() < 30000) QThread::msleep(1);
    QThread::msleep(static_cast<unsigned long>(delayMs(random)));
    ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
    writer.waitForFinished();

    // Every write is one whole step: the count and the data keys always agree.
    const QByteArray bytes = test::readBytes(path);
    if (!bytes.isEmpty()) {
      ASSERT_TRUE(bytes.endsWith("\r\n")) << "round " << round;
    }
    IniFile ini(path);
    const int count = ini.ReadInteger(QStringLiteral("STATE"), QStringLiteral("COUNT"), 0);
    const QStringList keys = ini.ReadSection(QStringLiteral("DATA"));
    ASSERT_TRUE(keys.size() == count || keys.size() == count + 1) << "round " << round;
    for (int i = 0; i < keys.size(); ++i) {
      ASSERT_EQ(ini.ReadInteger(QStringLiteral("DATA"), keys[i], -1), i + 1);
    }
    seenWrites += count;
  }
  EXPECT_GT(seenWrites, 0) << "the writer never got to write";
  // A writer killed before its rename leaves its temporary file; the next one takes it over, so
  // at most one is left however many were killed.
  QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  left.removeAll(QStringLiteral("killed.cnf"));
  EXPECT_LE(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
}

// Both programs write the same files (the service console the detector states into the tables
// that the configurator edits): two writers at once lose nothing of each other's, also when one
// goes through a link to the file (missing at first) and the other by the file's own path.
TEST(IniFileProcesses, TwoWritersAtOnceLoseNothing) {
  for (const bool viaLink : {false, true}) {
    SCOPED_TRACE(viaLink ? "a link and its target" : "one path");
    test::TempFolder dir;
    const QString path = dir.file(QStringLiteral("shared.tb1"));
    const QString link = dir.file(QStringLiteral("link.tb1"));
    if (viaLink) {
      ASSERT_EQ(::symlink("shared.tb1", QFile::encodeName(link).constData()), 0);
    }
    constexpr int kEach = 300;
    QProcess first;
    QProcess second;
    first.start(QStringLiteral(KALVO_INI_WRITER),
                {viaLink ? link : path, QString::number(kEach), QStringLiteral("A")});
    if (viaLink) {
      // The file is made through the link, by its first write.
      QElapsedTimer started;
      started.start();
      while (!QFileInfo::exists(path) && started.elapsed() < 30000) QThread::msleep(1);
      ASSERT_TRUE(QFileInfo::exists(path)) << "the first write through the link made no file";
    }
    second.start(QStringLiteral(KALVO_INI_WRITER),
                 {path, QString::number(kEach), QStringLiteral("B")});
    for (QProcess* writer : {&first, &second}) {
      ASSERT_TRUE(writer->waitForFinished(240000)) << "a writer did not finish";
      ASSERT_EQ(writer->exitStatus(), QProcess::NormalExit);
      ASSERT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }
    const IniFile ini(path);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("DATA")).size(), 2 * kEach);
    int missing = 0;
    for (const QString& prefix : {QStringLiteral("A"), QStringLiteral("B")}) {
      for (int i = 1; i <= kEach; ++i) {
        if (ini.ReadInteger(QStringLiteral("DATA"), prefix + QString::number(i), -1) != i) {
          ++missing;
        }
      }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(QFileInfo(link).isSymLink(), viaLink);
  }
}

}  // namespace
}  // namespace kalvo
