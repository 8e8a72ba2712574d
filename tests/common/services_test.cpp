#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "common/errors.h"
#include "common/guard.h"
#include "common/linewait.h"
#include "common/services.h"
#include "tests/support/fakeservices.h"

namespace kalvo {
namespace {

using test::fakeDialogs;
using namespace std::chrono_literals;

TEST(HandlerGuard, ErrorEndsTheActionAndIsShown) {
  int reached = 0;
  guarded(nullptr, [&] {
    ++reached;
    throw FileWriteError(QStringLiteral("/x/tower.cnf"));
    ++reached;  // never runs
  });
  EXPECT_EQ(reached, 1);
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  const auto& shown = fakeDialogs().messages.front();
  EXPECT_EQ(shown.text, QStringLiteral("Unable to write to /x/tower.cnf"));
  EXPECT_EQ(shown.caption, QApplication::applicationName());
  EXPECT_EQ(shown.icon, MsgIcon::Error);
  EXPECT_EQ(shown.buttons, MsgOk);
}

TEST(HandlerGuard, WrapsSlotsWithAndWithoutSignalArguments) {
  QPushButton button;
  int seen = 0;
  QObject::connect(&button, &QPushButton::clicked, &button, guard(nullptr, [&] { ++seen; }));
  button.click();
  button.setCheckable(true);
  bool checked = false;
  QObject::connect(&button, &QPushButton::toggled, &button, guard(nullptr, [&](bool on) {
    checked = on;
    throw ConvertError(QStringLiteral("x"));
  }));
  button.setChecked(true);
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(checked);
  ASSERT_EQ(fakeDialogs().messages.size(), 1u);
  EXPECT_EQ(fakeDialogs().messages[0].text, QStringLiteral("'x' is not a valid integer value"));
}

TEST(LineWaitTest, EndsByFinishTimeOutOrCancel) {
  LineWait wait;
  QTimer::singleShot(10ms, &wait, [&] { wait.finish(); });
  EXPECT_EQ(wait.wait(5s), LineWait::Outcome::Done);
  EXPECT_EQ(wait.wait(20ms), LineWait::Outcome::TimedOut);
  QTimer::singleShot(10ms, &wait, [&] { wait.cancel(); });
  EXPECT_EQ(wait.wait(5s), LineWait::Outcome::Cancelled);
  EXPECT_FALSE(wait.active());
}

TEST(LineWaitTest, RefusesASecondWaitInsideTheFirst) {
  LineWait wait;
  LineWait::Outcome inner = LineWait::Outcome::Done;
  QTimer::singleShot(10ms, &wait, [&] {
    inner = wait.wait(1s);
    wait.finish();
  });
  EXPECT_EQ(wait.wait(5s), LineWait::Outcome::Done);
  EXPECT_EQ(inner, LineWait::Outcome::Cancelled);
}

// The real message box, driven as a user would: Russian button texts, the answer returned.
TEST(RealDialogs, MessageBoxShowsRussianButtonsAndReturnsTheAnswer) {
  setDialogs(nullptr);
  QStringList labels;
  QString title;
  QTimer user;  // acts as the user once the box is up
  user.setSingleShot(true);
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    for (QAbstractButton* b : box->buttons()) labels << b->text();
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == QStringLiteral("Нет")) b->click();
    }
  });
  user.start(50ms);
  const MsgButton answer = dialogs().messageBox(nullptr, QStringLiteral("Вопрос?"), QString(),
                                                MsgIcon::Question, MsgYes | MsgNo);
  setDialogs(&fakeDialogs());
  EXPECT_EQ(answer, MsgNo);
  EXPECT_TRUE(title.isEmpty());
  labels.sort();
  EXPECT_EQ(labels, (QStringList{QStringLiteral("Да"), QStringLiteral("Нет")}));
}

}  // namespace
}  // namespace kalvo
