// The window's communication modes: choosing one, the start of each, and the printer capture.
#include <QTimer>
#include <algorithm>
#include <vector>

#include "common/inifile.h"
#include "common/widgets/radiogroup.h"
#include "service/commands/servicecommands.h"
#include "service/settings/servicefiles.h"
#include "service/ui/addressbox.h"
#include "service/ui/commandpages.h"
#include "service/ui/journalarea.h"
#include "service/ui/mainwindow.h"
#include "service/ui/statusline.h"
#include "service/ui/systemstree.h"

namespace kalvo::service {

namespace {

// What one capture tick takes at most; the rest waits for the next tick, so that a line that
// never stops sending cannot hold the window.
constexpr int kPrinterBytesPerTick = 64 * 1024;

}  // namespace

void TForm1::SetRemoveExecute() { RadioGroup1->setItemIndex(static_cast<int>(CommMode::Remote)); }

void TForm1::SetLocalExecute() { RadioGroup1->setItemIndex(static_cast<int>(CommMode::Local)); }

void TForm1::SetPrinterExecute() { RadioGroup1->setItemIndex(static_cast<int>(CommMode::Printer)); }

void TForm1::ConectExecute() {
  const int index = CommunicationMode();
  const auto mode = static_cast<CommMode>(index);
  if (mode == CommMode::None) return;
  tree_->ClearTree();
  // An exchange under way ends here, and what was waiting in the queue was meant for the
  // consoles of the mode before (a command for a local console must not reach a remote bus).
  protocol_->setMode(mode);
  const int dropped = protocol_->clearQueue();
  // The command field named one of them.
  if (dropped > 0) status_->setCommandText(QString());
  switch (mode) {
    case CommMode::Remote:
      OpenRemoveExecute();
      break;
    case CommMode::Local:
      OpenLocalExecute();
      break;
    case CommMode::Printer:
      OpenPrinterExecute();
      break;
    case CommMode::None:
      break;
  }
  pages_->showDroppedCommands(dropped);
  // Stored last: a settings file that cannot be written is reported over a mode that runs. The
  // mode read at start is not written back.
  if (settings_->ReadInteger(settings::kCommunication, settings::kDevice, 0) != index) {
    settings_->WriteInteger(settings::kCommunication, settings::kDevice, index);
  }
}

void TForm1::OpenRemoveExecute() {
  Timer3->stop();
  // Whatever the local mode's exchanges left: the link unit speaks at the stored parity.
  port_->setParity(kStoredParity);
  // The tree from the systems file with each level's icon, PopupMenu1; OpenConfig off. A file
  // that stops early is reported there, and the mode starts with what it held.
  tree_->startMode(CommMode::Remote);
  showMode(CommMode::Remote);
  protocol_->setQueueState(0);
  Timer2->start();
  // Link unit 1 always; the others when they are stored as on. The queue is empty: each takes
  // the next slot and goes out in this order, one a poll tick.
  const std::vector<QueuedFrame> resets = linkUnitResets(*settings_);
  status_->setCommandText(resets.front().status);
  for (const QueuedFrame& reset : resets) {
    protocol_->QueueCommand(reset.dest, reset.code, reset.arg1, reset.arg2);
  }
}

void TForm1::OpenLocalExecute() {
  Timer3->stop();
  // The parity the local exchanges leave between address bytes.
  port_->setParity(paSpace);
  tree_->startMode(CommMode::Local);  // empty until OpenConfig, which is on now
  showMode(CommMode::Local);
  address_->setConsoleAddress(0);
  protocol_->setQueueState(0);
  Timer2->start();  // its idle ticks check the link to the console
}

void TForm1::OpenPrinterExecute() {
  tree_->startMode(CommMode::Printer);  // no tree, OpenConfig off
  showMode(CommMode::Printer);
  status_->setCommandText(QString());
  status_->setStateText(QString());
  // The printer drives the line by its handshake: DTR and RTS on, the stored parity, nothing
  // kept of what came before. A port never chosen stays closed.
  const bool reopen = portChosen_;
  port_->setOpen(false);
  port_->PurgeIn();
  port_->setDTR(true);
  port_->setRTS(true);
  port_->setParity(kStoredParity);
  if (reopen) port_->setOpen(true);
  protocol_->portReopened();
  printer_.reset();
  status_->setLamp(Lamp::ButtonFace);
  Timer2->stop();
  Timer3->start();
}

void TForm1::Timer3Timer() {
  Timer3->stop();
  std::vector<std::uint8_t> bytes;
  for (int left = kPrinterBytesPerTick; left > 0;) {
    const int waiting = std::min(port_->InCount(), left);
    if (waiting <= 0) break;
    bytes.resize(static_cast<std::size_t>(waiting));
    const int got = port_->Read(bytes.data(), waiting);
    if (got <= 0) break;
    left -= got;
    for (const QString& line :
         printer_.take(std::span(bytes).first(static_cast<std::size_t>(got)))) {
      journal_->AppendPrinterLine(line);
    }
  }
  // Another mode stops the capture; what comes then is not shown.
  if (CommunicationMode() == static_cast<int>(CommMode::Printer)) Timer3->start();
}

}  // namespace kalvo::service
