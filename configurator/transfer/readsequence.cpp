/*
 * Runs the read of the console's memory block by block over the exchange and, when the user saves
 * it, writes the image file, decodes it into the chosen configuration and exports the archives.
 * Run sets the read mode, hides the screens and probes for the console, then requests and stores
 * blocks 1 to kMemoryBlocks - 1, pausing readPause after each. The status text and the progress
 * counter start again where the menu bank begins. Every way out that opens no configuration goes
 * through restore, and an exception restores before it is thrown on.
 */
#include "configurator/transfer/readsequence.h"

#include <exception>

#include "common/paths.h"
#include "complex/configfiles.h"
#include "complex/configstate.h"
#include "configurator/image/decoder/archiveexport.h"
#include "configurator/image/decoder/imagecheck.h"
#include "configurator/image/decoder/imagedecoder.h"
#include "configurator/transfer/blockexchange.h"
#include "configurator/transfer/transfertexts.h"
#include "configurator/transfer/transferwindow.h"

namespace kalvo {

void ReadSequence::restore() {
  window_.setProgressVisible(false);
  window_.setStatusText(QString());
  window_.setFileActionsEnabled(true, false);
  window_.setBusyCursor(false);
}

void ReadSequence::writeImageFile(const QString& path) const {
  saveWholeFile(path, exchange_.Image().copyOut({0, static_cast<std::size_t>(kSavedImageSize)}));
}

bool ReadSequence::saveRead(const QString& configFile) {
  const ConfigImage& image = exchange_.Image();
  const ImageCheck check = ValidateImage(image);
  // ValidateImage decides the outcome: a refused image is reported and nothing is bound or
  // decoded, while a doubtful one goes on only on the user's Yes.
  if (check.refused()) {
    message(check.message, check.caption, MsgIcon::Error);
    return false;
  }
  if (check.needsConfirmation() &&
      dialogs().messageBox(window_.dialogParent(), check.message, check.caption, MsgIcon::Warning,
                           MsgYes | MsgNo) != MsgYes) {
    return false;
  }

  ConfigState& state = window_.configState();
  // Bound before the decode, which writes into *state.ConfigIni.
  state.Bind(configFile);
  ImageDecoder(image, *check.layout, *state.ConfigIni).DecodeAll();

  // The archives are named after the configuration, without its extension (".cnf").
  const QString base = configFile.left(configFile.size() - 4);
  // For "a/b.cnf" base is "a/b", so both archives are named from "a/b".
  ExportFailureArchive(image, base);
  ExportFireArchive(image, base);

  window_.openConfiguration(configFile);
  return true;
}

void ReadSequence::Run() {
  ConfigState& state = window_.configState();
  exchange_.ReplyMode = kReadMode;
  window_.hideScreens();
  window_.setFileActionsEnabled(false, false);
  exchange_.SetLine();
  try {
    if (!findConsole(kReadMode, kNoConsoleForRead)) {
      restore();
      return;
    }
    window_.setStatusText(kReadStatus);
    int counter = 0;
    for (int block = 1; block < kMemoryBlocks; ++block) {
      // Block kBankBlocks is the first of the menu bank: the status changes and the counter
      // restarts at 0, so the bar runs again from the left.
      if (block == kBankBlocks) {
        window_.setStatusText(kReadMenuStatus);
        window_.setProgressPosition(0);
        counter = 0;
      }
      exchange_.SendReadRequest();
      if (!exchange_.WaitReply()) {
        // What came so far is kept; a file that cannot be written is reported after the link.
        std::exception_ptr fileError;
        try {
          writeImageFile(kBrokenReadFile);
        } catch (...) {
          fileError = std::current_exception();
        }
        reportLostLink();
        restore();
        if (fileError) std::rethrow_exception(fileError);
        return;
      }
      exchange_.ReadBlock(block);
      window_.setProgressVisible(true);
      // Counter 0 gives position 0; counter 510, the last configuration block, gives (510 + 2) / 5
      // = 102, held at 100.
      window_.setProgressPosition(progressPosition(counter));
      exchange_.Pause(exchange_.Timing().readPause);
      ++counter;
    }
    playFinished();
    window_.setProgressVisible(false);
    window_.setProgressPosition(0);
    window_.setStatusText(QString());

    if (dialogs().messageBox(window_.dialogParent(), kReadFinishedSave, kInformationCaption,
                             MsgIcon::Information, MsgYes | MsgNo) != MsgYes) {
      restore();
      return;
    }
    const QString chosen = dialogs().saveFileName(window_.dialogParent(), window_.saveDialog());
    if (chosen.isEmpty()) {
      restore();
      return;
    }
    // The image file takes the configuration's name with ".bin" and becomes the state's ConfigPath
    // before it is written.
    const QString configFile = newConfigPath(chosen);
    const QString binFile = siblingPath(configFile, QStringLiteral(".bin"));
    state.ConfigPath = binFile;
    writeImageFile(binFile);
    // A refused or declined image still leaves the ".bin" file written; only the window is
    // restored.
    if (!saveRead(configFile)) restore();
  } catch (...) {
    // Any exception from the exchange, a file or the decode leaves the window usable before it
    // reaches the handler guard.
    restore();
    throw;
  }
}

}  // namespace kalvo
