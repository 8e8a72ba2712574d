/*
 * Fake dialogs record each call and return answers queued by the test, falling back on a fixed
 * choice when the queue is empty. One static dialogs, shell and sound object each is installed by
 * FakeServices, and all three are reset to fresh values before every test by the listener.
 * RealFileDialogs sends file dialogs to whatever dialogs() returns while none is set, and keeps
 * message boxes and input queries on the fake.
 */
#include "tests/support/fakeservices.h"

namespace kalvo::test {

MsgButton FakeDialogs::messageBox(QWidget*, const QString& text, const QString& caption,
                                  MsgIcon icon, MsgButtons buttons) {
  messages.push_back({text, caption, icon, buttons});
  if (onMessage) onMessage(messages.back());
  if (!answers.empty()) {
    const MsgButton answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Without a queued answer, the first of Cancel, No, Abort and Ok found in `buttons` is returned
  // in that order. For example, Yes|No gives No; a set with none of the four gives Ok.
  for (MsgButton b : {MsgCancel, MsgNo, MsgAbort, MsgOk}) {
    if ((buttons & b) != 0) return b;
  }
  return MsgOk;
}

QString FakeDialogs::openFileName(QWidget*, const FileDialogOptions& options) {
  fileDialogs.push_back(options);
  if (openAnswers.empty()) return {};
  QString answer = openAnswers.front();
  openAnswers.pop_front();
  return answer;
}

QString FakeDialogs::saveFileName(QWidget*, const FileDialogOptions& options) {
  fileDialogs.push_back(options);
  if (saveAnswers.empty()) return {};
  QString answer = saveAnswers.front();
  saveAnswers.pop_front();
  return answer;
}

std::optional<QString> FakeDialogs::inputQuery(QWidget*, const QString&, const QString& prompt,
                                               const QString& value) {
  inputPrompts << prompt;
  inputValues << value;
  // An empty queue and a queued nullopt both act as a cancelled query; the prompt and value are
  // recorded either way.
  if (inputAnswers.empty()) return std::nullopt;
  const bool given = inputAnswers.front().has_value();
  const QString text = given ? *inputAnswers.front() : QString();
  inputAnswers.pop_front();
  if (!given) return std::nullopt;
  return text;
}

// Assigning a fresh object also drops onMessage and every queued answer.
void FakeDialogs::reset() { *this = FakeDialogs(); }

namespace {

FakeDialogs dialogsInstance;
FakeShell shellInstance;
FakeSound soundInstance;

class ResetListener final : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    dialogsInstance.reset();
    shellInstance = FakeShell();
    soundInstance = FakeSound();
  }
};

}  // namespace

FakeServices::FakeServices() {
  setDialogs(&dialogsInstance);
  setShell(&shellInstance);
  setSound(&soundInstance);
}

FakeServices::~FakeServices() {
  setDialogs(nullptr);
  setShell(nullptr);
  setSound(nullptr);
}

::testing::TestEventListener* FakeServices::listener() { return new ResetListener; }

// The destructor puts back the shared fake dialogs, not whatever was set before this object.
RealFileDialogs::RealFileDialogs() { setDialogs(this); }
RealFileDialogs::~RealFileDialogs() { setDialogs(&dialogsInstance); }

MsgButton RealFileDialogs::messageBox(QWidget* parent, const QString& text, const QString& caption,
                                      MsgIcon icon, MsgButtons buttons) {
  return dialogsInstance.messageBox(parent, text, caption, icon, buttons);
}

QString RealFileDialogs::openFileName(QWidget* parent, const FileDialogOptions& options) {
  // The set dialogs are cleared for the call so that dialogs() does not return this object and
  // recurse, then this object is set again.
  setDialogs(nullptr);
  QString chosen = dialogs().openFileName(parent, options);
  setDialogs(this);
  return chosen;
}

QString RealFileDialogs::saveFileName(QWidget* parent, const FileDialogOptions& options) {
  setDialogs(nullptr);
  QString chosen = dialogs().saveFileName(parent, options);
  setDialogs(this);
  return chosen;
}

std::optional<QString> RealFileDialogs::inputQuery(QWidget* parent, const QString& caption,
                                                   const QString& prompt, const QString& value) {
  return dialogsInstance.inputQuery(parent, caption, prompt, value);
}

FakeDialogs& fakeDialogs() { return dialogsInstance; }
FakeShell& fakeShell() { return shellInstance; }
FakeSound& fakeSound() { return soundInstance; }

}  // namespace kalvo::test
