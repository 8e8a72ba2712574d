#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "common/errors.h"

namespace kalvo {

// A configuration that must not reach the console. The write shows the message and sends
// nothing; the build that raised it has written neither the image nor the ".bin" file.
class EncodeError : public Error {
 public:
  enum class Kind {
    NoConsole,      // the console is "НЕТ": the image would be all 0xFF and wipe the console
    TextAreaFull,   // the texts do not fit between the zone names and 0x7FFF
    InvalidValue,   // a number in a stored value lies outside its form's range
    TableSize,      // a device's detector table came with the wrong number of rows
    AbsentDevice,   // a scenario step names a panel outside the composition
    PanelAfterGap,  // a present panel follows an absent one: the console would not hold it
  };

  EncodeError(Kind kind, const QString& message) : Error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

  static EncodeError noConsole();
  // `text` does not fit: `what` names its owner, `needed` and `free` count bytes, `capacity` is
  // the size of the whole text area.
  static EncodeError textAreaFull(const QString& text, const QString& what, std::size_t needed,
                                  std::size_t free, std::size_t capacity);
  static EncodeError invalidValue(const QString& section, const QString& key, const QString& value);
  static EncodeError tableSize(int device, std::size_t rows, std::size_t expected);
  static EncodeError absentDevice(const QString& section, const QString& key, const QString& value);
  // `stranded`: the present panels after an absent one; `absent`: the absent panels before them.
  static EncodeError panelsAfterGap(const std::vector<int>& stranded,
                                    const std::vector<int>& absent);

 private:
  Kind kind_;
};

}  // namespace kalvo
