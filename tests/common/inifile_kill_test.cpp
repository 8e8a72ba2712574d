// A configuration written by a program that is killed at any moment is never half written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QElapsedTimer>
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
}

}  // namespace
}  // namespace kalvo
