#include "common/ininames.h"

#include <utility>

namespace kalvo::ini {
namespace {

// Case folding of the characters below U+0460 (Latin, Latin-1 and Cyrillic: all that
// Windows-1251 holds but a few signs), looked up rather than worked out for each name.
constexpr char16_t kFoldTableSize = 0x460;

const std::array<char16_t, kFoldTableSize>& foldTable() {
  static const auto table = [] {
    std::array<char16_t, kFoldTableSize> folded{};
    for (char16_t c = 0; c < kFoldTableSize; ++c) folded[c] = QChar(c).toCaseFolded().unicode();
    return folded;
  }();
  return table;
}

}  // namespace

QByteArray trimmedBytes(const QByteArray& bytes) {
  qsizetype begin = 0;
  qsizetype end = bytes.size();
  trimRange(bytes, begin, end);
  return bytes.mid(begin, end - begin);
}

QString fold(const QString& name) {
  QString text = trimmedText(name);
  const auto& table = foldTable();
  bool inTable = true;
  bool changes = false;
  // Read through a const view: a name that folds to itself is not copied.
  for (const QChar c : std::as_const(text)) {
    if (c.unicode() >= kFoldTableSize) {
      inTable = false;
      break;
    }
    changes = changes || table[c.unicode()] != c.unicode();
  }
  if (!inTable) return std::move(text).toCaseFolded();
  if (!changes) return text;
  for (QChar& c : text) c = QChar(table[c.unicode()]);
  return text;
}

QString foldBytes(const char* data, qsizetype size) {
  static const auto table = [] {
    std::array<QChar, 256> folded{};
    for (std::size_t b = 0; b < folded.size(); ++b) {
      folded[b] = cp1251::fromByte(static_cast<unsigned char>(b)).toCaseFolded();
    }
    return folded;
  }();
  QString text(size, Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < size; ++i) out[i] = table[static_cast<unsigned char>(data[i])];
  return text;
}

}  // namespace kalvo::ini
