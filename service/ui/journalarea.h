#pragma once

#include <QDateTime>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "service/journal/detectorstate.h"
#include "service/journal/eventrecord.h"

class QAction;
class QComboBox;
class QListWidget;

namespace kalvo {
class IniFile;
}

namespace kalvo::service {

// What the journal needs of the rest of the window.
class JournalHost {
 public:
  virtual ~JournalHost() = default;
  // The settings, for the systems registered under [АДРЕС]; null once they are closed.
  virtual IniFile* JournalSettings() = 0;
  // The printer mode: saving takes the printer lines instead of the journal.
  virtual bool PrinterMode() const = 0;
  // A frame of the newer code set (true) or of the older one: ShortFormatConsole, and the panel
  // commands PPKPOn and PPKPOff, which the newer consoles do not take.
  virtual void ConsoleCodeSet(bool shortFormat) = 0;
  // The newer consoles' debug frame: Edit2..Edit4.
  virtual void ConsoleDebugData(const DebugData& debug) = 0;
  // The tree's detector icons; null while the tree has none.
  virtual DetectorIcons* JournalDetectorIcons() = 0;
  // What the journal has to tell beside its lines, for the status line; empty: nothing.
  virtual void JournalNotice(const QString& text) = 0;
};

// The event journal at the top of the window: the drop-down list ComboBox1 (oldest line first,
// its edit field showing the newest) with the small "clear" and "help" buttons at its right; and
// the printer text list ListBox1 (fixed-pitch), which the window shows over the pages and the tree
// in the printer mode. The journal's actions live here (the window puts them into its menu):
// OpenArhiv (F3), SaveArhiv (F2), ClearBox (F8).
//
// Every frame received in good order comes to FrameReceived: BuildEventRecord turns it into its
// event record, DecodeEvent the record into a journal line; a detector switched on or off by a
// console goes to its table and its tree node (SetDetectorState).
class JournalArea : public QWidget {
  Q_OBJECT
 public:
  // helpProgram: the window's help action, for the small help button.
  JournalArea(QAction* helpProgram, JournalHost& host, QWidget* parent = nullptr);

  QAction* OpenArhiv() const { return OpenArhiv_; }
  QAction* SaveArhiv() const { return SaveArhiv_; }
  QAction* ClearBox() const { return ClearBox_; }

  void FrameReceived(const ReceivedFrame& frame);
  // The frame's event record; also the code set and the debug data it carries.
  QString BuildEventRecord(const ReceivedFrame& frame);
  // Journals the record's line, then writes the detector state of an on or off event. A record
  // that is not 12 characters is not journalled and is counted in the status line.
  void DecodeEvent(const QString& record);
  // Tree icon and detector table. A table that cannot be written is named in the status line
  // (the line is journalled all the same).
  void SetDetectorState(const DetectorSwitch& change);

  void ClearBoxExecute();
  void OpenArhivExecute();
  void SaveArhivExecute();

  // Journal lines: appended last, the edit field shows the newest.
  void AppendJournalLine(const QString& line);
  QStringList JournalLines() const;
  // Printer lines: appended last and scrolled into view.
  void AppendPrinterLine(const QString& line);
  QStringList PrinterLines() const;

  // Frames whose record was too long to journal, since the journal was last cleared.
  int MalformedFrames() const { return malformed_; }

  // The clock of the journal lines (tests set their own).
  void setClock(std::function<QDateTime()> now) { now_ = std::move(now); }

  // ListBox1, for the window to place over the pages and the tree.
  QWidget* PrinterView() const;

 private:
  void showNotice();

  JournalHost& host_;
  std::function<QDateTime()> now_;
  int malformed_ = 0;
  QString unwrittenTable_;  // the table of the last state that could not be written

  QAction* OpenArhiv_;
  QAction* SaveArhiv_;
  QAction* ClearBox_;
  QComboBox* ComboBox1;
  QListWidget* ListBox1;
};

}  // namespace kalvo::service
