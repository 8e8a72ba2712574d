#pragma once

#include <QLocale>
#include <vector>

namespace kalvo::test {

// The default locale changed for a scope, as on a machine set up for another country; the one
// before comes back at the end.
class ScopedLocale {
 public:
  explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~ScopedLocale() { QLocale::setDefault(saved_); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  QLocale saved_;
};

// Locales whose dates and times are not the Russian ones: month first and 12-hour times, month
// names, a two-digit year.
inline std::vector<QLocale> foreignLocales() {
  return {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c(),
          QLocale(QLocale::German, QLocale::Germany)};
}

}  // namespace kalvo::test
