#include "common/inidocument.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "common/errors.h"
#include "common/inifile.h"
#include "common/textcodec.h"

namespace kalvo {

using ini::appendField;
using ini::appendKey;
using ini::foldBytes;
using ini::FoldedKeys;
using ini::nameHash;
using ini::trimmedBytes;
using ini::trimRange;

namespace {

// Line ends as they are found, shared by every line that has one of the usual two.
const QByteArray kCrLf = QByteArrayLiteral("\r\n");
const QByteArray kLf = QByteArrayLiteral("\n");

// Length of the line end at data[pos] (a CR or an LF): CR CR LF, CR LF and LF CR are one line
// end each, as a lone CR or LF is.
qsizetype lineEndLength(const QByteArray& data, qsizetype pos) {
  const qsizetype left = data.size() - pos;
  if (data[pos] == '\r') {
    if (left >= 3 && data[pos + 1] == '\r' && data[pos + 2] == '\n') return 3;
    if (left >= 2 && data[pos + 1] == '\n') return 2;
    return 1;
  }
  if (left >= 2 && data[pos + 1] == '\r') return 2;
  return 1;
}

QByteArray sharedLineEnd(const QByteArray& data, qsizetype pos, qsizetype length) {
  if (length == 2 && data[pos] == '\r' && data[pos + 1] == '\n') return kCrLf;
  if (length == 1 && data[pos] == '\n') return kLf;
  return data.mid(pos, length);
}

QString valueOf(const IniLine& line) {
  qsizetype begin = line.text.indexOf('=') + 1;
  qsizetype end = line.text.size();
  trimRange(line.text, begin, end);
  return cp1251::decode(line.text.constData() + begin,
                        std::min<qsizetype>(end - begin, IniFile::kMaxValueLength));
}

QString keyOf(const IniLine& line) {
  const qsizetype eq = line.text.indexOf('=');
  return cp1251::decode(trimmedBytes(line.text.left(eq)));
}

// Where the name in a section header lies: after the '[', up to the ']', blanks dropped.
void headerNameRange(const QByteArray& headerText, qsizetype& begin, qsizetype& end) {
  begin = 0;
  end = headerText.size();
  trimRange(headerText, begin, end);
  ++begin;
  const qsizetype close = headerText.indexOf(']', begin);
  if (close >= 0 && close < end) end = close;
  trimRange(headerText, begin, end);
}

QString headerName(const QByteArray& headerText) {
  qsizetype begin = 0;
  qsizetype end = 0;
  headerNameRange(headerText, begin, end);
  return cp1251::decode(headerText.constData() + begin, end - begin);
}

QString foldedHeaderName(const QByteArray& headerText) {
  qsizetype begin = 0;
  qsizetype end = 0;
  headerNameRange(headerText, begin, end);
  return foldBytes(headerText.constData() + begin, end - begin);
}

// The line before an insertion point needs a line end; only the file's last line can lack one.
void terminateLineBefore(IniSection& s, std::size_t at) {
  if (at > 0 && s.lines[at - 1].eol.isEmpty()) s.lines[at - 1].eol = kCrLf;
}

}  // namespace

IniDocument::IniDocument(QString displayPath, QByteArray file, IniStore& store)
    : display_(std::move(displayPath)),
      file_(std::move(file)),
      store_(store),
      keepsChanges_(store.sharedWithOthers()) {
  load();
}

QString IniDocument::readString(const QString& section, const QString& key, const QString& def) {
  const IniLine* line = findKey(section, key);
  return line == nullptr ? def : valueOf(*line);
}

bool IniDocument::valueExists(const QString& section, const QString& key) {
  return findKey(section, key) != nullptr;
}

const IniLine* IniDocument::findKey(const QString& section, const QString& key) {
  refreshForRead();
  IniSection* s = findSection(sectionNames_.folded(section));
  if (s == nullptr) return nullptr;
  const int at = findKeyLine(*s, keyNames_.folded(key));
  return at < 0 ? nullptr : &s->lines[static_cast<std::size_t>(at)];
}

bool IniDocument::sectionExists(const QString& section) {
  refreshForRead();
  const IniSection* s = findSection(sectionNames_.folded(section));
  return s != nullptr && s->keyCount > 0;
}

QStringList IniDocument::keys(const QString& section) {
  refreshForRead();
  QStringList out;
  if (const IniSection* s = findSection(sectionNames_.folded(section))) {
    for (const IniLine& line : s->lines) {
      if (!line.foldedKey.isEmpty()) out << keyOf(line);
    }
  }
  return out;
}

QStringList IniDocument::sectionNames() {
  refreshForRead();
  QStringList out;
  for (const int i : order_) {
    const IniSection& s = sections_[static_cast<std::size_t>(i)];
    if (s.keyCount > 0) out << headerName(s.lines.front().text);
  }
  return out;
}

void IniDocument::write(const QString& section, const QString& key, const QString& value) {
  const QByteArray* header = sectionNames_.header(section);
  QByteArray line;
  line.reserve(key.size() + 1 + value.size());
  bool ok = header != nullptr && appendKey(line, key);
  if (ok) {
    line.append('=');
    ok = appendField(line, value, false);
  }
  if (!ok) {
    throw Error(QStringLiteral("Текст \"[%1] %2=%3\" нельзя записать в файл %4: недопустимые "
                               "символы")
                    .arg(section, key, value, display_));
  }
  refresh();
  guardWritable();
  change(IniChange{IniChange::Kind::Write, sectionNames_.folded(section), keyNames_.folded(key),
                   *header, std::move(line)});
}

void IniDocument::eraseSection(const QString& section) {
  refresh();
  guardWritable();
  change(IniChange{IniChange::Kind::EraseSection, sectionNames_.folded(section), {}, {}, {}});
}

void IniDocument::deleteKey(const QString& section, const QString& key) {
  refresh();
  guardWritable();
  change(IniChange{
      IniChange::Kind::DeleteKey, sectionNames_.folded(section), keyNames_.folded(key), {}, {}});
}

void IniDocument::clear() {
  emptyInMemory();
  flush();
}

void IniDocument::beginReplacement() {
  beginBatch();
  emptyInMemory();
}

void IniDocument::abandonReplacement() {
  if (batchDepth_ > 0 && --batchDepth_ > 0) return;
  pending_.clear();
  dirty_ = false;
  cleared_ = false;
  load();
}

void IniDocument::beginBatch() {
  if (batchDepth_ == 0) refresh();
  ++batchDepth_;
}

void IniDocument::endBatch(bool throwOnFailure) {
  if (batchDepth_ > 0 && --batchDepth_ > 0) return;
  if (!dirty_) return;
  if (throwOnFailure) {
    flush();
    return;
  }
  try {
    flush();
  } catch (const Error&) {
    // Best effort while unwinding: flush() has made what the file holds the truth again.
  }
}

void IniDocument::pin() {
  if (pinDepth_ == 0) refresh();
  ++pinDepth_;
}

void IniDocument::flushPending() {
  if (dirty_) flush();
}

IniSection* IniDocument::findSection(const QString& folded) {
  // A run of writes goes to one section: the last one found is looked at first.
  if (lastSection_ >= 0 && lastSection_ < static_cast<int>(sections_.size())) {
    IniSection& last = sections_[static_cast<std::size_t>(lastSection_)];
    if (last.folded.size() == folded.size() &&
        (last.folded.constData() == folded.constData() || last.folded == folded)) {
      return &last;
    }
  }
  const int at = index_.find(folded, nameHash(folded), [this](int i) -> const QString& {
    return sections_[static_cast<std::size_t>(i)].folded;
  });
  if (at < 0) return nullptr;
  lastSection_ = at;
  return &sections_[static_cast<std::size_t>(at)];
}

// Index of the first line of the key in the section, or -1.
int IniDocument::findKeyLine(IniSection& s, const QString& folded) {
  static constexpr std::size_t kScanned = 16;  // shorter sections are read through
  if (s.lines.size() <= kScanned) {
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
      const IniLine& line = s.lines[i];
      if (!line.foldedKey.isEmpty() && line.foldedKey == folded) return static_cast<int>(i);
    }
    return -1;
  }
  const auto keyAt = [&s](int i) -> const QString& {
    return s.lines[static_cast<std::size_t>(i)].foldedKey;
  };
  if (!s.indexed) {
    s.keyIndex.clear();
    s.keyIndex.reserve(static_cast<std::size_t>(s.keyCount));
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
      const QString& k = s.lines[i].foldedKey;
      if (k.isEmpty()) continue;
      const std::size_t hash = nameHash(k);
      if (s.keyIndex.find(k, hash, keyAt) < 0) s.keyIndex.add(hash, static_cast<int>(i));
    }
    s.indexed = true;
  }
  return s.keyIndex.find(folded, nameHash(folded), keyAt);
}

void IniDocument::reindex() {
  index_.clear();
  index_.reserve(sections_.size());
  lastSection_ = -1;
  order_.clear();
  for (std::size_t i = 0; i < sections_.size(); ++i) indexSection(i);
}

void IniDocument::indexSection(std::size_t i) {
  const IniSection& s = sections_[i];
  if (!s.hasHeader) return;
  const std::size_t hash = nameHash(s.folded);
  const auto nameAt = [this](int at) -> const QString& {
    return sections_[static_cast<std::size_t>(at)].folded;
  };
  if (index_.find(s.folded, hash, nameAt) >= 0) return;  // the first one wins
  index_.add(hash, static_cast<int>(i));
  order_.push_back(static_cast<int>(i));
}

void IniDocument::terminateLastLine() {
  for (auto s = sections_.rbegin(); s != sections_.rend(); ++s) {
    if (!s->lines.empty()) {
      if (s->lines.back().eol.isEmpty()) s->lines.back().eol = kCrLf;
      return;
    }
  }
}

// The document empty, to be written as such over whatever the file holds.
void IniDocument::emptyInMemory() {
  sections_.clear();
  reindex();
  pending_.clear();
  unreadable_ = false;
  dirty_ = true;
  cleared_ = true;
}

void IniDocument::guardWritable() const {
  // A file that exists but could not be read must not be replaced by what little we know.
  if (unreadable_) throw FileWriteError(display_);
}

// Makes the change in memory and, when it changes anything, writes it (now or at the end of
// the batch).
void IniDocument::change(IniChange c) {
  if (!apply(c)) return;
  // A store whose files have no other writer never needs them made again.
  if (keepsChanges_) pending_.push_back(std::move(c));
  dirty_ = true;
  if (batchDepth_ == 0) flush();
}

// True when the change changed the document.
bool IniDocument::apply(const IniChange& c) {
  switch (c.kind) {
    case IniChange::Kind::Write:
      return applyWrite(c);
    case IniChange::Kind::EraseSection: {
      const auto named = [&](const IniSection& s) { return s.hasHeader && s.folded == c.section; };
      if (std::erase_if(sections_, named) == 0) return false;
      reindex();
      return true;
    }
    case IniChange::Kind::DeleteKey: {
      IniSection* s = findSection(c.section);
      const int at = s == nullptr ? -1 : findKeyLine(*s, c.key);
      if (at < 0) return false;
      s->lines.erase(s->lines.begin() + at);
      --s->keyCount;
      s->indexed = false;
      s->keyIndex.clear();
      return true;
    }
  }
  return false;
}

bool IniDocument::applyWrite(const IniChange& c) {
  if (IniSection* s = findSection(c.section)) {
    const int existing = findKeyLine(*s, c.key);
    if (existing >= 0) {
      IniLine& line = s->lines[static_cast<std::size_t>(existing)];
      if (line.text == c.line) return false;
      line.text = c.line;
      return true;
    }
    // After the section's last key (or its header): comments and blank lines that follow
    // belong to what comes next. Only such lines move, so the key index stays right.
    std::size_t at = s->lines.size();
    while (at > 1 && s->lines[at - 1].foldedKey.isEmpty()) --at;
    terminateLineBefore(*s, at);
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at),
                    IniLine{c.line, kCrLf, c.key});
    ++s->keyCount;
    if (s->indexed) s->keyIndex.add(nameHash(c.key), static_cast<int>(at));
    return true;
  }
  terminateLastLine();
  IniSection added;
  added.lines.reserve(8);  // a detector's section, with room to grow
  added.folded = c.section;
  added.hasHeader = true;
  added.lines.push_back(IniLine{c.sectionHeader, kCrLf, QString()});
  added.lines.push_back(IniLine{c.line, kCrLf, c.key});
  added.keyCount = 1;
  sections_.push_back(std::move(added));
  indexSection(sections_.size() - 1);
  return true;
}

QByteArray IniDocument::contents() const {
  qsizetype size = 0;
  for (const IniSection& s : sections_) {
    for (const IniLine& line : s.lines) size += line.text.size() + line.eol.size();
  }
  QByteArray data;
  data.reserve(size);
  for (const IniSection& s : sections_) {
    for (const IniLine& line : s.lines) {
      data += line.text;
      data += line.eol;
    }
  }
  return data;
}

// Another program wrote the file since we read it: our changes go onto what it holds now.
void IniDocument::rebase(const QByteArray& data, const FileStamp& stamp) {
  parse(data);
  stamp_ = stamp;
  if (cleared_) {
    sections_.clear();
    reindex();
  }
  for (const IniChange& c : pending_) apply(c);
}

void IniDocument::flush() {
  const std::optional<FileStamp> written = store_.write(file_, *this);
  pending_.clear();
  dirty_ = false;
  cleared_ = false;
  if (!written) {
    // Keep memory and file in step: drop what could not be written.
    load();
    throw FileWriteError(display_);
  }
  stamp_ = *written;
}

// Picks up changes made to the file by someone else, outside batches.
void IniDocument::refresh() {
  if (batchDepth_ > 0 || dirty_) return;
  if (!(store_.stamp(file_) == stamp_)) load();
}

void IniDocument::load() {
  QByteArray data;
  unreadable_ = !store_.read(file_, data, stamp_);
  parse(data);
}

void IniDocument::parse(const QByteArray& data) {
  sections_.clear();
  // Lines that no write touches keep pointing into the bytes read.
  raw_ = data;
  sections_.emplace_back();  // lines before the first section
  FoldedKeys keys;
  qsizetype pos = 0;
  const qsizetype n = raw_.size();
  const char* bytes = raw_.constData();
  while (pos < n) {
    qsizetype end = pos;
    while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    IniLine line;
    line.text = QByteArray::fromRawData(bytes + pos, end - pos);
    if (end < n) {
      const qsizetype eolLength = lineEndLength(raw_, end);
      line.eol = sharedLineEnd(raw_, end, eolLength);
      pos = end + eolLength;
    } else {
      pos = n;
    }
    qsizetype begin = 0;
    qsizetype last = line.text.size();
    trimRange(line.text, begin, last);
    if (begin < last && line.text[begin] == '[') {
      IniSection s;
      s.hasHeader = true;
      s.folded = foldedHeaderName(line.text);
      s.lines.push_back(std::move(line));
      sections_.push_back(std::move(s));
      continue;
    }
    if (begin < last && line.text[begin] != ';') {
      const qsizetype eq = line.text.indexOf('=', begin);
      if (eq > begin && eq < last) {
        qsizetype keyBegin = begin;
        qsizetype keyEnd = eq;
        trimRange(line.text, keyBegin, keyEnd);
        line.foldedKey = keys.of(line.text.constData() + keyBegin, keyEnd - keyBegin);
        ++sections_.back().keyCount;
      }
    }
    sections_.back().lines.push_back(std::move(line));
  }
  reindex();
}

}  // namespace kalvo
