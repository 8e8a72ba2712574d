#include "configurator/ui/stringgrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>

#include "common/guard.h"
#include "configurator/ui/controls.h"

namespace kalvo {
namespace {

// The heading as set, padding included; the header shows it or, in a narrow column, without
// padding.
constexpr int kHeadingRole = Qt::UserRole;

class CellDelegate final : public QStyledItemDelegate {
 public:
  explicit CellDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->setValidator(new Cp1251Validator(line));
      const int length = maskLength(index);
      // Once the text is no longer than the mask, typing is held to the mask.
      if (length > 0) {
        connect(line, &QLineEdit::textChanged, line, [line, length](const QString& text) {
          if (text.size() <= length) line->setMaxLength(length);
        });
      }
    }
    return editor;
  }

  // A text longer than the mask (a name the decoder wrote) is shown whole and may be edited in
  // place; cutting it to the mask here would change the cell by merely opening it.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    QStyledItemDelegate::setEditorData(editor, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    const int length = maskLength(index);
    if (line != nullptr && length > 0) {
      line->setMaxLength(std::max(length, static_cast<int>(line->text().size())));
    }
  }

  // Only an edit that changes the text changes the cell.
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (line != nullptr && line->text() == index.data(Qt::EditRole).toString()) return;
    QStyledItemDelegate::setModelData(editor, model, index);
    emit grid_->cellEdited(index.column(), index.row() + 1);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::KeyPress &&
        grid_->pressKey(object, static_cast<QKeyEvent*>(event))) {
      return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
  }

 private:
  int maskLength(const QModelIndex& index) const {
    if (!grid_->OnGetEditMask) return 0;
    return StringGrid::EditMaskLength(grid_->OnGetEditMask(index.column(), index.row() + 1));
  }

  StringGrid* grid_;
};

constexpr Qt::ItemFlags kFixedFlags = Qt::ItemIsEnabled;

// Enter on a list, seen before the grid's own handling of the key; a handler that fails leaves
// the key to the grid.
class EnterOpens final : public QObject {
 public:
  EnterOpens(StringGrid* grid, QWidget* owner, std::function<void()> open)
      : QObject(grid), owner_(owner), open_(std::move(open)) {}

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    bool used = false;
    guarded(owner_, [&] {
      open_();
      used = true;
    });
    return used;
  }

 private:
  QWidget* owner_;
  std::function<void()> open_;
};

}  // namespace

StringGrid::StringGrid(int colCount, int rowCount, QWidget* parent) : QTableWidget(parent) {
  setItemDelegate(new CellDelegate(this));
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int col, int, int) { fitHeading(col); });
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setWordWrap(false);
  setEditing(false);
  setColCount(colCount);
  setRowCount(rowCount);
}

QString StringGrid::Cells(int col, int row) const {
  if (row == 0) {
    const QTableWidgetItem* head = horizontalHeaderItem(col);
    return head != nullptr ? head->data(kHeadingRole).toString() : QString();
  }
  const QTableWidgetItem* cell = item(row - 1, col);
  return cell != nullptr ? cell->text() : QString();
}

void StringGrid::setCells(int col, int row, const QString& text) {
  if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount()) return;
  if (row == 0) {
    QTableWidgetItem* head = horizontalHeaderItem(col);
    if (head == nullptr) {
      head = new QTableWidgetItem;
      setHorizontalHeaderItem(col, head);
    }
    head->setData(kHeadingRole, text);
    fitHeading(col);
    return;
  }
  cellItem(col, row)->setText(text);
}

int StringGrid::widthToHold(int col, const QStringList& texts, int textWidth) const {
  for (const QString& text : texts)
    textWidth = std::max(textWidth, fontMetrics().horizontalAdvance(text));
  // A cell's text keeps the focus frame's margin and a pixel each side; the grid line takes one.
  const int room = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1;
  return std::max(headingWidth(col), textWidth + room);
}

int StringGrid::headingWidth(int col) const {
  const QTableWidgetItem* head = horizontalHeaderItem(col);
  if (head == nullptr) return 0;
  const QHeaderView* header = horizontalHeader();
  // The header's margin and a pixel each side of the text; the section's line takes one.
  const int room =
      2 * (header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 1) + 1;
  return header->fontMetrics().horizontalAdvance(head->data(kHeadingRole).toString()) + room;
}

// The headings are padded with leading blanks to sit in the middle of their columns; a column too
// narrow for the padded text shows the heading without its padding rather than cut.
void StringGrid::fitHeading(int col) {
  QTableWidgetItem* head = horizontalHeaderItem(col);
  if (head == nullptr) return;
  const QString text = head->data(kHeadingRole).toString();
  head->setText(headingWidth(col) <= columnWidth(col) ? text : text.trimmed());
}

QTableWidgetItem* StringGrid::cellItem(int col, int row) {
  QTableWidgetItem* cell = item(row - 1, col);
  if (cell == nullptr) {
    cell = itemPrototype()->clone();
    if (col < fixedCols_) {
      cell->setFlags(kFixedFlags);
      cell->setBackground(palette().button());
      cell->setForeground(palette().buttonText());
    }
    setItem(row - 1, col, cell);
  }
  return cell;
}

void StringGrid::setRowCount(int rows) {
  QTableWidget::setRowCount(rows > 1 ? rows - 1 : 0);
  updateFlags();
}

void StringGrid::setColCount(int cols) {
  setColumnCount(cols);
  updateFlags();
}

void StringGrid::setCurrentCell(int col, int row) { QTableWidget::setCurrentCell(row - 1, col); }

void StringGrid::setFixedCols(int cols) {
  fixedCols_ = cols;
  updateFlags();
}

void StringGrid::setEditing(bool on) {
  editing_ = on;
  setEditTriggers(on ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed
                     : QAbstractItemView::NoEditTriggers);
  updateFlags();
}

// Fixed cells exist as label items from the start; the others take the prototype's flags when
// they are first written or edited.
void StringGrid::updateFlags() {
  auto* prototype = new QTableWidgetItem;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (editing_) flags |= Qt::ItemIsEditable;
  prototype->setFlags(flags);
  setItemPrototype(prototype);  // the table owns it and deletes the previous one
  for (int row = 1; row < RowCount(); ++row) {
    for (int col = 0; col < columnCount(); ++col) {
      QTableWidgetItem* cell = item(row - 1, col);
      if (col < fixedCols_) {
        cellItem(col, row)->setFlags(kFixedFlags);
      } else if (cell != nullptr) {
        cell->setFlags(flags);
      }
    }
  }
}

int StringGrid::EditMaskLength(const QString& mask) {
  const qsizetype end = mask.indexOf(QLatin1Char(';'));
  return static_cast<int>(end < 0 ? mask.size() : end);
}

bool StringGrid::pressKey(QObject* target, QKeyEvent* event) {
  if (!OnKeyPress || inKeyPress_) return false;
  const QString text = event->text();
  if (text.size() != 1) return false;
  if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
    return false;
  }
  const QChar typed = text.front();
  QChar key = typed;
  OnKeyPress(key);
  if (key == typed) return false;
  if (key.isNull()) return true;
  QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), QString(key),
                     event->isAutoRepeat(), static_cast<quint16>(event->count()));
  inKeyPress_ = true;
  QCoreApplication::sendEvent(target, &replaced);
  inKeyPress_ = false;
  return true;
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
  // While a cell is edited, keys reach the grid only after its editor saw them (Enter, Escape).
  if (state() != EditingState && pressKey(this, event)) return;
  QTableWidget::keyPressEvent(event);
}

void openRowsWith(StringGrid* grid, QWidget* owner, std::function<void()> open) {
  QObject::connect(grid, &QAbstractItemView::doubleClicked, owner, guard(owner, open));
  grid->installEventFilter(new EnterOpens(grid, owner, std::move(open)));
}

}  // namespace kalvo
