#include "configurator/ui/controls.h"

#include <QComboBox>
#include <QSignalBlocker>

#include "common/textcodec.h"

namespace kalvo {

QValidator::State Cp1251Validator::validate(QString& input, int&) const {
  for (const QChar c : input) {
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull()) return Invalid;
  }
  return cp1251::canEncode(input) ? Acceptable : Invalid;
}

void setComboText(QComboBox* box, const QString& text) {
  const QSignalBlocker blocker(box);
  const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  box->setCurrentIndex(index);
  if (index < 0 && box->isEditable()) box->setEditText(text);
}

}  // namespace kalvo
