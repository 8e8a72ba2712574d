#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "common/services.h"
#include "tests/support/fakeservices.h"

// Every test binary runs with a QApplication on the offscreen platform, in the Russian locale that
// the programs set at their start, and with services that fail the test when a dialog would open
// that the test did not expect.
int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KalvoTest"));
  kalvo::installRussianLocale();
  kalvo::test::FakeServices services;
  ::testing::UnitTest::GetInstance()->listeners().Append(services.listener());
  return RUN_ALL_TESTS();
}
