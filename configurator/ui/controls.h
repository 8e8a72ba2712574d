#pragma once

#include <QString>
#include <QStringList>
#include <QValidator>

class QComboBox;
class QFontMetrics;

namespace kalvo {

// Refuses text that the configuration files cannot hold: a character outside Windows-1251, a line
// break (it would split an INI line) or a NUL. Put on every field whose typed text reaches a file.
class Cp1251Validator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// A Cp1251Validator that also turns the text to upper case (Windows-1251 rules) and holds it to
// maxLength characters. Text set from code may be longer (a file edited by hand): allowLength
// lets the user edit such a text without first cutting it down.
class UpperCaseValidator : public Cp1251Validator {
  Q_OBJECT
 public:
  UpperCaseValidator(int maxLength, QObject* parent = nullptr);
  void allowLength(int length) { allowance_ = length; }
  State validate(QString& input, int& pos) const override;

 private:
  int maxLength_;
  int allowance_ = 0;
};

// The Tag of a control: a number that the screens keep on it (the slot of a module box).
int Tag(const QObject* control);
void setTag(QObject* control, int tag);

// Sets the text of a combo box as the screens expect from code: the matching item is selected
// (none when no item matches, the text standing in the edit field of an editable box), and no
// change signal of the box is raised.
void setComboText(QComboBox* box, const QString& text);

// A combo box of the screens' lists: it takes only its own entries and is at least as wide as
// `characters` of its texts (capitalsWidth).
QComboBox* makeListBox(QWidget* parent, const QString& name, int characters);

// The width of a combo box whose field shows a text `textWidth` pixels wide whole, in the box's
// style (an editable box's line edit keeps 2 pixels free each side, a list's label 1).
int comboWidthFor(const QComboBox* box, int textWidth);
int comboWidthFor(const QComboBox* box, const QString& text);
// The width of `count` upper-case Cyrillic letters of average width: the room that so many
// characters of a name or a message take.
int capitalsWidth(const QFontMetrics& metrics, int count);
// Makes a box at least wide enough for the widest of `texts`, whatever entries it holds now.
void holdWidest(QComboBox* box, const QStringList& texts);
// Makes a box at least wide enough for `characters` of a name or message.
void holdCharacters(QComboBox* box, int characters);
// Replaces a box's entries and selects entry `index` (-1 for none), raising no change signal.
void refillBox(QComboBox* box, const QStringList& items, int index);

}  // namespace kalvo
