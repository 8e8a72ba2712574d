#pragma once

// Pieces the texts of the configuration files are made of, shared by the value forms and the
// section and key names. Not for use outside complex/.

#include <QString>
#include <array>
#include <cstddef>

namespace kalvo::formtext {

constexpr bool inRange(int value, int low, int high) { return value >= low && value <= high; }

// The names of a numbered run from 1 to kCount, made once: they are asked for by the hundred at
// every open and every read of a configuration. Empty outside the run.
template <int kCount, typename Make>
QString numberedName(int n, Make make) {
  static const auto names = [&make] {
    std::array<QString, static_cast<std::size_t>(kCount)> made;
    for (int i = 1; i <= kCount; ++i) made[static_cast<std::size_t>(i - 1)] = make(i);
    return made;
  }();
  return inRange(n, 1, kCount) ? names[static_cast<std::size_t>(n - 1)] : QString();
}

inline QString digits(int value, int width) {
  return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

inline QString twoDigits(int value) { return digits(value, 2); }

inline QString panelPrefix() { return QStringLiteral("ППКП"); }

}  // namespace kalvo::formtext
