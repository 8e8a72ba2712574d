/*
 * Implements two kinds of store: one on the disk and one in memory. The disk store passes each
 * call to the durable helpers. The memory store keeps bytes per file name in a map under a mutex.
 * Its stamps carry only exists and a generation number. Each store, of either kind, owns its own
 * registry of documents.
 */
#include "common/inistore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/durablewrite.h"
#include "common/iniregistry.h"

namespace kalvo {
namespace {

class DiskStore final : public IniStore {
 public:
  QByteArray fileName(const QString& path) const override { return durable::canonicalPath(path); }
  FileStamp stamp(const QByteArray& file) const override { return durable::stampOf(file); }
  bool read(const QByteArray& file, QByteArray& data, FileStamp& stamp) const override {
    return durable::readWhole(file, data, stamp);
  }
  std::optional<FileStamp> write(const QByteArray& file, Writer& writer) override {
    return durable::replaceFile(file, writer);
  }
  bool sharedWithOthers() const override { return true; }
};

}  // namespace

// The registry is made with each store, so two stores never share a document even for the same
// path.
IniStore::IniStore() : documents_(std::make_unique<IniRegistry>()) {}

IniStore::~IniStore() = default;

IniStore& IniStore::disk() {
  // A function-local static, made on the first call and the same object for every caller.
  static DiskStore store;
  return store;
}

QByteArray IniMemoryStore::fileName(const QString& path) const {
  // Files in memory have no links to follow: the path as written names them.
  return QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

FileStamp IniMemoryStore::stamp(const QByteArray& file) const {
  std::lock_guard guard(mutex_);
  FileStamp stamp;
  const auto it = files_.find(file);
  if (it != files_.end()) {
    stamp.exists = true;
    // Only the generation tells two stamps of an existing file apart, so they differ exactly when
    // a write happened in between.
    stamp.generation = it->second.generation;
  }
  return stamp;
}

bool IniMemoryStore::read(const QByteArray& file, QByteArray& data, FileStamp& stamp) const {
  std::lock_guard guard(mutex_);
  data.clear();
  // Reset first, so a missing file reads as empty with exists false; the call always returns true.
  stamp = FileStamp{};
  const auto it = files_.find(file);
  if (it != files_.end()) {
    data = it->second.bytes;
    stamp.exists = true;
    stamp.generation = it->second.generation;
  }
  return true;
}

// Only this store's documents write its files, one per file: there is nothing of anyone else's
// to merge.
std::optional<FileStamp> IniMemoryStore::write(const QByteArray& file, Writer& writer) {
  std::lock_guard guard(mutex_);
  // Creates the entry on a first write.
  File& stored = files_[file];
  stored.bytes = writer.contents();
  // One counter across all files, starting at 1: a first write gets 1, a second write to any file
  // 2. Rewriting the same bytes still gives a new stamp. The writer is never asked to rebase.
  stored.generation = nextGeneration_++;
  FileStamp stamp;
  stamp.exists = true;
  stamp.generation = stored.generation;
  return stamp;
}

std::map<QString, QByteArray> IniMemoryStore::files() const {
  std::lock_guard guard(mutex_);
  std::map<QString, QByteArray> out;
  // Keys are turned back from the encoded file name into paths.
  for (const auto& [path, file] : files_) out[QFile::decodeName(path)] = file.bytes;
  return out;
}

}  // namespace kalvo
