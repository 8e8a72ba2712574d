#pragma once

#include <QWidget>

class QAction;
class QGroupBox;
class QTreeWidget;

namespace kalvo::service {

// The tree of systems on the right of the window: the group box "СОСТАВ КОМПЛЕКСА" (GroupBox1)
// with TreeView1 (read-only texts). Its action OpenConfig ("Открыть конфигурацию", F4) goes into
// the window's menu.
//
// The tree of systems comes here: the levels, texts and icons of each mode, the systems file,
// registration and removal (NewSystemExecute, DelSystemExecute, OpenConfigExecute), the popup
// menus PopupMenu1..PopupMenu3, TreeView1Expanding, and TreeView1Change, which fills the address
// fields (AddressFields, given at construction). Until then OpenConfig is disabled, as an action
// without a handler is.
class SystemsTree : public QWidget {
  Q_OBJECT
 public:
  explicit SystemsTree(QWidget* parent = nullptr);

  QAction* OpenConfig() const { return OpenConfig_; }

 private:
  QAction* OpenConfig_;
  QGroupBox* GroupBox1;
  QTreeWidget* TreeView1;
};

}  // namespace kalvo::service
