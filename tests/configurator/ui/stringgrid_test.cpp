/*
 * Tests StringGrid, a table whose numbers count a fixed heading row as row 0 while the underlying
 * view holds only the data rows, so grid row r is view row r − 1. The tests cover cell addressing,
 * a padded heading fitted to its column's width, rows opened through openRowsWith with editor
 * failures reported by the fake dialogs, fixed-column and editing flags, and typed keys passing
 * through OnKeyPress and a Windows-1251 filter. The last test checks setComboText, which sets a
 * combo box's text from code.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include "configurator/ui/controls.h"
#include "configurator/ui/stringgrid.h"
#include "tests/support/fakeservices.h"

namespace kalvo {
namespace {

// Cells and setCells take the column first, then the row; a grid built as (3, 5) has 3 columns and
// 5 rows, the heading row plus 4 data rows.
TEST(StringGridTest, KeepsTheFixedHeadingRowInItsNumbers) {
  StringGrid grid(3, 5);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.rowCount(), 4);  // data rows only
  EXPECT_EQ(grid.ColCount(), 3);
  grid.setCells(1, 0, QStringLiteral("  ЗАГОЛОВОК"));
  grid.setCells(1, 1, QStringLiteral("первая"));
  grid.setCells(2, 4, QStringLiteral("последняя"));
  // Valid rows run from 0 to 4, so row 5 lies outside the grid and the write leaves every cell
  // unchanged.
  grid.setCells(2, 5, QStringLiteral("за краем"));  // past the last row: ignored
  EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("  ЗАГОЛОВОК"));
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("первая"));
  // Grid row 1 is view row 0, because the heading row is not one of the view's rows.
  EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("первая"));
  EXPECT_EQ(grid.Cells(2, 4), QStringLiteral("последняя"));
  EXPECT_EQ(grid.Cells(0, 2), QString());

  // setCurrentCell takes the column first, like Cells, so this selects column 2 of row 3.
  grid.setCurrentCell(2, 3);
  EXPECT_EQ(grid.Row(), 3);
  EXPECT_EQ(grid.Col(), 2);

  // Growing the row count keeps the cells already written.
  grid.setRowCount(257);
  EXPECT_EQ(grid.RowCount(), 257);
  EXPECT_EQ(grid.Cells(2, 4), QStringLiteral("последняя"));
  grid.setColWidths(2, 122);
  EXPECT_EQ(grid.ColWidths(2), 122);
}

// A heading padded with blanks shows its padding while the column holds it, and drops it rather
// than being cut when the column narrows; the grid's own text keeps the padding either way.
TEST(StringGridTest, PaddedHeadingDropsItsPaddingInANarrowColumn) {
  StringGrid grid(2, 3);
  const QString heading = QStringLiteral("               СООБЩЕНИЕ");
  grid.setCells(1, 0, heading);
  const QFontMetrics metrics = grid.horizontalHeader()->fontMetrics();
  // Each width adds a 20-pixel margin to the text's advance, so "padded" fits the whole heading
  // and "bare" fits only the word without its leading blanks.
  const int padded = metrics.horizontalAdvance(heading) + 20;
  const int bare = metrics.horizontalAdvance(QStringLiteral("СООБЩЕНИЕ")) + 20;
  const struct {
    int width;
    QString shown;
  } cases[] = {{padded, heading}, {bare, QStringLiteral("СООБЩЕНИЕ")}, {padded + 40, heading}};
  for (const auto& c : cases) {
    grid.setColWidths(1, c.width);
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), c.shown) << c.width;
    EXPECT_EQ(grid.Cells(1, 0), heading) << c.width;
  }
  // A heading set into a column already narrow is fitted at once.
  grid.setColWidths(0, bare);
  grid.setCells(0, 0, heading);
  EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), QStringLiteral("СООБЩЕНИЕ"));
}

// A list's rows open their editor on a double-click and on Enter from either key, with any
// modifier; other keys stay the grid's. An editor that fails is reported.
TEST(StringGridTest, RowsOpenOnDoubleClickAndEnter) {
  QWidget owner;
  auto* grid = new StringGrid(2, 4, &owner);
  int opened = 0;
  bool fail = false;
  // The callback runs when a row is opened; when it throws, the exception's text is shown as a
  // message and the exception does not leave the key or click handler.
  openRowsWith(grid, &owner, [&] {
    if (fail) throw std::runtime_error("no editor");
    ++opened;
  });
  grid->setCurrentCell(1, 2);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int opens;
  } cases[] = {{Qt::Key_Return, Qt::NoModifier, 1},
               {Qt::Key_Enter, Qt::KeypadModifier, 1},
               {Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, 1},
               {Qt::Key_Down, Qt::NoModifier, 0},
               {Qt::Key_A, Qt::NoModifier, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    opened = 0;
    QTest::keyClick(grid, c.key, c.modifiers);
    EXPECT_EQ(opened, c.opens);
  }
  opened = 0;
  // The double-click is emitted directly with a model index: view row 1, which is grid row 2.
  emit grid->doubleClicked(grid->model()->index(1, 1));
  EXPECT_EQ(opened, 1);

  test::fakeDialogs().reset();
  fail = true;
  grid->setCurrentCell(1, 1);
  // With `fail` set, the thrown text "no editor" reaches the fake dialogs instead of propagating
  // out of keyClick.
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_EQ(test::fakeDialogs().messages.size(), 1u);
  EXPECT_EQ(test::fakeDialogs().messages.front().text, QStringLiteral("no editor"));
  // A second failure, this time from a double-click, adds its own message rather than being merged
  // with the first.
  emit grid->doubleClicked(grid->model()->index(0, 1));
  EXPECT_EQ(test::fakeDialogs().messages.size(), 2u);
}

TEST(StringGridTest, FixedColumnAndEditingFlags) {
  StringGrid grid(2, 4);
  // Column 0 becomes fixed, so its items can be neither edited nor selected; setEditing switches
  // only the editable flag of the other columns and the view's edit triggers.
  grid.setFixedCols(1);
  grid.setEditing(true);
  grid.setCells(0, 1, QStringLiteral("001 (01)"));
  grid.setCells(1, 1, QStringLiteral("ЗОНА 1"));
  EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(grid.item(0, 0)->flags() & Qt::ItemIsSelectable);
  EXPECT_TRUE(grid.item(0, 1)->flags() & Qt::ItemIsEditable);
  grid.setEditing(false);
  EXPECT_FALSE(grid.item(0, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(StringGridTest, TypedKeysPassTheKeyPressHandlerAndTheEditorRefusesForeignText) {
  StringGrid grid(2, 4);
  grid.setFixedCols(1);
  grid.setEditing(true);
  QString seen;
  // The handler gets each typed character by reference: setting it to a null QChar swallows the
  // key, and assigning another character replaces it. `seen` records every key before any change.
  grid.OnKeyPress = [&](QChar& key) {
    seen += key;
    if (key == QLatin1Char('#')) key = QChar();  // swallowed
    if (key == QLatin1Char('a')) key = QLatin1Char('A');
  };
  grid.setCurrentCell(1, 2);
  // Typing a character into an editable cell opens the editor, seeded with the key as the handler
  // returned it, so 'a' arrives as 'A'.
  QTest::keyClick(&grid, Qt::Key_A, Qt::NoModifier);  // opens the editor with the replaced key
  auto* editor = grid.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // The handler swallows '#', so typing "b#c" adds only "bc".
  QTest::keyClicks(editor, QStringLiteral("b#c"));
  // Ctrl+1 produces no typed character, so neither the handler nor the editor sees it, and `seen`
  // gets no '1'.
  QTest::keyClick(editor, Qt::Key_1, Qt::ControlModifier);  // not a typed character
  EXPECT_EQ(editor->text(), QStringLiteral("Abc"));

  // Text that Windows-1251 cannot hold, or a line break, never enters the cell.
  editor->insert(QStringLiteral("\u4E2D"));
  // The whole insertion is refused, not just the line break, so 'x' and 'y' are dropped as well.
  editor->insert(QStringLiteral("x\ny"));
  EXPECT_EQ(editor->text(), QStringLiteral("Abc"));
  // Ё, Ъ and № all have Windows-1251 codes, so they are accepted.
  editor->insert(QStringLiteral("ЁЪ№"));
  EXPECT_EQ(editor->text(), QStringLiteral("AbcЁЪ№"));

  // Return commits the editor to the cell and also passes through the handler as '\r';
  // processEvents lets the commit finish before the cell is read.
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("AbcЁЪ№"));
  EXPECT_EQ(seen, QStringLiteral("ab#c\r"));
}

// setComboText selects a matching item, or sets the editable text with index −1 when nothing
// matches. It raises neither index nor text change signals, so `changes` stays 0 after all three
// calls.
TEST(ControlsTest, ComboTextFromCodeSelectsTheItemAndRaisesNoChange) {
  QComboBox box;
  box.setEditable(true);
  box.addItems({QStringLiteral("НЕТ"), QStringLiteral("-8")});
  int changes = 0;
  QObject::connect(&box, &QComboBox::currentIndexChanged, [&] { ++changes; });
  QObject::connect(&box, &QComboBox::currentTextChanged, [&] { ++changes; });
  setComboText(&box, QStringLiteral("-8"));
  EXPECT_EQ(box.currentIndex(), 1);
  setComboText(&box, QStringLiteral("-4"));
  EXPECT_EQ(box.currentIndex(), -1);
  EXPECT_EQ(box.currentText(), QStringLiteral("-4"));
  setComboText(&box, QStringLiteral("НЕТ"));
  EXPECT_EQ(box.currentIndex(), 0);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace kalvo
