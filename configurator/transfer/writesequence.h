#pragma once

#include <QByteArray>
#include <QString>

#include "configurator/transfer/transfersequence.h"

namespace kalvo {

// The write of the open configuration into the console (F9): the image is built from the
// configuration file and what the window gathered before (the composition, the zone names and
// every present device's detector table), the console is searched for, the configuration bank
// goes out block by block, then, when the configuration has relay scenarios or the recovery send
// was accepted, the menu-text bank with the scenarios patched in. Every outcome is reported.
class WriteSequence : private TransferSequence {
 public:
  WriteSequence(BlockExchange& exchange, TransferWindow& window, QString menuBankPath);
  // A composition the console cannot hold (checkWritableComposition) is refused first, before
  // anything is shown, read, written or probed. An error of the image build, the scenario
  // encoding or a file restores the window's states and is then thrown on to the handler guard.
  void Run();

 private:
  // The menu-text bank for this write, with the scenarios patched in, or empty when the write
  // goes without it. False when the write must not start.
  bool prepareMenuBank(QByteArray& bank, int panelCount);
  // Sends blocks first..last of the image with the reply wait and pause after each; the progress
  // bar shows progressPosition(block). False when the console stopped answering.
  bool writeBlocks(int first, int last);
  // The window's states after a write, whatever its outcome.
  void restore();

  QString menuBankPath_;
};

}  // namespace kalvo
