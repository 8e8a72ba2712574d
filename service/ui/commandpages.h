#pragma once

#include <QWidget>
#include <optional>

#include "service/protocol/consoleprotocol.h"

class QLabel;
class QLineEdit;
class QTabWidget;

namespace kalvo::service {

// The pages of command buttons on the left of the window, PageControl1: "Управление"
// (TabSheet1), "Отладка" (TabSheet2, with the debug fields "ПРИЗНАК", "СТАТУС", "ЛИНИЯ":
// Label4..Label6 and the read-only Edit2..Edit4, hidden until the debug mode is on) and
// "Конфигурация" (TabSheet3).
//
// The service commands come here: their actions with their shortcuts (made here and handed to
// the window, which adds them to itself so that the shortcuts work everywhere, and to the tree's
// popup menus), their buttons on the pages (BitBtn1..BitBtn15) and their handlers
// (ControlPUExecute, ...). What they read of the window comes through narrow interfaces (the
// address fields, the command queue, the status line) given at construction.
class CommandPages : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPageCount = 3;

  explicit CommandPages(QWidget* parent = nullptr);

  int ActivePageIndex() const;
  void setActivePageIndex(int index);

  // The pages the communication mode shows: all three in the remote mode, no "Конфигурация" in
  // the local one, page 0 made active; the printer mode leaves them as they are (the printer
  // text covers them).
  void showMode(CommMode mode);

  // The debug data of the console (Edit2..Edit4 in decimal); nullopt empties the fields.
  void setDebugData(std::optional<DebugData> debug);
  void showDebugFields(bool shown);

 private:
  QTabWidget* PageControl1;
  QWidget* TabSheet1;
  QWidget* TabSheet2;
  QWidget* TabSheet3;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label6;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QLineEdit* Edit4;
};

}  // namespace kalvo::service
