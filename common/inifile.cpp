#include "inifile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "errors.h"
#include "textcodec.h"

namespace kalvo {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArray trimmedBytes(const QByteArray& bytes) {
  qsizetype begin = 0;
  qsizetype end = bytes.size();
  while (begin < end && isBlank(bytes[begin])) ++begin;
  while (end > begin && isBlank(bytes[end - 1])) --end;
  return bytes.mid(begin, end - begin);
}

QString trimmedText(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

// Names are compared trimmed and without case.
QString fold(const QString& name) { return trimmedText(name).toCaseFolded(); }

struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  bool operator==(const FileStamp& o) const {
    if (exists != o.exists) return false;
    if (!exists) return true;
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileStamp stampOf(const QByteArray& nativePath) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(nativePath.constData(), &st) == 0) {
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
  }
  return stamp;
}

std::atomic<unsigned> tempCounter{0};

// Writes data to a temporary file beside path and renames it over path, so that a reader (or a
// program killed half way) only ever sees the old or the new contents.
bool writeAtomically(const QByteArray& nativePath, const QByteArray& data) {
  const qsizetype slash = nativePath.lastIndexOf('/');
  const QByteArray dir = slash >= 0 ? nativePath.left(slash + 1) : QByteArray();
  const QByteArray base = nativePath.mid(slash + 1);
  const QByteArray temp = dir + '.' + base + ".tmp" + QByteArray::number(::getpid()) + '.' +
                          QByteArray::number(tempCounter.fetch_add(1));

  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat old {};
  if (::stat(nativePath.constData(), &old) == 0) {
    ::fchmod(fd, old.st_mode & 07777);
  }
  const char* p = data.constData();
  qsizetype left = data.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= n;
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.constData(), nativePath.constData()) != 0) ok = false;
  if (!ok) ::unlink(temp.constData());
  return ok;
}

// Reads the whole file. Returns false when it exists but cannot be read.
bool readWhole(const QByteArray& nativePath, QByteArray& data) {
  data.clear();
  // Non-blocking: a named pipe (or a device) in place of the file must not hang the open; only
  // a regular file is read, and O_NONBLOCK does not change how a regular file reads.
  const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      data.clear();
      return false;
    }
    if (n == 0) break;
    data.append(chunk, n);
  }
  ::close(fd);
  return true;
}

// A name or value that would change the file's structure, or cannot be stored in it.
bool encodeField(const QString& text, bool isName, QByteArray& out) {
  for (const QChar c : text) {
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0)) return false;
    if (isName && (c == QLatin1Char('=') || c == QLatin1Char(']') || c == QLatin1Char('['))) {
      return false;
    }
  }
  return cp1251::tryEncode(text, out);
}

}  // namespace

struct IniLine {
  QByteArray text;    // without its line end
  QByteArray eol;     // "\r\n" or "\n" as found; empty only for a last line without one
  QString foldedKey;  // set for key lines
};

struct IniSection {
  QString folded;  // empty for the lines before the first section
  bool hasHeader = false;
  std::vector<IniLine> lines;  // the header line first when hasHeader
  int keyCount = 0;
};

class IniDocument {
 public:
  IniDocument(QString displayPath, QByteArray nativePath)
      : display_(std::move(displayPath)), native_(std::move(nativePath)) {
    load();
  }

  QString displayPath() const { return display_; }

  const IniLine* findKey(const QString& section, const QString& key) {
    refresh();
    IniSection* s = findSection(fold(section));
    if (s == nullptr) return nullptr;
    const QString k = fold(key);
    for (const IniLine& line : s->lines) {
      if (!line.foldedKey.isEmpty() && line.foldedKey == k) return &line;
    }
    return nullptr;
  }

  static QString valueOf(const IniLine& line) {
    const qsizetype eq = line.text.indexOf('=');
    const QByteArray raw = trimmedBytes(line.text.mid(eq + 1));
    return cp1251::decode(raw.left(IniFile::kMaxValueLength));
  }

  static QString keyOf(const IniLine& line) {
    const qsizetype eq = line.text.indexOf('=');
    return cp1251::decode(trimmedBytes(line.text.left(eq)));
  }

  bool sectionExists(const QString& section) {
    refresh();
    const IniSection* s = findSection(fold(section));
    return s != nullptr && s->keyCount > 0;
  }

  QStringList keys(const QString& section) {
    refresh();
    QStringList out;
    if (const IniSection* s = findSection(fold(section))) {
      for (const IniLine& line : s->lines) {
        if (!line.foldedKey.isEmpty()) out << keyOf(line);
      }
    }
    return out;
  }

  QStringList sectionNames() {
    refresh();
    QStringList out;
    for (auto it = order_.cbegin(); it != order_.cend(); ++it) {
      const IniSection& s = sections_[static_cast<std::size_t>(*it)];
      if (s.keyCount > 0) out << headerName(s.lines.front().text);
    }
    return out;
  }

  void write(const QString& section, const QString& key, const QString& value) {
    // The section keeps the caller's spelling (a name may end in a blank); the key is trimmed.
    QByteArray sectionBytes;
    QByteArray keyBytes;
    QByteArray valueBytes;
    const QString trimmedKey = trimmedText(key);
    if (trimmedText(section).isEmpty() || trimmedKey.isEmpty() ||
        trimmedKey.startsWith(QLatin1Char(';')) || !encodeField(section, true, sectionBytes) ||
        !encodeField(trimmedKey, true, keyBytes) || !encodeField(value, false, valueBytes)) {
      throw Error(QStringLiteral("Текст \"[%1] %2=%3\" нельзя записать в файл %4: недопустимые "
                                 "символы")
                      .arg(section, key, value, display_));
    }
    refresh();
    guardWritable();
    const QByteArray text = keyBytes + '=' + valueBytes;
    const QString k = fold(key);
    IniSection* s = findSection(fold(section));
    if (s != nullptr) {
      for (IniLine& line : s->lines) {
        if (!line.foldedKey.isEmpty() && line.foldedKey == k) {
          if (line.text == text) return;
          line.text = text;
          changed();
          return;
        }
      }
      // After the section's last key (or its header): comments and blank lines that follow
      // belong to what comes next.
      std::size_t at = s->lines.size();
      while (at > 1 && s->lines[at - 1].foldedKey.isEmpty()) --at;
      terminateLineBefore(*s, at);
      s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), IniLine{text, "\r\n", k});
      ++s->keyCount;
      changed();
      return;
    }
    terminateLastLine();
    IniSection added;
    added.folded = fold(section);
    added.hasHeader = true;
    added.lines.push_back(IniLine{'[' + sectionBytes + ']', "\r\n", QString()});
    added.lines.push_back(IniLine{text, "\r\n", k});
    added.keyCount = 1;
    sections_.push_back(std::move(added));
    reindex();
    changed();
  }

  void eraseSection(const QString& section) {
    refresh();
    const QString f = fold(section);
    const auto named = [&](const IniSection& s) { return s.hasHeader && s.folded == f; };
    if (std::none_of(sections_.begin(), sections_.end(), named)) return;
    guardWritable();
    std::erase_if(sections_, named);
    reindex();
    changed();
  }

  void deleteKey(const QString& section, const QString& key) {
    refresh();
    IniSection* s = findSection(fold(section));
    if (s == nullptr) return;
    const QString k = fold(key);
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
      if (!it->foldedKey.isEmpty() && it->foldedKey == k) {
        guardWritable();
        s->lines.erase(it);
        --s->keyCount;
        changed();
        return;
      }
    }
  }

  void clear() {
    sections_.clear();
    reindex();
    unreadable_ = false;
    dirty_ = true;
    flush();
  }

  void beginBatch() {
    if (batchDepth_ == 0) refresh();
    ++batchDepth_;
  }

  // Ends one level of batching; at the outermost level writes what is pending.
  void endBatch(bool throwOnFailure) {
    if (batchDepth_ > 0 && --batchDepth_ > 0) return;
    if (!dirty_) return;
    if (throwOnFailure) {
      flush();
      return;
    }
    try {
      flush();
    } catch (const Error&) {
      // Best effort while unwinding: what the file holds is the truth again.
      load();
    }
  }

  void flushPending() {
    if (dirty_) flush();
  }

 private:
  static QString headerName(const QByteArray& headerText) {
    QByteArray t = trimmedBytes(headerText);
    t = t.mid(1);
    const qsizetype close = t.indexOf(']');
    if (close >= 0) t.truncate(close);
    return cp1251::decode(trimmedBytes(t));
  }

  IniSection* findSection(const QString& folded) {
    const auto it = index_.constFind(folded);
    return it == index_.cend() ? nullptr : &sections_[static_cast<std::size_t>(it.value())];
  }

  void reindex() {
    index_.clear();
    order_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i) {
      if (!sections_[i].hasHeader) continue;
      if (!index_.contains(sections_[i].folded)) {
        index_.insert(sections_[i].folded, static_cast<int>(i));
        order_.push_back(static_cast<int>(i));
      }
    }
  }

  void terminateLastLine() {
    for (auto s = sections_.rbegin(); s != sections_.rend(); ++s) {
      if (!s->lines.empty()) {
        if (s->lines.back().eol.isEmpty()) s->lines.back().eol = "\r\n";
        return;
      }
    }
  }

  // The line before an insertion point needs a line end; only the file's last line can lack one.
  static void terminateLineBefore(IniSection& s, std::size_t at) {
    if (at > 0 && s.lines[at - 1].eol.isEmpty()) s.lines[at - 1].eol = "\r\n";
  }

  void guardWritable() const {
    // A file that exists but could not be read must not be replaced by what little we know.
    if (unreadable_) throw FileWriteError(display_);
  }

  void changed() {
    dirty_ = true;
    if (batchDepth_ == 0) flush();
  }

  void flush() {
    QByteArray data;
    for (const IniSection& s : sections_) {
      for (const IniLine& line : s.lines) {
        data += line.text;
        data += line.eol;
      }
    }
    if (!writeAtomically(native_, data)) {
      // Keep memory and file in step: drop what could not be written.
      dirty_ = false;
      load();
      throw FileWriteError(display_);
    }
    dirty_ = false;
    stamp_ = stampOf(native_);
  }

  // Picks up changes made to the file by someone else, outside batches.
  void refresh() {
    if (batchDepth_ > 0 || dirty_) return;
    if (!(stampOf(native_) == stamp_)) load();
  }

  void load() {
    stamp_ = stampOf(native_);
    QByteArray data;
    unreadable_ = !readWhole(native_, data);
    parse(data);
  }

  void parse(const QByteArray& data) {
    sections_.clear();
    sections_.emplace_back();  // lines before the first section
    qsizetype pos = 0;
    const qsizetype n = data.size();
    while (pos < n) {
      qsizetype end = data.indexOf('\n', pos);
      IniLine line;
      if (end < 0) {
        line.text = data.mid(pos);
        pos = n;
      } else {
        qsizetype textEnd = end;
        if (textEnd > pos && data[textEnd - 1] == '\r') --textEnd;
        line.text = data.mid(pos, textEnd - pos);
        line.eol = data.mid(textEnd, end + 1 - textEnd);
        pos = end + 1;
      }
      const QByteArray t = trimmedBytes(line.text);
      if (t.startsWith('[')) {
        IniSection s;
        s.hasHeader = true;
        s.folded = headerName(line.text).toCaseFolded();
        s.lines.push_back(std::move(line));
        sections_.push_back(std::move(s));
        continue;
      }
      const qsizetype eq = t.indexOf('=');
      if (eq > 0 && !t.startsWith(';')) {
        const QByteArray key = trimmedBytes(t.left(eq));
        if (!key.isEmpty()) {
          line.foldedKey = cp1251::decode(key).toCaseFolded();
          ++sections_.back().keyCount;
        }
      }
      sections_.back().lines.push_back(std::move(line));
    }
    reindex();
  }

  QString display_;
  QByteArray native_;
  std::vector<IniSection> sections_;
  QHash<QString, int> index_;  // first section of each name
  std::vector<int> order_;     // those sections in file order
  FileStamp stamp_;
  int batchDepth_ = 0;
  bool dirty_ = false;
  bool unreadable_ = false;
};

namespace {

// One document per file: every IniFile bound to a path shares it while any of them lives.
std::mutex registryMutex;
std::map<QByteArray, std::weak_ptr<IniDocument>> registry;

QByteArray canonicalNative(const QString& path) {
  const QFileInfo info(path);
  QString resolved = info.canonicalFilePath();  // follows links; empty when the file is missing
  if (resolved.isEmpty()) {
    const QString dir = info.absoluteDir().canonicalPath();
    resolved = dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                             : dir + QLatin1Char('/') + info.fileName();
  }
  return QFile::encodeName(resolved);
}

std::shared_ptr<IniDocument> documentFor(const QString& path) {
  const QByteArray key = canonicalNative(path);
  std::lock_guard lock(registryMutex);
  auto& slot = registry[key];
  if (auto doc = slot.lock()) return doc;
  for (auto it = registry.begin(); it != registry.end();) {
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  }
  auto doc = std::make_shared<IniDocument>(path, key);
  registry[key] = doc;
  return doc;
}

}  // namespace

IniFile::IniFile(const QString& path) : path_(path), doc_(documentFor(path)) {}

IniFile::~IniFile() = default;

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  const IniLine* line = doc_->findKey(section, key);
  return line == nullptr ? def : IniDocument::valueOf(*line);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  const QString text = ReadString(section, key, QString());
  return text.isEmpty() ? def : strToIntDef(text, def);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  doc_->write(section, key, value);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
  doc_->write(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  doc_->write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const { return doc_->sectionExists(section); }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
  return doc_->findKey(section, key) != nullptr;
}

QStringList IniFile::ReadSection(const QString& section) const { return doc_->keys(section); }

QStringList IniFile::ReadSections() const { return doc_->sectionNames(); }

void IniFile::EraseSection(const QString& section) { doc_->eraseSection(section); }

void IniFile::DeleteKey(const QString& section, const QString& key) {
  doc_->deleteKey(section, key);
}

void IniFile::UpdateFile() { doc_->flushPending(); }

void IniFile::CreateEmpty(const QString& path) { documentFor(path)->clear(); }

IniFile::Batch::Batch(IniFile& file) : doc_(file.doc_) { doc_->beginBatch(); }

IniFile::Batch::~Batch() {
  if (!open_) return;
  try {
    doc_->endBatch(false);
  } catch (...) {
    // Only reached while unwinding from another error, which is the one to report.
  }
}

void IniFile::Batch::commit() {
  if (!open_) return;
  open_ = false;
  doc_->endBatch(true);
}

}  // namespace kalvo
