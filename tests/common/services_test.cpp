#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>

#include "common/errors.h"
#include "common/guard.h"
#include "common/linewait.h"
#include "common/services.h"
#include "tests/support/fakeservices.h"
#include "tests/support/scopedlocale.h"
#include "tests/support/testfiles.h"
#include "tests/support/widgetcheck.h"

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

// The date column of `name`'s row in a shown file dialog's detail view ("" when the row does
// not come).
QString dateShown(QFileDialog& dialog, const QString& name) {
  dialog.setViewMode(QFileDialog::Detail);
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return QStringLiteral("no detail view");
  QString date;
  (void)QTest::qWaitFor([&] {
    const QAbstractItemModel* model = view->model();
    const QModelIndex folder = view->rootIndex();
    for (int row = 0; row < model->rowCount(folder); ++row) {
      if (model->index(row, 0, folder).data().toString() == name) {
        date = model->index(row, 3, folder).data().toString();
        return true;
      }
    }
    return false;
  });
  return date;
}

// Qt's file dialog dates files in the machine's locale. Ours, and those Qt opens itself (the print
// dialog's choice of a file), show the Russian form whatever the locale; ours still give the file
// chosen.
TEST(RealDialogs, FileDialogsDateTheFilesInTheRussianForm) {
  const test::ScopedLocale before{QLocale()};
  installRussianLocale();  // as the programs start
  const test::ScopedLocale american(QLocale(QLocale::English, QLocale::UnitedStates));
  const test::TempFolder folder;
  const QString path = folder.file(QStringLiteral("tower.cnf"));
  test::writeBytes(path, "[ПРИБОРЫ]\r\n");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(21, 5)),
                                 QFileDevice::FileModificationTime));
  }

  struct Case {
    const char* name;
    std::function<QString()> open;  // runs the dialog; the file chosen
    QString chosen;
  };
  FileDialogOptions options;
  options.filter = QStringLiteral("*.cnf (*.cnf)");
  options.directory = folder.path();
  const Case cases[] = {
      {"open", [&] { return dialogs().openFileName(nullptr, options); }, path},
      {"save", [&] { return dialogs().saveFileName(nullptr, options); }, path},
      {"Qt's own", [&] { return QFileDialog::getOpenFileName(nullptr, QString(), folder.path()); },
       path},
  };
  setDialogs(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString date;
    QString boxes;
    QTimer user;  // looks at the dialog once it is up, then chooses the file
    user.setSingleShot(true);
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      date = dateShown(*dialog, QStringLiteral("tower.cnf"));
      boxes = test::narrowComboBoxes(*dialog).join(u'\n');
      // Typed, as the user does: the name field has the focus and takes no selection then.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(QStringLiteral("tower.cnf"));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    user.start(50ms);
    EXPECT_EQ(c.open(), c.chosen);
    EXPECT_EQ(date, QStringLiteral("17.12.2026 21:05"));
    EXPECT_EQ(boxes.toStdString(), "");
  }
  setDialogs(&fakeDialogs());
}

// A window's file dialog is made once and shown again (a new one each time kept the icons of every
// one in Qt's pixmap cache): each showing still has only its own call's options, and the name
// typed into the last one is gone. A dialog goes with its window.
TEST(RealDialogs, AWindowsFileDialogIsShownAgainWithEachCallsOwnOptions) {
  const test::TempFolder folder;
  const QString cnf = folder.file(QStringLiteral("tower.cnf"));
  test::writeBytes(cnf, "[ПРИБОРЫ]\r\n");
  FileDialogOptions open;
  open.title = QStringLiteral("Открыть конфигурацию");
  open.filter = QStringLiteral("*.cnf (*.cnf)");
  open.defaultSuffix = QStringLiteral("cnf");
  open.directory = folder.path();
  open.mustExist = true;
  FileDialogOptions save;
  save.title = QStringLiteral("Сохранить журнал");
  save.filter = QStringLiteral("*.txt (*.txt)");
  save.defaultSuffix = QStringLiteral("txt");
  save.confirmOverwrite = true;
  FileDialogOptions bare;  // no filter, no folder of its own

  struct Seen {
    QFileDialog* dialog = nullptr;
    QString title;
    QStringList filters;
    QString suffix;
    QString name;  // in the name field when the dialog came up
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool confirms = false;
  };
  // Shows the dialog, notes what it shows, then types `typed` and accepts (or cancels when empty).
  const auto show = [](const std::function<QString()>& run, const QString& typed, Seen& seen) {
    QTimer user;
    user.setSingleShot(true);
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      seen = {dialog,
              dialog->windowTitle(),
              dialog->nameFilters(),
              dialog->defaultSuffix(),
              name->text(),
              dialog->acceptMode(),
              dialog->fileMode(),
              !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
      name->setText(typed);
      QMetaObject::invokeMethod(dialog, typed.isEmpty() ? "reject" : "accept");
    });
    user.start(50ms);
    return run();
  };

  setDialogs(nullptr);
  auto window = std::make_unique<QWidget>();
  Seen first;
  Seen second;
  Seen third;
  EXPECT_EQ(show([&] { return dialogs().openFileName(window.get(), open); },
                 QStringLiteral("tower.cnf"), first),
            cnf);
  EXPECT_EQ(show([&] { return dialogs().saveFileName(window.get(), save); },
                 QStringLiteral("journal"), second),
            folder.file(QStringLiteral("journal.txt")));
  EXPECT_EQ(show([&] { return dialogs().openFileName(window.get(), bare); }, QString(), third),
            QString());
  EXPECT_EQ(first.title, open.title);
  EXPECT_EQ(first.filters, QStringList{open.filter});
  EXPECT_EQ(first.accept, QFileDialog::AcceptOpen);
  EXPECT_EQ(first.mode, QFileDialog::ExistingFile);
  EXPECT_EQ(second.dialog, first.dialog);
  EXPECT_EQ(second.title, save.title);
  EXPECT_EQ(second.filters, QStringList{save.filter});
  EXPECT_EQ(second.suffix, save.defaultSuffix);
  EXPECT_EQ(second.name, QString());
  EXPECT_EQ(second.accept, QFileDialog::AcceptSave);
  EXPECT_EQ(second.mode, QFileDialog::AnyFile);
  EXPECT_TRUE(second.confirms);
  EXPECT_EQ(third.dialog, first.dialog);
  EXPECT_EQ(third.name, QString());
  EXPECT_EQ(third.suffix, QString());
  EXPECT_EQ(third.mode, QFileDialog::AnyFile);
  EXPECT_FALSE(third.filters.contains(save.filter));

  // The window's dialog went with it; the next window has one of its own.
  window = std::make_unique<QWidget>();
  Seen after;
  EXPECT_EQ(show([&] { return dialogs().openFileName(window.get(), open); },
                 QStringLiteral("tower.cnf"), after),
            cnf);
  EXPECT_EQ(after.dialog->parentWidget(), window.get());
  setDialogs(&fakeDialogs());
}

}  // namespace
}  // namespace kalvo
