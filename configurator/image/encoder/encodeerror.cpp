#include "configurator/image/encoder/encodeerror.h"

#include "common/valueforms.h"

namespace kalvo {
namespace {

const QString kCancelled = QStringLiteral("Запись в ПУ-П отменена: ");

}  // namespace

EncodeError EncodeError::noConsole() {
  return {Kind::NoConsole,
          kCancelled + QStringLiteral("в составе комплекса ПУ-П указан как \"%1\". Пустой образ "
                                      "стёр бы конфигурацию ПУ-П.")
                           .arg(kAbsentText)};
}

EncodeError EncodeError::textAreaFull(const QString& text, const QString& what, std::size_t needed,
                                      std::size_t free, std::size_t capacity) {
  return {
      Kind::TextAreaFull,
      kCancelled + QStringLiteral("тексты сообщений не помещаются в память ПУ-П. Область текстов "
                                  "(%1 байт) переполнена: текст \"%2\" (%3) требует %4 байт, "
                                  "свободно %5. Сократите число разных текстов.")
                       .arg(capacity)
                       .arg(text, what)
                       .arg(needed)
                       .arg(free)};
}

EncodeError EncodeError::invalidValue(const QString& section, const QString& key,
                                      const QString& value) {
  return {Kind::InvalidValue,
          kCancelled + QStringLiteral("в разделе [%1] значение \"%2\" ключа \"%3\" вне "
                                      "допустимых пределов.")
                           .arg(section, value, key)};
}

EncodeError EncodeError::absentDevice(const QString& section, const QString& key,
                                      const QString& value) {
  return {Kind::AbsentDevice,
          kCancelled + QStringLiteral("в разделе [%1] шаг \"%2\" ключа \"%3\" называет прибор, "
                                      "которого нет в составе комплекса.")
                           .arg(section, value, key)};
}

EncodeError EncodeError::tableSize(int device, std::size_t rows, std::size_t expected) {
  return {Kind::TableSize,
          kCancelled + QStringLiteral("таблица извещателей %1 загружена не полностью (%2 строк "
                                      "вместо %3).")
                           .arg(deviceKey(device))
                           .arg(rows)
                           .arg(expected)};
}

}  // namespace kalvo
