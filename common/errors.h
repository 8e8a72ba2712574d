#pragma once

#include <QString>
#include <stdexcept>

namespace kalvo {

// The caption of the programs' error messages.
inline const QString kErrorCaption = QStringLiteral("ОШИБКА");

// An error whose message is shown to the user as it stands (by the handler guard) and ends the
// action where it was raised.
class Error : public std::runtime_error {
 public:
  explicit Error(const QString& message);
  QString message() const { return message_; }

 private:
  QString message_;
};

// A file could not be written: "Unable to write to <path>".
class FileWriteError : public Error {
 public:
  explicit FileWriteError(const QString& path);
};

// Text that is not a number where a number is required: "'<text>' is not a valid integer value".
class ConvertError : public Error {
 public:
  explicit ConvertError(const QString& text);
};

// Integer conversion of text as the configuration files and the screens use it: optional blanks
// before, an optional sign, decimal digits or hexadecimal after "$" or "0x"; nothing after.
bool tryStrToInt(const QString& text, int& value);
int strToInt(const QString& text);  // throws ConvertError
int strToIntDef(const QString& text, int defaultValue);

}  // namespace kalvo
