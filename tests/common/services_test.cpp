#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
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
#include "tests/support/filedialoguser.h"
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

// The headings of the columns after the name in a file dialog's detail view that are narrower
// than what they show (a Russian date is wider than the column Qt gives it).
QStringList cutColumns(QFileDialog& dialog) {
  dialog.setViewMode(QFileDialog::Detail);
  QCoreApplication::processEvents();  // laid out
  const auto* detail = dialog.findChild<QTreeView*>();
  if (detail == nullptr) return {QStringLiteral("no detail view")};
  const QAbstractItemView& view = *detail;  // where the width a column asks for is public
  QStringList cut;
  for (int column = 1; column < detail->header()->count(); ++column) {
    if (detail->header()->sectionSize(column) < view.sizeHintForColumn(column)) {
      cut << view.model()->headerData(column, Qt::Horizontal).toString();
    }
  }
  return cut;
}

// Qt's file dialog dates files in the machine's locale. Ours, and those Qt opens itself (the print
// dialog's choice of a file), show the Russian form whatever the locale, in a column that holds
// it; ours still give the file chosen.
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
    QString cut;
    QTimer user;  // looks at the dialog once it is up, then chooses the file
    user.setSingleShot(true);
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      date = dateShown(*dialog, QStringLiteral("tower.cnf"));
      boxes = test::narrowComboBoxes(*dialog).join(u'\n');
      cut = cutColumns(*dialog).join(u',');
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
    EXPECT_EQ(cut.toStdString(), "");
  }
  setDialogs(&fakeDialogs());
}

// Each file dialog is made for its call and driven as a user drives it, keys typed one by one
// through the window system so that the name field's list of completions comes up: it shows the
// call's own title (or the default one), filter, suffix and proposed file, nothing typed into an
// earlier one, and once it is closed, however that is done, nothing of it stays on the screen (a
// list left open took the next key) and the next key reaches the window.
TEST(RealDialogs, EachFileDialogIsNewAndLeavesNothingToTakeTheNextKey) {
  const test::TempFolder folder;
  for (const char* name : {"tower.cnf", "journal.txt"}) {
    test::writeBytes(folder.file(QString::fromLatin1(name)), "x");
  }
  QDir(folder.path()).mkdir(QStringLiteral("reports"));  // listed whatever the filter
  QWidget window;
  window.setWindowTitle(QStringLiteral("window"));
  QAction key(&window);
  key.setShortcut(Qt::Key_F8);
  window.addAction(&key);
  int pressed = 0;
  QObject::connect(&key, &QAction::triggered, [&] { ++pressed; });
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  FileDialogOptions config;
  config.title = QStringLiteral("Открыть конфигурацию");
  config.filter = QStringLiteral("*.cnf (*.cnf *.CNF)");
  config.defaultSuffix = QStringLiteral("cnf");
  config.directory = folder.path();
  config.mustExist = true;
  FileDialogOptions journal;  // no title of its own
  journal.filter = QStringLiteral("All (*.txt *.TXT)");
  journal.directory = folder.path();
  FileDialogOptions bare;  // no title, filter or suffix
  bare.directory = folder.path();
  FileDialogOptions pdf;
  pdf.title = QStringLiteral("Сохранить в PDF");
  pdf.filter = QStringLiteral("PDF (*.pdf)");
  pdf.defaultSuffix = QStringLiteral("pdf");
  pdf.directory = folder.file(QStringLiteral("tower.pdf"));  // names the file to propose
  pdf.confirmOverwrite = true;

  struct Case {
    const char* name;
    bool save;
    bool list;  // the typed name matches files, so the list comes up
    test::DialogEnd end;
    const FileDialogOptions& options;
    QString typed;
    QString chosen;
    QString title;
    QString proposed;
  };
  const QString cnf = folder.file(QStringLiteral("tower.cnf"));
  const Case cases[] = {
      {"open, Enter", false, true, test::DialogEnd::Enter, config, QStringLiteral("tower.cnf"), cnf,
       config.title, QString()},
      {"save without a title, Enter", true, true, test::DialogEnd::Enter, journal,
       QStringLiteral("journal.txt"), folder.file(QStringLiteral("journal.txt")),
       QStringLiteral("Сохранить как"), QString()},
      {"open without a title, Escape", false, true, test::DialogEnd::Escape, bare,
       QStringLiteral("tow"), QString(), QStringLiteral("Открыть"), QString()},
      {"a proposed file, Enter", true, false, test::DialogEnd::Enter, pdf, QString(),
       folder.file(QStringLiteral("tower.pdf")), pdf.title, QStringLiteral("tower.pdf")},
      {"open, the Open button", false, true, test::DialogEnd::AcceptButton, config,
       QStringLiteral("tower.cnf"), cnf, config.title, QString()},
      {"save, the close button", true, false, test::DialogEnd::CloseButton, pdf,
       QStringLiteral("tower"), QString(), pdf.title, QStringLiteral("tower.pdf")},
  };
  const test::RealFileDialogs real;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FileDialogUser user(c.typed, c.end);
    QStringList cut;
    user.looking = [&c, &cut](QFileDialog& dialog) {
      cut = cutColumns(dialog);  // in the detail view, which the render then shows
      test::saveRender(dialog, QStringLiteral("file-dialog-") + QString::fromLatin1(c.name));
    };
    const QString chosen = c.save ? dialogs().saveFileName(&window, c.options)
                                  : dialogs().openFileName(&window, c.options);
    EXPECT_EQ(chosen.toStdString(), c.chosen.toStdString());
    ASSERT_EQ(user.seen.size(), 1u);
    const test::FileDialogSeen& seen = user.seen.front();
    EXPECT_EQ(seen.title.toStdString(), c.title.toStdString());
    EXPECT_EQ(seen.name.toStdString(), c.proposed.toStdString());
    EXPECT_EQ(seen.listShown, c.list);
    if (c.options.filter.isEmpty()) {
      EXPECT_FALSE(seen.filters.contains(config.filter) || seen.filters.contains(pdf.filter));
    } else {
      EXPECT_EQ(seen.filters, QStringList{c.options.filter});
    }
    EXPECT_EQ(seen.suffix, c.options.defaultSuffix);
    EXPECT_EQ(seen.accept, c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.mode, c.options.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    EXPECT_EQ(seen.confirmsOverwrite, c.save && c.options.confirmOverwrite);
    EXPECT_EQ(cut.join(u',').toStdString(), "");

    EXPECT_EQ(test::leftOnScreen({&window}).join(u'\n').toStdString(), "");
    EXPECT_EQ(seen.boxes, QStringList());
    const int before = pressed;
    ASSERT_TRUE(test::pressOnWindow(window, Qt::Key_F8));
    EXPECT_EQ(pressed, before + 1);
  }
}

}  // namespace
}  // namespace kalvo
