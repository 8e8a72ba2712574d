#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "common/services.h"

namespace kalvo::test {

// One message box that the program showed.
struct ShownMessage {
  QString text;
  QString caption;
  MsgIcon icon;
  MsgButtons buttons;
};

// Dialog service for tests: records every message box and answers from a queue. An answer that
// was not queued is the box's escape button (Cancel/No, else OK); a file dialog without a queued
// answer is cancelled.
class FakeDialogs final : public DialogService {
 public:
  MsgButton messageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                       MsgButtons buttons) override;
  QString openFileName(QWidget* parent, const FileDialogOptions& options) override;
  QString saveFileName(QWidget* parent, const FileDialogOptions& options) override;
  std::optional<QString> inputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                    const QString& value) override;

  std::vector<ShownMessage> messages;
  std::deque<MsgButton> answers;
  std::deque<QString> openAnswers;  // empty string: cancelled
  std::deque<QString> saveAnswers;
  std::deque<std::optional<QString>> inputAnswers;
  std::vector<FileDialogOptions> fileDialogs;
  QStringList inputPrompts;
  QStringList inputValues;  // what each input box offered
  // Called while a message box is "shown" (to act as the user would meanwhile).
  std::function<void(const ShownMessage&)> onMessage;

  void reset();
};

// Qt's own file dialogs, as the programs show them, for as long as it lives; message boxes and
// input boxes stay the fake ones, answered from their queues.
class RealFileDialogs final : public DialogService {
 public:
  RealFileDialogs();
  ~RealFileDialogs() override;
  RealFileDialogs(const RealFileDialogs&) = delete;
  RealFileDialogs& operator=(const RealFileDialogs&) = delete;

  MsgButton messageBox(QWidget* parent, const QString& text, const QString& caption, MsgIcon icon,
                       MsgButtons buttons) override;
  QString openFileName(QWidget* parent, const FileDialogOptions& options) override;
  QString saveFileName(QWidget* parent, const FileDialogOptions& options) override;
  std::optional<QString> inputQuery(QWidget* parent, const QString& caption, const QString& prompt,
                                    const QString& value) override;
};

class FakeShell final : public ShellService {
 public:
  bool openDocument(const QString& path) override {
    opened << path;
    return result;
  }
  QStringList opened;
  bool result = true;
};

class FakeSound final : public SoundService {
 public:
  void play(const QString& wavPath) override { played << wavPath; }
  QStringList played;
};

// Installed by the test main for the whole run and reset before each test.
class FakeServices {
 public:
  FakeServices();
  ~FakeServices();
  ::testing::TestEventListener* listener();  // owned by gtest once appended
};

FakeDialogs& fakeDialogs();
FakeShell& fakeShell();
FakeSound& fakeSound();

}  // namespace kalvo::test
