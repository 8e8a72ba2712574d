#include "configurator/transfer/transfersequence.h"

#include "common/errors.h"
#include "common/paths.h"
#include "configurator/transfer/blockexchange.h"
#include "configurator/transfer/transfertexts.h"
#include "configurator/transfer/transferwindow.h"
#include "port/openfailure.h"

namespace kalvo {

void TransferSequence::message(const QString& text, const QString& caption, MsgIcon icon) {
  showMessage(window_.dialogParent(), text, caption, icon);
}

bool TransferSequence::findConsole(int mode, const QString& noConsole) {
  window_.setBusyCursor(true);
  window_.setStatusText(kSearchStatus);
  const RefusedPorts refused;  // a port the user may not open is named, not taken as missing
  if (!exchange_.FindConsolePort(mode)) {
    message(refused.appendTo(noConsole), kNoConsoleCaption, MsgIcon::Error);
    return false;
  }
  window_.setBusyCursor(false);
  return true;
}

void TransferSequence::reportLostLink() {
  window_.setProgressVisible(false);
  message(kLostLink, kErrorCaption, MsgIcon::Error);
}

void TransferSequence::playFinished() { sound().play(besideProgram(kTransferSound)); }

}  // namespace kalvo
