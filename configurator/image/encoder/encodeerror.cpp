/*
 * Builds the user-facing message for each kind of EncodeError and pairs it with its Kind. Every
 * message starts with the same cancellation notice, then gives the cause and, for some kinds, what
 * to change. Numbers and names are filled into the Russian templates with QString::arg. The
 * panel-gap message also picks singular or plural wording from the sizes of its two panel lists.
 */
#include "configurator/image/encoder/encodeerror.h"

#include <QStringList>

#include "complex/configkeys.h"
#include "complex/valueforms.h"

namespace kalvo {
namespace {

// Put first in every factory's message, so each error reads as the same cancelled write followed
// by its cause.
const QString kCancelled = QStringLiteral("Запись в ПУ-П отменена: ");

// Joins each panel's deviceKey in the order given, separated by ", "; an empty list gives an empty
// string.
QString panelList(const std::vector<int>& panels) {
  QStringList names;
  for (const int panel : panels) names << deviceKey(panel);
  return names.join(QStringLiteral(", "));
}

}  // namespace

EncodeError EncodeError::noConsole() {
  return {Kind::NoConsole,
          kCancelled + QStringLiteral("в составе комплекса ПУ-П указан как \"%1\". Пустой образ "
                                      "стёр бы конфигурацию ПУ-П.")
                           .arg(kAbsentText)};
}

// The first arg fills %1 with the capacity, then arg(text, what) fills %2 and %3 in one call. For
// example, capacity 1000, needed 12 and free 5 read as "(1000 байт) … требует 12 байт, свободно
// 5".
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
  // The template names the value before the key, so the arguments go section, value, key rather
  // than in parameter order.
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

EncodeError EncodeError::panelsAfterGap(const std::vector<int>& stranded,
                                        const std::vector<int>& absent) {
  // Both lists can be singular or plural on their own. For example, stranded {3} with absent {1,
  // 2} gives "прибор … указан" but "после отсутствующих".
  const bool one = stranded.size() == 1;
  const bool oneAbsent = absent.size() == 1;
  const QString panels = panelList(stranded);
  const QString gaps = panelList(absent);
  const QString where =
      (one ? QStringLiteral("прибор %1 указан") : QStringLiteral("приборы %1 указаны"))
          .arg(panels) +
      (oneAbsent ? QStringLiteral(" в составе комплекса после отсутствующего")
                 : QStringLiteral(" в составе комплекса после отсутствующих")) +
      QStringLiteral(" (\"%1\") %2. ").arg(kAbsentText, gaps);
  const QString why =
      QStringLiteral(
          "ПУ-П хранит приборы только подряд, до первого отсутствующего, поэтому "
          "извещатели, реле и шаги сценариев %1 %2 в его память не попадут. ")
          .arg(one ? QStringLiteral("прибора") : QStringLiteral("приборов"), panels);
  // The remedy names the absent panels first, then the stranded ones that could move up into their
  // places.
  const QString what = QStringLiteral("Задайте число шлейфов для %1 или перенесите %2 выше, на %3.")
                           .arg(gaps, panels,
                                oneAbsent ? QStringLiteral("место отсутствующего прибора")
                                          : QStringLiteral("места отсутствующих приборов"));
  return {Kind::PanelAfterGap, kCancelled + where + why + what};
}

// The counts go in separate arg calls after the device key. For example, 200 rows where 256 were
// expected read as "(200 строк вместо 256)".
EncodeError EncodeError::tableSize(int device, std::size_t rows, std::size_t expected) {
  return {Kind::TableSize,
          kCancelled + QStringLiteral("таблица извещателей %1 загружена не полностью (%2 строк "
                                      "вместо %3).")
                           .arg(deviceKey(device))
                           .arg(rows)
                           .arg(expected)};
}

}  // namespace kalvo
