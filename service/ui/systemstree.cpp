#include "service/ui/systemstree.h"

#include <QAction>
#include <QGroupBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/widgets/actions.h"

namespace kalvo::service {

SystemsTree::SystemsTree(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SystemsTree"));
  OpenConfig_ = makeAction(this, "OpenConfig", QStringLiteral("Открыть конфигурацию"), Qt::Key_F4);
  OpenConfig_->setEnabled(false);

  GroupBox1 = new QGroupBox(QStringLiteral("СОСТАВ КОМПЛЕКСА"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  TreeView1 = new QTreeWidget(GroupBox1);
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* inner = new QVBoxLayout(GroupBox1);
  inner->setContentsMargins(4, 4, 4, 4);
  inner->addWidget(TreeView1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(GroupBox1);
}

}  // namespace kalvo::service
