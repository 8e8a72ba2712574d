#pragma once

#include <QString>

#include "common/services.h"

namespace kalvo {

class BlockExchange;
class TransferWindow;

// What the write and the read share: the exchange, the window as the transfer sees it, and the
// steps that both take.
class TransferSequence {
 protected:
  TransferSequence(BlockExchange& exchange, TransferWindow& window)
      : exchange_(exchange), window_(window) {}

  void message(const QString& text, const QString& caption, MsgIcon icon);
  // The search in `mode` with the busy cursor and the search text; without a console, `noConsole`
  // is shown and the result is false.
  bool findConsole(int mode, const QString& noConsole);
  // The link broke: the progress bar goes, then "Нет связи с ПУ-П " is shown.
  void reportLostLink();
  // The sound of a finished transfer.
  static void playFinished();

  BlockExchange& exchange_;
  TransferWindow& window_;
};

}  // namespace kalvo
