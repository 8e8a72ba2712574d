#include "tests/support/filedialoguser.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace kalvo::test {
namespace {

constexpr int kPollMs = 10;
// Bounds of the waits: for the list of completions after the last key, and the polls for the
// focus and the folder's names before the keys are typed anyway.
constexpr int kListWaitMs = 1000;
constexpr int kListingWaits = 300;

// The names of the folder the dialog shows are listed (a folder with nothing to show, by the
// dialog's filter, is at once).
bool folderListed(const QFileDialog& dialog) {
  const QAbstractProxyModel* proxy = dialog.proxyModel();
  const auto* files =
      qobject_cast<const QFileSystemModel*>(proxy != nullptr ? proxy->sourceModel() : nullptr);
  if (files == nullptr) return true;
  if (files->rowCount(files->index(dialog.directory().absolutePath())) > 0) return true;
  // "PDF (*.pdf)": the patterns between the brackets.
  const QString filter = dialog.selectedNameFilter();
  const qsizetype open = filter.lastIndexOf(u'(');
  const QStringList patterns =
      open < 0 ? QStringList{QStringLiteral("*")}
               : filter.mid(open + 1).chopped(1).split(u' ', Qt::SkipEmptyParts);
  return dialog.directory()
      .entryList(patterns, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot)
      .isEmpty();
}

// A key pressed where the keyboard's would go: the window with the focus, which is the list of
// completions while that is open.
void press(int key, const QString& text = QString()) {
  QWindow* target = QGuiApplication::focusWindow();
  if (target == nullptr) return;
  QTest::sendKeyEvent(QTest::Press, target, static_cast<Qt::Key>(key), text, Qt::NoModifier);
  target = QGuiApplication::focusWindow();
  if (target == nullptr) return;
  QTest::sendKeyEvent(QTest::Release, target, static_cast<Qt::Key>(key), text, Qt::NoModifier);
}

int keyOf(QChar c) {
  if (c.isLetter()) return c.toUpper().unicode();
  return c.unicode();  // digits and signs have their Latin-1 code as key
}

}  // namespace

FileDialogUser::FileDialogUser(QString typed, DialogEnd end) : typed_(std::move(typed)), end_(end) {
  timer_.setInterval(kPollMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (dialog != waiting_) {
      waiting_ = dialog;
      waits_ = 0;
    }
    // The keys go to the dialog once it has the focus; its names are looked for once listed.
    const bool ready =
        QGuiApplication::focusWindow() == dialog->windowHandle() && folderListed(*dialog);
    if (!ready && ++waits_ < kListingWaits) return;
    waiting_ = nullptr;
    act(*dialog);
  });
  timer_.start();
  // Qt's own boxes over a file dialog (a file not found, the question before a file is
  // replaced) are noted and closed, which answers them with their escape button.
  boxes_.setInterval(kPollMs);
  QObject::connect(&boxes_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || seen.empty()) return;
    if (qobject_cast<QFileDialog*>(box->parentWidget()) == nullptr) return;
    seen.back().boxes << box->text();
    box->close();
  });
  boxes_.start();
}

void FileDialogUser::act(QFileDialog& dialog) {
  FileDialogSeen s;
  s.title = dialog.windowTitle();
  const auto* field = qobject_cast<const QLineEdit*>(QApplication::focusWidget());
  s.name = field != nullptr ? field->text() : QStringLiteral("<no name field has the focus>");
  s.filters = dialog.nameFilters();
  s.suffix = dialog.defaultSuffix();
  s.accept = dialog.acceptMode();
  s.mode = dialog.fileMode();
  s.confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
  for (const QChar c : typed_) {
    press(keyOf(c), QString(c));
    if (QApplication::activePopupWidget() != nullptr) s.listShown = true;
  }
  // The names of a folder typed into are listed by the model's own thread: the list may come a
  // moment after the last key, and the user sees it before Enter.
  if (!typed_.isEmpty() && !s.listShown) {
    s.listShown =
        QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kListWaitMs);
  }
  seen.push_back(s);
  if (looking) looking(dialog);

  switch (end_) {
    case DialogEnd::Enter:
      press(Qt::Key_Return);
      break;
    case DialogEnd::AcceptButton:
      if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* b : box->buttons()) {
          if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
        }
      }
      break;
    case DialogEnd::Escape:
      press(Qt::Key_Escape);
      if (dialog.isVisible()) press(Qt::Key_Escape);
      break;
    case DialogEnd::CloseButton:
      dialog.close();
      break;
  }
  // A dialog that would not close is closed, so that the test goes on and sees the rest.
  if (dialog.isVisible()) dialog.reject();
}

QStringList leftOnScreen(std::initializer_list<const QWidget*> windows) {
  QStringList faults;
  for (const QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || std::find(windows.begin(), windows.end(), w) != windows.end()) continue;
    faults << QStringLiteral("still shown: %1 \"%2\"")
                  .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
  }
  if (const QWidget* popup = QApplication::activePopupWidget()) {
    faults << QStringLiteral("popup open: %1")
                  .arg(QString::fromLatin1(popup->metaObject()->className()));
  }
  return faults;
}

bool pressOnWindow(QWidget& window, QKeyCombination key) {
  if (!window.isVisible() || window.windowHandle() == nullptr) return false;
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) return false;
  QTest::keyClick(window.windowHandle(), key.key(), key.keyboardModifiers());
  return true;
}

}  // namespace kalvo::test
