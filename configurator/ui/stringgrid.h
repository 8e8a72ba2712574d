#pragma once

#include <QTableWidget>
#include <functional>

namespace kalvo {

// A text grid with the row numbers the screens work with: row 0 is the fixed heading row, row 1
// the first data row. Row counts include the heading row, as the screens count them (257 rows are
// the heading and 256 data rows). Column 0 may be a fixed column (FixedCols 1): its cells are
// labels that the user can neither select nor edit.
//
// Beware: setRowCount hides QTableWidget::setRowCount and counts the heading row too.
class StringGrid : public QTableWidget {
  Q_OBJECT
 public:
  StringGrid(int colCount, int rowCount, QWidget* parent = nullptr);

  QString Cells(int col, int row) const;
  void setCells(int col, int row, const QString& text);

  int RowCount() const { return rowCount() + 1; }
  void setRowCount(int rows);
  int ColCount() const { return columnCount(); }
  void setColCount(int cols);
  int ColWidths(int col) const { return columnWidth(col); }
  void setColWidths(int col, int width) { setColumnWidth(col, width); }
  // The width at which column `col` shows its heading with its padding, each of `texts` and a
  // text `textWidth` pixels wide whole.
  int widthToHold(int col, const QStringList& texts, int textWidth = 0) const;

  // The current cell: Row() 0 when there is none.
  int Row() const { return currentRow() + 1; }
  int Col() const { return currentColumn(); }
  void setCurrentCell(int col, int row);

  void setFixedCols(int cols);
  // The user may edit the cells in place (not the fixed ones); typed text is limited to what the
  // configuration files can hold.
  void setEditing(bool on);

  // Called with every character typed into the grid, also while a cell's editor is open (Enter,
  // Backspace and Escape included, keys with Ctrl or Alt not). The handler may replace the
  // character, or swallow it by setting it to QChar().
  std::function<void(QChar& key)> OnKeyPress;

  // Asked for the edit mask of a cell when its editor opens. The screens' masks are runs of
  // positions that take any character ("CCCCCCCCCCCC;0; ": twelve), so typing makes the text at
  // most that long; an empty mask sets no limit. A longer text already in the cell is shown whole
  // and may be edited in place; once cut down to the mask's length, it is held to the mask.
  std::function<QString(int col, int row)> OnGetEditMask;
  // Number of character positions of such a mask: what stands before the first ';'.
  static int EditMaskLength(const QString& mask);

  // Used by the cell editor: true when the key was swallowed or replaced (and the replacement
  // sent to target).
  bool pressKey(QObject* target, QKeyEvent* event);

 signals:
  // The user's edit of a cell ended with a text other than the cell's (row 1 the first data row).
  // Opening and leaving an editor without a change raises nothing.
  void cellEdited(int col, int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTableWidgetItem* cellItem(int col, int row);
  void updateFlags();
  int headingWidth(int col) const;  // the heading with its padding
  void fitHeading(int col);

  int fixedCols_ = 0;
  bool editing_ = false;
  bool inKeyPress_ = false;
};

// A list whose rows open an editor: a double-click on a row and Enter on the grid both run `open`,
// through the handler guard of `owner` (the screen that shows the list).
void openRowsWith(StringGrid* grid, QWidget* owner, std::function<void()> open);

}  // namespace kalvo
