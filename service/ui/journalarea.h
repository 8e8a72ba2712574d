#pragma once

#include <QStringList>
#include <QWidget>

class QAction;
class QComboBox;
class QListWidget;

namespace kalvo::service {

// The event journal at the top of the window: the drop-down list ComboBox1 (oldest line first,
// its edit field showing the newest) with the small "clear" and "help" buttons at its right; and
// the printer text list ListBox1 (fixed-pitch), which the window shows over the pages and the tree
// in the printer mode. The journal's actions live here (the window puts them into its menu):
// OpenArhiv (F3), SaveArhiv (F2), ClearBox (F8).
//
// Event decoding and the journal files come here: the handlers OpenArhivExecute,
// SaveArhivExecute and ClearBoxExecute, bound to the actions below, and the decoded lines
// through AppendJournalLine. Until then the actions are disabled, as an action without a
// handler is.
class JournalArea : public QWidget {
  Q_OBJECT
 public:
  // helpProgram: the window's help action, for the small help button.
  JournalArea(QAction* helpProgram, QWidget* parent = nullptr);

  QAction* OpenArhiv() const { return OpenArhiv_; }
  QAction* SaveArhiv() const { return SaveArhiv_; }
  QAction* ClearBox() const { return ClearBox_; }

  // Journal lines: appended last, the edit field shows the newest.
  void AppendJournalLine(const QString& line);
  QStringList JournalLines() const;
  // Printer lines: appended last and scrolled into view.
  void AppendPrinterLine(const QString& line);
  QStringList PrinterLines() const;

  // ListBox1, for the window to place over the pages and the tree.
  QWidget* PrinterView() const;

 private:
  QAction* OpenArhiv_;
  QAction* SaveArhiv_;
  QAction* ClearBox_;
  QComboBox* ComboBox1;
  QListWidget* ListBox1;
};

}  // namespace kalvo::service
