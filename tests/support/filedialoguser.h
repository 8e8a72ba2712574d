#pragma once

#include <QFileDialog>
#include <QKeyCombination>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

namespace kalvo::test {

// How the user ends a file dialog.
enum class DialogEnd {
  Enter,         // Enter where the keys went
  AcceptButton,  // a click on Open or Save
  Escape,        // Escape, twice when the first one only closed the list of completions
  CloseButton,   // the dialog's own close button
};

// What a file dialog showed when it came up.
struct FileDialogSeen {
  QString title;
  QString name;  // in the name field, which has the focus
  QStringList filters;
  QString suffix;
  QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  bool confirmsOverwrite = false;
  bool listShown = false;  // the list of completions came up while the name was typed
  QStringList boxes;       // the texts of Qt's own boxes over the dialog, each closed
};

// The user at every real file dialog shown while it lives: once the dialog is up and its folder
// listed, notes what it shows, types `typed` key by key through the window system (as the
// keyboard does: the list of completions comes up and takes the keys it would take), then ends
// the dialog as `end`. The keys wait for the dialog to have the focus. Only Qt's public interface
// is used, as a user sees the dialog.
class FileDialogUser {
 public:
  FileDialogUser(QString typed, DialogEnd end);
  std::vector<FileDialogSeen> seen;  // one for each dialog shown
  // Called with the dialog once the keys are typed, before it is ended (to look at it).
  std::function<void(QFileDialog&)> looking;

 private:
  void act(QFileDialog& dialog);

  QString typed_;
  DialogEnd end_;
  QTimer timer_;
  QTimer boxes_;
  QPointer<QFileDialog> waiting_;  // shown, its folder not listed yet
  int waits_ = 0;
};

// What of a dialog is still on the screen once it closed, one line per fault, empty when none: a
// shown top-level widget other than `windows` (such as the list of completions), an open popup.
QStringList leftOnScreen(std::initializer_list<const QWidget*> windows);

// The window made active, as the window manager does when a dialog over it closes, and `key`
// pressed through the window system, so that it goes where the keyboard's key would go. False
// when the window is not on the screen.
bool pressOnWindow(QWidget& window, QKeyCombination key);

}  // namespace kalvo::test
