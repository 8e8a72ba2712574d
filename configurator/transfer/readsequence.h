#pragma once

#include <QString>

#include "configurator/transfer/transfersequence.h"

namespace kalvo {

// The read of the console's whole memory (F8): the console is searched for, the 1,023 blocks
// after the probe's come in, and when the user saves them, the image file, the configuration
// decoded from the memory with its detector tables and the two archive texts are written beside
// the chosen name and the new configuration is opened. A read that breaks off leaves what came
// in "input.bin" in the current folder.
class ReadSequence : private TransferSequence {
 public:
  ReadSequence(BlockExchange& exchange, TransferWindow& window)
      : TransferSequence(exchange, window) {}
  // A file error or an error of the decoding restores the window's states and is then thrown on
  // to the handler guard.
  void Run();

 private:
  // The first 65,535 bytes of the memory, replacing the file whole.
  void writeImageFile(const QString& path) const;
  // The configuration of a finished read, whose image file is written: decoded from the memory
  // into `configFile` and its detector tables, the archives exported beside it, and the
  // configuration opened. False when the image holds no configuration to decode (the user was
  // told) or the user declined a doubtful one.
  bool saveRead(const QString& configFile);
  // The window's states after a read that did not open a configuration.
  void restore();
};

}  // namespace kalvo
