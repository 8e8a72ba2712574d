#pragma once

#include <QString>
#include <QValidator>

class QComboBox;

namespace kalvo {

// Refuses text that the configuration files cannot hold: a character outside Windows-1251, a line
// break (it would split an INI line) or a NUL. Put on every field whose typed text reaches a file.
class Cp1251Validator : public QValidator {
  Q_OBJECT
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// Sets the text of a combo box as the screens expect from code: the matching item is selected
// (none when no item matches, the text standing in the edit field of an editable box), and no
// change signal of the box is raised.
void setComboText(QComboBox* box, const QString& text);

}  // namespace kalvo
