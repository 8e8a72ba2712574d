#include "inifile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "errors.h"
#include "textcodec.h"

namespace kalvo {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The part of text[begin, end) without blanks around it.
void trimRange(const QByteArray& text, qsizetype& begin, qsizetype& end) {
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
}

QByteArray trimmedBytes(const QByteArray& bytes) {
  qsizetype begin = 0;
  qsizetype end = bytes.size();
  trimRange(bytes, begin, end);
  return bytes.mid(begin, end - begin);
}

QString trimmedText(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return begin == 0 && end == text.size() ? text : text.mid(begin, end - begin);
}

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

// Names are compared trimmed and without case.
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

// The same for a name read from the file, straight from its bytes: each Windows-1251 character
// folds on its own.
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
bool appendField(QByteArray& out, QStringView text, bool isName) {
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
bool appendKey(QByteArray& out, const QString& key) {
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

struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  unsigned long long generation = 0;  // files kept in memory

  bool operator==(const FileStamp& o) const {
    if (exists != o.exists) return false;
    if (!exists) return true;
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           generation == o.generation;
  }
};

FileStamp stampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified = st.st_mtim;
  return stamp;
}

FileStamp stampOf(const QByteArray& nativePath) {
  struct stat st {};
  return ::stat(nativePath.constData(), &st) == 0 ? stampOf(st) : FileStamp{};
}

// Reads the whole file and stamps what was read. Returns false when it exists but cannot be read.
bool readWhole(const QByteArray& nativePath, QByteArray& data, FileStamp& stamp) {
  data.clear();
  stamp = FileStamp{};
  // Non-blocking: a named pipe (or a device) in place of the file must not hang the open; only
  // a regular file is read, and O_NONBLOCK does not change how a regular file reads.
  const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    stamp = stampOf(nativePath);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    stamp = stampOf(nativePath);
    return false;
  }
  stamp = stampOf(st);
  data.reserve(static_cast<qsizetype>(st.st_size));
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

bool writeAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

// As many links as the kernel follows in one path: a longer chain is taken for a loop.
constexpr int kMaxLinks = 40;

// The file that a write of path lands in: the end of its chain of symbolic links, so that a link
// stays a link and its target gets the contents (and is created when missing, in a folder that
// exists). False for a chain that does not end (a loop).
bool finalTarget(QByteArray path, QByteArray& target) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      // Missing or not a link: what is there (or the lack of a folder) answers the open.
      target = path;
      return true;
    }
    std::array<char, PATH_MAX> text{};
    const ssize_t n = ::readlink(path.constData(), text.data(), text.size());
    if (n <= 0 || n >= static_cast<ssize_t>(text.size())) return false;
    const QByteArray next(text.data(), n);
    // A relative target is relative to the folder that holds the link.
    path = next.startsWith('/') ? next : path.left(path.lastIndexOf('/') + 1) + next;
  }
  return false;
}

// The file's own lock, held from reading what it holds now to the rename of the new contents over
// it. A symbolic link is followed to its final file, which is locked and later replaced in its
// place. A writer that renamed its file over the one we waited on has replaced it: then the new
// file is locked in its turn, a bounded number of times. A missing file is created empty, to
// have something to lock; created_ tells that it is ours to remove when the write fails.
class FileLock {
 public:
  // A writer that keeps replacing the file (or another process that keeps creating and removing
  // it) must not keep us: after this many attempts the write fails.
  static constexpr int kMaxAttempts = 1000;

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }

  // False when the file cannot be written: not a regular file, no permission, a link that leads
  // nowhere it can be created (a loop, a missing folder), or a file that nobody may write (the
  // read-only attribute of other systems, which no user overrides).
  bool acquire(const QByteArray& path) {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
      created_ = false;
      if (!finalTarget(path, final_)) return false;
      // The final file is opened without following a link: a link put there meanwhile is
      // followed at the next attempt, never replaced.
      fd_ = ::open(final_.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
      if (fd_ < 0 && errno == ENOENT) {
        fd_ = ::open(final_.constData(),
                     O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
        if (fd_ < 0 && errno == EEXIST) continue;  // made by someone else meanwhile
        created_ = fd_ >= 0;
      }
      if (fd_ < 0) {
        if (errno == ELOOP && isLink(final_)) continue;
        return false;
      }
      if (::fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode) || (st_.st_mode & 0222) == 0) {
        return fail();
      }
      while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) return fail();
      }
      struct stat now {};
      if (::lstat(final_.constData(), &now) == 0 && now.st_dev == st_.st_dev &&
          now.st_ino == st_.st_ino) {
        // Size and time as they are now, after any other writer that held the lock.
        return ::fstat(fd_, &st_) == 0;
      }
      // Replaced while we waited (by a writer's rename, which leaves nothing of ours to remove).
      ::close(fd_);
      fd_ = -1;
    }
    created_ = false;
    return false;
  }

  // The file locked: the one that the write reads and replaces.
  const QByteArray& path() const { return final_; }

  const struct stat& status() const { return st_; }

  // The write failed: a file that we created for it goes again.
  bool fail() {
    if (created_) ::unlink(final_.constData());
    created_ = false;
    return false;
  }

  // A file that we have just created is the missing one its writer knew.
  bool created() const { return created_; }

 private:
  static bool isLink(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  int fd_ = -1;
  bool created_ = false;
  QByteArray final_;
  struct stat st_ {};
};

std::atomic<unsigned> tempCounter{0};

// The temporary file beside the target. Its name is fixed, so that a writer killed before its
// rename leaves one file that the next write takes over, not one more each time; the lock on the
// target keeps two writers of ours from using it at once. A file of that name that is not ours
// (another user's, not a regular file) is left alone and a name of this process is used instead.
int openTemporary(const QByteArray& nativePath, QByteArray& temp) {
  const qsizetype slash = nativePath.lastIndexOf('/');
  const QByteArray dir = nativePath.left(slash + 1);
  const QByteArray name = '.' + nativePath.mid(slash + 1) + ".kalvo-tmp";
  temp = dir + name;
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(temp.constData(), flags, 0600);
  if (fd < 0 && errno == EEXIST) {
    struct stat st {};
    if (::lstat(temp.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
      ::unlink(temp.constData());
      fd = ::open(temp.constData(), flags, 0600);
    }
  }
  if (fd < 0 && errno == EEXIST) {
    temp = dir + name + QByteArray::number(::getpid()) + '.' +
           QByteArray::number(tempCounter.fetch_add(1));
    fd = ::open(temp.constData(), flags, 0600);
  }
  return fd;
}

// Makes a rename in the folder durable. A file system that cannot sync a folder has nothing to
// sync; any other failure is one.
bool syncFolderOf(const QByteArray& nativePath) {
  const qsizetype slash = nativePath.lastIndexOf('/');
  const QByteArray dir = slash > 0 ? nativePath.left(slash) : QByteArray(slash == 0 ? "/" : ".");
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES;  // a folder we may write but not read: nothing to open
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
  ::close(fd);
  return ok;
}

// Writes data into a temporary file beside path, syncs it and renames it over path, so that a
// reader, or a program killed half way, only ever sees the old or the new contents. The caller
// holds the file's lock. written is the stamp of the new file.
bool replaceContents(const QByteArray& nativePath, const QByteArray& data,
                     const struct stat& current, FileStamp& written) {
  QByteArray temp;
  const int fd = openTemporary(nativePath, temp);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fchmod(fd, current.st_mode & 07777) == 0 && writeAll(fd, data) && ::fsync(fd) == 0 &&
            ::fstat(fd, &st) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.constData(), nativePath.constData()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.constData());
    return false;
  }
  written = stampOf(st);
  return syncFolderOf(nativePath);
}

}  // namespace

struct IniMemoryStore::Files {
  struct File {
    QByteArray bytes;
    unsigned long long generation = 0;
  };
  std::mutex mutex;
  std::map<QByteArray, File> files;
  unsigned long long nextGeneration = 1;
};

// Index of folded names. Qt's string hash (SipHash where the processor's AES is not used) was
// most of the time of a long run of writes; this one is a seeded FNV-1a over the UTF-16 units.
std::size_t nameHash(const QString& name) {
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

struct IniLine {
  QByteArray text;    // without its line end
  QByteArray eol;     // as found; empty only for a last line without one
  QString foldedKey;  // set for key lines
};

struct IniSection {
  QString folded;  // empty for the lines before the first section
  bool hasHeader = false;
  std::vector<IniLine> lines;  // the header line first when hasHeader
  int keyCount = 0;
  // First line of each key, built once a lookup meets a long section ([ЗОНА] has 256 keys).
  NameIndex keyIndex;
  bool indexed = false;
};

// One change to the document, kept until it reaches the file: when another program wrote the
// file in the meantime, the changes are made again on what it holds now.
struct IniChange {
  enum class Kind { Write, EraseSection, DeleteKey } kind;
  QString section;  // folded
  QString key;      // folded
  QByteArray sectionHeader;
  QByteArray line;
};

class IniDocument {
 public:
  IniDocument(QString displayPath, QByteArray nativePath,
              std::shared_ptr<IniMemoryStore::Files> memory)
      : display_(std::move(displayPath)),
        native_(std::move(nativePath)),
        memory_(std::move(memory)) {
    load();
  }

  QString displayPath() const { return display_; }

  const IniLine* findKey(const QString& section, const QString& key) {
    refreshForRead();
    IniSection* s = findSection(sectionNames_.folded(section));
    if (s == nullptr) return nullptr;
    const int at = findKeyLine(*s, keyNames_.folded(key));
    return at < 0 ? nullptr : &s->lines[static_cast<std::size_t>(at)];
  }

  static QString valueOf(const IniLine& line) {
    qsizetype begin = line.text.indexOf('=') + 1;
    qsizetype end = line.text.size();
    trimRange(line.text, begin, end);
    return cp1251::decode(line.text.constData() + begin,
                          std::min<qsizetype>(end - begin, IniFile::kMaxValueLength));
  }

  static QString keyOf(const IniLine& line) {
    const qsizetype eq = line.text.indexOf('=');
    return cp1251::decode(trimmedBytes(line.text.left(eq)));
  }

  bool sectionExists(const QString& section) {
    refreshForRead();
    const IniSection* s = findSection(sectionNames_.folded(section));
    return s != nullptr && s->keyCount > 0;
  }

  QStringList keys(const QString& section) {
    refreshForRead();
    QStringList out;
    if (const IniSection* s = findSection(sectionNames_.folded(section))) {
      for (const IniLine& line : s->lines) {
        if (!line.foldedKey.isEmpty()) out << keyOf(line);
      }
    }
    return out;
  }

  QStringList sectionNames() {
    refreshForRead();
    QStringList out;
    for (const int i : order_) {
      const IniSection& s = sections_[static_cast<std::size_t>(i)];
      if (s.keyCount > 0) out << headerName(s.lines.front().text);
    }
    return out;
  }

  void write(const QString& section, const QString& key, const QString& value) {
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

  void eraseSection(const QString& section) {
    refresh();
    guardWritable();
    change(IniChange{IniChange::Kind::EraseSection, sectionNames_.folded(section), {}, {}, {}});
  }

  void deleteKey(const QString& section, const QString& key) {
    refresh();
    guardWritable();
    change(IniChange{
        IniChange::Kind::DeleteKey, sectionNames_.folded(section), keyNames_.folded(key), {}, {}});
  }

  void clear() {
    emptyInMemory();
    flush();
  }

  // A batch that starts from an empty document; what it builds replaces the file whole.
  void beginReplacement() {
    beginBatch();
    emptyInMemory();
  }

  // Ends a replacement without writing: the document is the file again.
  void abandonReplacement() {
    if (batchDepth_ > 0 && --batchDepth_ > 0) return;
    pending_.clear();
    dirty_ = false;
    cleared_ = false;
    load();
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
      // Best effort while unwinding: flush() has made what the file holds the truth again.
    }
  }

  void pin() {
    if (pinDepth_ == 0) refresh();
    ++pinDepth_;
  }

  void unpin() { --pinDepth_; }

  void flushPending() {
    if (dirty_) flush();
  }

 private:
  // Where the name in a section header lies: after the '[', up to the ']', blanks dropped.
  static void headerNameRange(const QByteArray& headerText, qsizetype& begin, qsizetype& end) {
    begin = 0;
    end = headerText.size();
    trimRange(headerText, begin, end);
    ++begin;
    const qsizetype close = headerText.indexOf(']', begin);
    if (close >= 0 && close < end) end = close;
    trimRange(headerText, begin, end);
  }

  static QString headerName(const QByteArray& headerText) {
    qsizetype begin = 0;
    qsizetype end = 0;
    headerNameRange(headerText, begin, end);
    return cp1251::decode(headerText.constData() + begin, end - begin);
  }

  static QString foldedHeaderName(const QByteArray& headerText) {
    qsizetype begin = 0;
    qsizetype end = 0;
    headerNameRange(headerText, begin, end);
    return foldBytes(headerText.constData() + begin, end - begin);
  }

  IniSection* findSection(const QString& folded) {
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
  static int findKeyLine(IniSection& s, const QString& folded) {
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

  void reindex() {
    index_.clear();
    index_.reserve(sections_.size());
    lastSection_ = -1;
    order_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i) indexSection(i);
  }

  void indexSection(std::size_t i) {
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

  void terminateLastLine() {
    for (auto s = sections_.rbegin(); s != sections_.rend(); ++s) {
      if (!s->lines.empty()) {
        if (s->lines.back().eol.isEmpty()) s->lines.back().eol = kCrLf;
        return;
      }
    }
  }

  // The line before an insertion point needs a line end; only the file's last line can lack one.
  static void terminateLineBefore(IniSection& s, std::size_t at) {
    if (at > 0 && s.lines[at - 1].eol.isEmpty()) s.lines[at - 1].eol = kCrLf;
  }

  // The document empty, to be written as such over whatever the file holds.
  void emptyInMemory() {
    sections_.clear();
    reindex();
    pending_.clear();
    unreadable_ = false;
    dirty_ = true;
    cleared_ = true;
  }

  void guardWritable() const {
    // A file that exists but could not be read must not be replaced by what little we know.
    if (unreadable_) throw FileWriteError(display_);
  }

  // Makes the change in memory and, when it changes anything, writes it (now or at the end of
  // the batch).
  void change(IniChange c) {
    if (!apply(c)) return;
    // A file kept in memory has no other writer: nothing to make again.
    if (!memory_) pending_.push_back(std::move(c));
    dirty_ = true;
    if (batchDepth_ == 0) flush();
  }

  // True when the change changed the document.
  bool apply(const IniChange& c) {
    switch (c.kind) {
      case IniChange::Kind::Write:
        return applyWrite(c);
      case IniChange::Kind::EraseSection: {
        const auto named = [&](const IniSection& s) {
          return s.hasHeader && s.folded == c.section;
        };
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

  bool applyWrite(const IniChange& c) {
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

  QByteArray contents() const {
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
  void rebase(const QByteArray& data, const FileStamp& stamp) {
    parse(data);
    stamp_ = stamp;
    if (cleared_) {
      sections_.clear();
      reindex();
    }
    for (const IniChange& c : pending_) apply(c);
  }

  void flush() {
    const bool ok = memory_ ? flushToMemory() : flushToDisk();
    pending_.clear();
    dirty_ = false;
    cleared_ = false;
    if (!ok) {
      // Keep memory and file in step: drop what could not be written.
      load();
      throw FileWriteError(display_);
    }
  }

  bool flushToDisk() {
    FileLock lock;
    if (!lock.acquire(native_)) return false;
    const FileStamp now = stampOf(lock.status());
    // A file we have just created is the missing one we knew; any other difference is a write of
    // someone else's since we read the file.
    if (!(now == stamp_) && !(lock.created() && !stamp_.exists)) {
      QByteArray data;
      FileStamp read;
      if (!readWhole(lock.path(), data, read)) return lock.fail();
      rebase(data, read);
    }
    FileStamp written;
    if (!replaceContents(lock.path(), contents(), lock.status(), written)) return lock.fail();
    stamp_ = written;
    return true;
  }

  // One document per path writes a file in memory: there is nothing of anyone else's to merge.
  bool flushToMemory() {
    std::lock_guard guard(memory_->mutex);
    auto& file = memory_->files[native_];
    file.bytes = contents();
    file.generation = memory_->nextGeneration++;
    stamp_.exists = true;
    stamp_.generation = file.generation;
    return true;
  }

  // Picks up changes made to the file by someone else, outside batches.
  void refresh() {
    if (batchDepth_ > 0 || dirty_) return;
    if (!(currentStamp() == stamp_)) load();
  }

  void refreshForRead() {
    if (pinDepth_ == 0) refresh();
  }

  FileStamp currentStamp() const {
    if (!memory_) return stampOf(native_);
    std::lock_guard guard(memory_->mutex);
    FileStamp stamp;
    const auto it = memory_->files.find(native_);
    if (it != memory_->files.end()) {
      stamp.exists = true;
      stamp.generation = it->second.generation;
    }
    return stamp;
  }

  void load() {
    QByteArray data;
    if (memory_) {
      stamp_ = currentStamp();
      std::lock_guard guard(memory_->mutex);
      const auto it = memory_->files.find(native_);
      if (it != memory_->files.end()) data = it->second.bytes;
      unreadable_ = false;
    } else {
      unreadable_ = !readWhole(native_, data, stamp_);
    }
    parse(data);
  }

  void parse(const QByteArray& data) {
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

  QString display_;
  QByteArray native_;
  std::shared_ptr<IniMemoryStore::Files> memory_;  // null: the file is on disk
  QByteArray raw_;                                 // the bytes last read
  NameCache<2> sectionNames_;
  NameCache<8> keyNames_;
  std::vector<IniSection> sections_;
  NameIndex index_;                 // first section of each name
  int lastSection_ = -1;            // the section found last, while sections_ keeps its order
  std::vector<int> order_;          // those sections in file order
  std::vector<IniChange> pending_;  // changes not yet in the file
  FileStamp stamp_;                 // of the file as the document last read or wrote it
  int batchDepth_ = 0;
  int pinDepth_ = 0;
  bool dirty_ = false;
  bool cleared_ = false;  // the pending changes start from an empty file
  bool unreadable_ = false;
};

namespace {

// One document per file: every IniFile bound to a path shares it while any of them lives.
std::mutex registryMutex;
std::map<QByteArray, std::weak_ptr<IniDocument>> registry;
std::shared_ptr<IniMemoryStore::Files> activeMemoryStore;

QByteArray canonicalNative(const QString& path) {
  QFileInfo info(path);
  QString resolved = info.canonicalFilePath();  // follows links; empty when the file is missing
  if (resolved.isEmpty()) {
    // A link to a missing file names the file that a write creates: the link and that file's
    // own path share one document.
    QByteArray target;
    if (info.isSymLink() && finalTarget(QFile::encodeName(info.absoluteFilePath()), target)) {
      // Its folder as the kernel finds it: the target may climb out of a linked folder ("..").
      const qsizetype slash = target.lastIndexOf('/');
      std::array<char, PATH_MAX> folder{};
      if (::realpath(slash > 0 ? target.left(slash).constData() : "/", folder.data()) != nullptr) {
        const QByteArray real(folder.data());
        return (real == "/" ? QByteArray() : real) + target.mid(slash);
      }
      info = QFileInfo(QFile::decodeName(target));
    }
    const QString dir = info.absoluteDir().canonicalPath();
    resolved = dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                             : dir + QLatin1Char('/') + info.fileName();
  }
  return QFile::encodeName(resolved);
}

bool keptInMemory() {
  std::lock_guard lock(registryMutex);
  return activeMemoryStore != nullptr;
}

std::shared_ptr<IniDocument> documentFor(const QString& path) {
  // Files in memory have no links to follow: the path as written names them.
  const QByteArray native =
      keptInMemory() ? QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
                     : canonicalNative(path);
  std::lock_guard lock(registryMutex);
  // Files kept in memory are other documents than those of the same path on disk.
  const QByteArray key =
      activeMemoryStore
          ? "memory:" + QByteArray::number(reinterpret_cast<quintptr>(activeMemoryStore.get())) +
                ':' + native
          : native;
  auto& slot = registry[key];
  if (auto doc = slot.lock()) return doc;
  for (auto it = registry.begin(); it != registry.end();) {
    it = it->second.expired() && it->first != key ? registry.erase(it) : std::next(it);
  }
  auto doc = std::make_shared<IniDocument>(path, native, activeMemoryStore);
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

IniFile::Replacement::Replacement(IniFile& file) : doc_(file.doc_) { doc_->beginReplacement(); }

IniFile::Replacement::~Replacement() {
  if (open_) doc_->abandonReplacement();
}

void IniFile::Replacement::commit() {
  if (!open_) return;
  open_ = false;
  doc_->endBatch(true);
}

IniFile::Snapshot::Snapshot(const IniFile& file) : doc_(file.doc_) { doc_->pin(); }

IniFile::Snapshot::~Snapshot() { doc_->unpin(); }

IniMemoryStore::IniMemoryStore() : files_(std::make_shared<Files>()) {
  std::lock_guard lock(registryMutex);
  activeMemoryStore = files_;
}

IniMemoryStore::~IniMemoryStore() {
  std::lock_guard lock(registryMutex);
  if (activeMemoryStore == files_) activeMemoryStore.reset();
}

std::map<QString, QByteArray> IniMemoryStore::files() const {
  std::lock_guard guard(files_->mutex);
  std::map<QString, QByteArray> out;
  for (const auto& [path, file] : files_->files) out[QFile::decodeName(path)] = file.bytes;
  return out;
}

}  // namespace kalvo
