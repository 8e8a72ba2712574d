#include "configurator/transfer/consoletransfer.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <span>
#include <utility>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/paths.h"
#include "common/valueforms.h"
#include "complex/configfiles.h"
#include "complex/configstate.h"
#include "configurator/image/decoder/archiveexport.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"
#include "configurator/image/encoder/imageencoder.h"
#include "configurator/transfer/transfertexts.h"
#include "configurator/transfer/transferwindow.h"

namespace kalvo {

using std::chrono::milliseconds;

TransferTiming TransferTiming::scaledDown(int divisor) const {
  const auto scale = [divisor](milliseconds t) {
    if (divisor <= 1 || t.count() == 0) return t;
    return std::max(milliseconds(1), t / divisor);
  };
  return {scale(replyTimeout), scale(writePause), scale(readPause)};
}

bool configHasScenarioModes(const IniFile& config) {
  for (int scenario = 1; scenario <= kScenarioCount; ++scenario) {
    const int mode = config.ReadInteger(scenarioSection(scenario), kScenarioModeKey, -1);
    if (scenarioModeFromNumber(mode)) return true;
  }
  return false;
}

QString bankSizeMessage(const QString& path, qint64 size) {
  return QStringLiteral(
             "Системный файл %1 имеет размер %2 байт вместо %3: это не файл текстов "
             "меню ПУ-П")
      .arg(path)
      .arg(size)
      .arg(kMenuBankFileSize);
}

// A transfer in progress: marks it for the window (key commands are refused meanwhile) and, once
// it is over, runs what an Abort asked for.
class ConsoleTransfer::RunScope {
 public:
  explicit RunScope(ConsoleTransfer& transfer) : transfer_(transfer) {
    transfer_.running_ = true;
    transfer_.aborted_ = false;
    transfer_.window_.configState().TransferRunning = true;
    transfer_.window_.transferRunningChanged(true);
  }
  ~RunScope() {
    transfer_.running_ = false;
    transfer_.aborted_ = false;
    transfer_.window_.configState().TransferRunning = false;
    transfer_.window_.transferRunningChanged(false);
    if (transfer_.afterAbort_) {
      // Later, from the event loop: the action's handler returns first.
      QMetaObject::invokeMethod(&transfer_, std::exchange(transfer_.afterAbort_, nullptr),
                                Qt::QueuedConnection);
    }
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  ConsoleTransfer& transfer_;
};

ConsoleTransfer::ConsoleTransfer(TransferWindow& window, QObject* parent)
    : QObject(parent), window_(window), menuBankPath_(kalvo::menuBankPath()) {
  // Pauses are part of the exchange's own time: a coarse timer would stretch them.
  Timer1.setTimerType(Qt::PreciseTimer);
  Timer1.setSingleShot(true);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  CommPort1.OnTriggerAvail = [this](QObject* sender, std::uint16_t count) {
    CommPort1TriggerAvail(sender, count);
  };
}

ConsoleTransfer::~ConsoleTransfer() {
  CommPort1.OnTriggerAvail = nullptr;
  CommPort1.setOpen(false);
}

void ConsoleTransfer::message(const QString& text, const QString& caption, MsgIcon icon) {
  dialogs().messageBox(window_.dialogParent(), text, caption, icon, MsgOk);
}

void ConsoleTransfer::Timer1Timer() {
  Timer1.stop();
  ReplyTimedOut = true;
  ReplyDone = true;
  endWait();
}

void ConsoleTransfer::CommPort1TriggerAvail(QObject* /*Sender*/, std::uint16_t Count) {
  if (ReplyMode == kWriteMode) {
    Timer1.stop();
    CommPort1.ReadByte();  // its value does not matter
    ReplyDone = true;
    endWait();
  } else if (ReplyMode == kReadMode) {
    // The block stays in the buffer for the caller.
    if (Count == kTransferBlockSize) {
      Timer1.stop();
      ReplyDone = true;
      endWait();
    }
  }
}

void ConsoleTransfer::endWait() {
  if (loop_ != nullptr) loop_->quit();
}

void ConsoleTransfer::Wait(milliseconds time, bool reply) {
  Timer1.start(time);
  ReplyDone = false;
  if (reply) ReplyTimedOut = false;
  if (aborted_) {
    Timer1Timer();
    return;
  }
  QEventLoop loop;
  loop_ = &loop;
  while (!ReplyDone) {
    loop.exec();
    // The application is quitting: no event will come to end the wait.
    if (!ReplyDone) {
      aborted_ = true;
      Timer1Timer();
    }
  }
  loop_ = nullptr;
}

bool ConsoleTransfer::WaitReply() {
  Wait(timing_.replyTimeout, true);
  return !ReplyTimedOut;
}

void ConsoleTransfer::Pause(milliseconds time) { Wait(time, false); }

void ConsoleTransfer::Abort(std::function<void()> then) {
  if (!running_) {
    if (then) then();
    return;
  }
  aborted_ = true;
  if (then) afterAbort_ = std::move(then);
  if (loop_ != nullptr) Timer1Timer();
}

void ConsoleTransfer::CloseCommPort() { CommPort1.setOpen(false); }

void ConsoleTransfer::sendBlock(int block) {
  const std::span<const std::uint8_t> bytes =
      std::as_const(image_).range(blockRange(static_cast<std::size_t>(block)));
  CommPort1.Write(bytes.data(), kTransferBlockSize);
}

void ConsoleTransfer::readBlock(int block) {
  const std::span<std::uint8_t> bytes = image_.range(blockRange(static_cast<std::size_t>(block)));
  CommPort1.Read(bytes.data(), kTransferBlockSize);
}

bool ConsoleTransfer::FindConsolePort(int Mode) {
  for (int k = kFirstProbedPort; k <= kLastProbedPort; ++k) {
    if (aborted_) return false;
    // Our own open port counts as present, so a console found before is found again.
    if (!comPortExists(k)) continue;
    CommPort1.setOpen(false);
    CommPort1.setComNumber(k);
    CommPort1.setDTR(true);
    CommPort1.setRTS(true);
    CommPort1.setOpen(true);
    if (Mode == kWriteMode) {
      sendBlock(0);
    } else {
      CommPort1.WriteByte(kReadRequest);
    }
    if (WaitReply()) {
      if (Mode == kReadMode) readBlock(0);
      return true;
    }
  }
  return false;
}

bool ConsoleTransfer::findConsole(int mode, const QString& noConsole) {
  window_.setBusyCursor(true);
  window_.setStatusText(kSearchStatus);
  if (!FindConsolePort(mode)) {
    message(noConsole, kNoConsoleCaption, MsgIcon::Error);
    return false;
  }
  window_.setBusyCursor(false);
  return true;
}

void ConsoleTransfer::reportLostLink() {
  Timer1.stop();
  window_.setProgressVisible(false);
  message(kLostLink, kErrorCaption, MsgIcon::Error);
}

bool ConsoleTransfer::prepareMenuBank(QByteArray& bank, int panelCount) {
  bank.clear();
  ConfigState& state = window_.configState();
  if (!state.RecoveryMode && !state.WriteScenarios) return true;
  QFile file(menuBankPath_);
  QString problem;
  if (!file.exists()) {
    problem = kBankMissing + menuBankPath_;
  } else if (file.size() != kMenuBankFileSize) {
    problem = bankSizeMessage(menuBankPath_, file.size());
  } else {
    if (!file.open(QIODevice::ReadOnly)) {
      throw Error(
          QStringLiteral("Cannot open file \"%1\". %2").arg(menuBankPath_, file.errorString()));
    }
    bank = file.readAll();
    if (bank.size() != kMenuBankFileSize) {
      throw Error(
          QStringLiteral("Cannot read file \"%1\". %2").arg(menuBankPath_, file.errorString()));
    }
    // Encoded before anything is sent: a stored value that does not convert stops the write
    // while the console still holds its old configuration.
    EncodeScenarios(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(bank.data()),
                                            static_cast<std::size_t>(bank.size())),
                    *state.ConfigIni, panelCount);
    return true;
  }
  message(problem, kErrorCaption, MsgIcon::Error);
  bank.clear();
  // The recovery send is the bank itself: without it nothing is sent.
  if (state.RecoveryMode) return false;
  // As for a missing bank: the configuration goes without it.
  state.WriteScenarios = false;
  return true;
}

bool ConsoleTransfer::writeBlocks(int first, int last) {
  for (int block = first; block <= last; ++block) {
    sendBlock(block);
    if (!WaitReply()) return false;
    window_.setProgressVisible(true);
    window_.setProgressPosition(progressPosition(block));
    Pause(timing_.writePause);
  }
  return true;
}

void ConsoleTransfer::restoreAfterWrite() {
  Timer1.stop();
  window_.setProgressVisible(false);
  window_.setStatusText(QString());
  window_.setFileActionsEnabled(true, true);
  window_.setScreensEnabled(true);
  window_.setBusyCursor(false);
}

void ConsoleTransfer::restoreAfterRead() {
  Timer1.stop();
  window_.setProgressVisible(false);
  window_.setStatusText(QString());
  window_.setFileActionsEnabled(true, false);
  window_.setBusyCursor(false);
}

void ConsoleTransfer::WriteConfigExecute() {
  ConfigState& state = window_.configState();
  if (running_ || !state.HasConfig()) return;
  const RunScope run(*this);

  if (window_.scenarioModesPresent()) state.WriteScenarios = true;
  if (state.WriteScenarios && !state.RecoveryMode && !QFileInfo::exists(menuBankPath_)) {
    message(kBankMissing + menuBankPath_, kErrorCaption, MsgIcon::Error);
    state.WriteScenarios = false;
  }

  ReplyMode = kWriteMode;
  const EncodeSummary summary = BuildConfigImage(image_, *state.ConfigIni, window_.encoderSource(),
                                                 state.SiblingPath(".bin"));
  QByteArray bank;
  if (!prepareMenuBank(bank, summary.panelCount)) return;

  CommPort1.setBaudRate(cbr19200);
  CommPort1.setParity(paMark);
  window_.setFileActionsEnabled(false, false);
  window_.setScreensEnabled(false);
  CommPort1.PurgeIn();
  try {
    if (!findConsole(kWriteMode, kNoConsoleForWrite)) {
      restoreAfterWrite();
      return;
    }
    window_.setStatusText(kWriteStatus);
    bool linked = writeBlocks(1, kBankBlocks - 1);
    if (linked && !bank.isEmpty()) {
      CommPort1.PurgeIn();
      window_.setStatusText(kWriteMenuStatus);
      // The bank goes out through the image, as the configuration did; the configuration's copy
      // is in the ".bin" file.
      image_.copyIn(0, bank);
      window_.setProgressPosition(0);
      linked = writeBlocks(0, kBankBlocks - 1);
    }
    if (!linked) {
      reportLostLink();
      restoreAfterWrite();
      return;
    }
    Timer1.stop();
    sound().play(besideProgram(kTransferSound));
    message(kWriteFinished, kInformationCaption, MsgIcon::Information);
    restoreAfterWrite();
    window_.setProgressPosition(0);
  } catch (...) {
    restoreAfterWrite();
    throw;
  }
}

void ConsoleTransfer::writeImageFile(const QString& path) const {
  saveWholeFile(path, image_.copyOut({0, static_cast<std::size_t>(kSavedImageSize)}));
}

bool ConsoleTransfer::saveRead(const QString& configFile) {
  const ImageCheck check = ValidateImage(image_);
  if (check.refused()) {
    message(check.message, check.caption, MsgIcon::Error);
    return false;
  }
  if (check.needsConfirmation() &&
      dialogs().messageBox(window_.dialogParent(), check.message, check.caption, MsgIcon::Warning,
                           MsgYes | MsgNo) != MsgYes) {
    return false;
  }

  // Names typed for the configuration open until now go to it before another is bound.
  window_.saveTypedZoneNames();
  ConfigState& state = window_.configState();
  state.Bind(configFile);
  ImageDecoder(image_, *check.layout, *state.ConfigIni).DecodeAll();

  // The archives are named after the configuration, without its extension (".cnf").
  const QString base = configFile.left(configFile.size() - 4);
  ExportFailureArchive(image_, base);
  ExportFireArchive(image_, base);

  window_.openConfiguration(configFile);
  return true;
}

void ConsoleTransfer::ReadConfigExecute() {
  if (running_) return;
  const RunScope run(*this);
  ConfigState& state = window_.configState();

  ReplyMode = kReadMode;
  window_.hideScreens();
  window_.setFileActionsEnabled(false, false);
  CommPort1.setBaudRate(cbr19200);
  CommPort1.setParity(paMark);
  try {
    if (!findConsole(kReadMode, kNoConsoleForRead)) {
      restoreAfterRead();
      return;
    }
    window_.setStatusText(kReadStatus);
    int counter = 0;
    for (int block = 1; block < kMemoryBlocks; ++block) {
      if (block == kBankBlocks) {
        window_.setStatusText(kReadMenuStatus);
        window_.setProgressPosition(0);
        counter = 0;
      }
      CommPort1.WriteByte(kReadRequest);
      if (!WaitReply()) {
        // What came so far is kept; a file that cannot be written is reported after the link.
        std::exception_ptr fileError;
        try {
          writeImageFile(kBrokenReadFile);
        } catch (...) {
          fileError = std::current_exception();
        }
        reportLostLink();
        restoreAfterRead();
        if (fileError) std::rethrow_exception(fileError);
        return;
      }
      readBlock(block);
      window_.setProgressVisible(true);
      window_.setProgressPosition(progressPosition(counter));
      Pause(timing_.readPause);
      ++counter;
    }
    Timer1.stop();
    sound().play(besideProgram(kTransferSound));
    window_.setProgressVisible(false);
    window_.setProgressPosition(0);
    window_.setStatusText(QString());

    if (dialogs().messageBox(window_.dialogParent(), kReadFinishedSave, kInformationCaption,
                             MsgIcon::Information, MsgYes | MsgNo) != MsgYes) {
      restoreAfterRead();
      return;
    }
    const QString chosen = dialogs().saveFileName(window_.dialogParent(), window_.saveDialog());
    if (chosen.isEmpty()) {
      restoreAfterRead();
      return;
    }
    const QString configFile = newConfigPath(chosen);
    const QString binFile = siblingPath(configFile, QStringLiteral(".bin"));
    state.ConfigPath = binFile;
    writeImageFile(binFile);
    if (!saveRead(configFile)) restoreAfterRead();
  } catch (...) {
    restoreAfterRead();
    throw;
  }
}

}  // namespace kalvo
