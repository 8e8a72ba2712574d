#pragma once

#include <QString>
#include <QTemporaryDir>

namespace kalvo::test {

// The largest configuration in a temporary folder, written once: the console and eight panels of
// 8 lines, every detector with a 20-character text (as many distinct texts as the text area
// holds, the rest repeated within their device), every zone named with a name as long as the
// console keeps (16 characters), every relay, module, direction, smoke output and scenario step in
// use. Its files are "largest.cnf" and "largest.tb0" to "largest.tb8".
class LargestConfig {
 public:
  static constexpr int kDevices = 9;
  static constexpr int kLines = 8;

  LargestConfig();
  QString path() const { return dir_.filePath(QStringLiteral("largest.cnf")); }

  // The name of zone `zone`; numbers above 256 give names that no zone has.
  static QString zoneName(int zone);

 private:
  QTemporaryDir dir_;
};

}  // namespace kalvo::test
