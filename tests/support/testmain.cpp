#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "common/services.h"
#include "common/standardicons.h"
#include "tests/support/fakeservices.h"

// Every test binary runs with a QApplication on the offscreen platform, in the Russian locale and
// with the style's icons made once, as the programs set them at their start, and with services that
// fail the test when a dialog would open that the test did not expect.
int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Qt's file dialogs keep their view, columns and history in the user's settings: the tests'
  // dialogs start from none and leave the user's as they were.
  const QTemporaryDir settings;
  setenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()).constData(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KalvoTest"));
  kalvo::installRussianLocale();
  kalvo::shareStandardIcons();
  kalvo::test::FakeServices services;
  ::testing::UnitTest::GetInstance()->listeners().Append(services.listener());
  return RUN_ALL_TESTS();
}
