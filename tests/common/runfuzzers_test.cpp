// tools/run-fuzzers fails loudly: when a target stops with an error, and when a sanitizer
// reported anything on the way, whatever the exit code.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "tests/support/testfiles.h"

namespace kalvo {
namespace {

TEST(RunFuzzers, FailsOnAnErrorAndOnEverySanitizerReport) {
  const struct {
    const char* name;
    const char* target;  // shell lines of the fake fuzz target
    bool passes;
  } cases[] = {
      {"clean run", "echo 'Done 10 runs in 1 second(s)' >&2", true},
      {"exit code", "echo 'deadly signal' >&2; exit 1", false},
      {"undefined behaviour, exit 0",
       "echo 'decoder.cpp:3:7: runtime error: signed integer overflow' >&2", false},
      {"address error, exit 0", "echo '==42==ERROR: AddressSanitizer: heap-use-after-free' >&2",
       false},
      {"sanitizer summary, exit 0", "echo 'SUMMARY: AddressSanitizer: 64 byte(s) leaked' >&2",
       false},
  };
  for (const auto& c : cases) {
    test::TempFolder build;
    ASSERT_TRUE(QDir(build.path()).mkpath(QStringLiteral("bin")));
    const QString target = build.file(QStringLiteral("bin/fuzz_probe"));
    test::writeBytes(target, QByteArray("#!/bin/sh\n") + c.target + '\n');
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess runner;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), build.path());  // what a failure keeps goes there
    runner.setProcessEnvironment(env);
    runner.start(QStringLiteral("bash"),
                 {test::sourceFolder() + QStringLiteral("/tools/run-fuzzers"), build.path(),
                  QStringLiteral("1")});
    ASSERT_TRUE(runner.waitForFinished(120000)) << c.name;
    EXPECT_EQ(runner.exitStatus() == QProcess::NormalExit && runner.exitCode() == 0, c.passes)
        << c.name << "\n"
        << runner.readAllStandardOutput().toStdString();
  }
}

}  // namespace
}  // namespace kalvo
