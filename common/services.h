#pragma once

#include <QString>
#include <optional>

class QWidget;

// What the programs ask of the desktop: message boxes, file dialogs, an input box, the shell and
// sound. The real services show Qt dialogs; tests install their own and answer without a modal
// loop.
namespace kalvo {

enum class MsgIcon { None, Information, Warning, Error, Question };

enum MsgButton : unsigned {
  MsgNone = 0,
  MsgOk = 1u << 0,
  MsgCancel = 1u << 1,
  MsgYes = 1u << 2,
  MsgNo = 1u << 3,
  MsgAbort = 1u << 4,
  MsgRetry = 1u << 5,
  MsgIgnore = 1u << 6,
};
using MsgButtons = unsigned;

struct FileDialogOptions {
  QString title;
  QString filter;         // Qt form: "*.cnf (*.cnf)"
  QString defaultSuffix;  // without the dot: "cnf"
  QString directory;
  bool mustExist = false;         // open: the chosen file must exist
  bool confirmOverwrite = false;  // save: ask before replacing a file
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // Shows text with the caption, icon and buttons; returns the button pressed (the escape
  // button when the box is closed otherwise).
  virtual MsgButton messageBox(QWidget* parent, const QString& text, const QString& caption,
                               MsgIcon icon, MsgButtons buttons) = 0;
  // Empty when the user cancelled.
  virtual QString openFileName(QWidget* parent, const FileDialogOptions& options) = 0;
  virtual QString saveFileName(QWidget* parent, const FileDialogOptions& options) = 0;
  // The text entered, or nothing when the user cancelled.
  virtual std::optional<QString> inputQuery(QWidget* parent, const QString& caption,
                                            const QString& prompt, const QString& value) = 0;
};

class ShellService {
 public:
  virtual ~ShellService() = default;
  // Opens a file with its default program (help page, journal). False when that failed.
  virtual bool openDocument(const QString& path) = 0;
};

class SoundService {
 public:
  virtual ~SoundService() = default;
  // Starts playing a .wav file and returns at once; a missing file plays nothing.
  virtual void play(const QString& wavPath) = 0;
};

// The services in use. Passing nullptr to a setter restores the real one.
DialogService& dialogs();
ShellService& shell();
SoundService& sound();
void setDialogs(DialogService* service);
void setShell(ShellService* service);
void setSound(SoundService* service);

// Short form of a message box with one OK button.
void showMessage(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon);

// Russian whatever the machine's locale: the texts of Qt's own dialogs (message box buttons carry
// their own), the dates and times of Qt's own widgets and of every file dialog's detail view.
// Numbers that reach the files or the line are never formatted through the locale, so they keep
// their form.
void installRussianLocale();

}  // namespace kalvo
