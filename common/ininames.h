#pragma once

// Internal to common/ (the INI document): not for use outside it.
//
// Names and fields of an INI line as bytes: blanks, case folding, the Windows-1251 bytes that a
// field may hold, and the index of folded names. What every read and write passes through is
// inline here, so that the document's loops keep it in line.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <vector>

#include "common/textcodec.h"

namespace kalvo::ini {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The part of text[begin, end) without blanks around it.
inline void trimRange(const QByteArray& text, qsizetype& begin, qsizetype& end) {
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
}

QByteArray trimmedBytes(const QByteArray& bytes);

inline QString trimmedText(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

// Names are compared trimmed and without case.
QString fold(const QString& name);

// The same for a name read from the file, straight from its bytes: each Windows-1251 character
// folds on its own.
QString foldBytes(const char* data, qsizetype size);

// The key names of a file repeat from section to section ("ТИП", "ЗОНА"...): one folded string
// serves every line of one name.
class FoldedKeys {
 public:
  QString of(const char* data, qsizetype size) {
    const QByteArrayView raw(data, size);
    for (Entry& e : entries_) {
      if (e.raw == raw) return e.folded;
    }
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    e.raw = raw;
    e.folded = foldBytes(data, size);
    return e.folded;
  }

 private:
  struct Entry {
    QByteArrayView raw;  // into the bytes being read
    QString folded;
  };
  std::array<Entry, 8> entries_;
  std::size_t next_ = 0;
};

// The byte of each character below U+0460 (all that Windows-1251 holds but a few signs) as a
// field may hold it: 0 for a character without a byte or one that would change the file's
// structure (a line break, a NUL; in a name '=', '[' or ']'). One look-up a character: every
// write passes its key and value through here.
struct FieldBytes {
  static constexpr char16_t kSize = 0x460;
  std::array<unsigned char, kSize> value{};
  std::array<unsigned char, kSize> name{};
  FieldBytes() {
    for (char16_t c = 0; c < kSize; ++c) {
      value[c] = c < 0x80 ? static_cast<unsigned char>(c) : cp1251::toByte(QChar(c));
      name[c] = value[c];
    }
    for (const char c : {'\r', '\n'}) value[static_cast<unsigned char>(c)] = 0;
    for (const char c : {'\r', '\n', '=', '[', ']'}) name[static_cast<unsigned char>(c)] = 0;
  }
};

// Appends text as Windows-1251 bytes; false when a character would change the file's structure
// (a line break, a NUL; in a name '=', '[' or ']') or has no byte.
inline bool appendField(QByteArray& out, QStringView text, bool isName) {
  static const FieldBytes fieldBytes;
  const auto& table = isName ? fieldBytes.name : fieldBytes.value;
  const qsizetype start = out.size();
  out.resize(start + text.size());
  char* bytes = out.data() + start;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const unsigned char b = u < FieldBytes::kSize ? table[u] : cp1251::toByte(c);
    if (b == 0) return false;
    *bytes++ = static_cast<char>(b);
  }
  return true;
}

// Appends the key of a key line: trimmed, not empty, not what reads as a comment.
inline bool appendKey(QByteArray& out, const QString& key) {
  const QString trimmed = trimmedText(key);
  return !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')) &&
         appendField(out, trimmed, true);
}

// A name as the program passes it, with its folded form for lookups and, for a section once a
// write needs it, its header line (the name as given: a section name may end in a blank).
struct IniName {
  QString name;
  QString folded;
  bool checked = false;
  bool writable = false;
  QByteArray header;
};

// The names a program passes come over and over (the keys of a table, one section for several
// keys): their forms are kept for the next calls.
template <std::size_t kEntries>
class NameCache {
 public:
  const QString& folded(const QString& name) { return find(name).folded; }

  // The header line of the section of that name; null when it cannot be written.
  const QByteArray* header(const QString& name) {
    IniName& e = find(name);
    if (!e.checked) {
      e.checked = true;
      e.header.reserve(name.size() + 2);
      e.header.append('[');
      e.writable = !trimmedText(name).isEmpty() && appendField(e.header, name, true);
      e.header.append(']');
    }
    return e.writable ? &e.header : nullptr;
  }

 private:
  IniName& find(const QString& name) {
    for (IniName& e : entries_) {
      // The same string passed again (a name constant) is found without comparing its text.
      if (e.name.size() == name.size() &&
          (e.name.constData() == name.constData() || e.name == name)) {
        return e;
      }
    }
    IniName& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    e = IniName{name, fold(name), false, false, {}};
    return e;
  }

  std::array<IniName, kEntries> entries_;
  std::size_t next_ = 0;
};

// Index of folded names. Qt's string hash (SipHash where the processor's AES is not used) was
// most of the time of a long run of writes; this one is a seeded FNV-1a over the UTF-16 units.
inline std::size_t nameHash(const QString& name) {
  static const auto seed = static_cast<std::size_t>(qGlobalQHashSeed());
  std::size_t h = 14695981039346656037ULL ^ seed;
  for (const QChar c : name) {
    h ^= c.unicode();
    h *= 1099511628211ULL;
  }
  return h;
}

// Where each folded name is first found (a section in the document, a key in its section). The
// names stay where they are; the index keeps a hash and a position per name in one open-addressed
// array, so that a long run of new keys (a decoded image) adds no allocation per key.
class NameIndex {
 public:
  void clear() {
    slots_.clear();
    used_ = 0;
  }

  void reserve(std::size_t names) {
    std::size_t size = 16;
    while (size < 2 * names) size *= 2;
    if (size > slots_.size()) rehash(size);
  }

  // The position of the name, or -1; nameAt(position) gives the name stored there.
  template <typename NameAt>
  int find(const QString& folded, std::size_t hash, const NameAt& nameAt) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.position < 0) return -1;
      if (slot.hash == hash && nameAt(slot.position) == folded) return slot.position;
    }
  }

  // Adds a name that find() did not find.
  void add(std::size_t hash, int position) {
    if (2 * (used_ + 1) > slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
    place(hash, position);
    ++used_;
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    int position = -1;
  };

  void place(std::size_t hash, int position) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].position >= 0) i = (i + 1) & mask;
    slots_[i] = Slot{hash, position};
  }

  void rehash(std::size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.position >= 0) place(slot.hash, slot.position);
    }
  }

  std::vector<Slot> slots_;  // a power of two long, at most half used
  std::size_t used_ = 0;
};

}  // namespace kalvo::ini
