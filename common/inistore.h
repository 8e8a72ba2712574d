#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kalvo {

class IniRegistry;

// What a store knows of a file as it was read or written: another stamp means that someone
// wrote the file in between.
struct FileStamp {
  bool exists = false;
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 seconds = 0;  // of the last change
  qint64 nanoseconds = 0;
  quint64 generation = 0;  // a store's own count of writes, where it keeps one

  bool operator==(const FileStamp& o) const {
    if (exists != o.exists) return false;
    if (!exists) return true;
    return device == o.device && inode == o.inode && size == o.size && seconds == o.seconds &&
           nanoseconds == o.nanoseconds && generation == o.generation;
  }
};

// Where IniFile keeps the bytes of its files: the disk (IniStore::disk(), the default of every
// IniFile) or memory (IniMemoryStore). Code that derives one file from another (the detector
// tables of a configuration) binds it in the store of the file it comes from (IniFile::Store()),
// so that a configuration kept in memory keeps its tables there too.
//
// Every file of a store has one document, shared by all IniFile objects bound to it: a store
// must outlive every IniFile bound through it.
class IniStore {
 public:
  // What a write asks of the one writing while the store holds the file.
  class Writer {
   public:
    virtual ~Writer() = default;
    // The file as the writer last read or wrote it.
    virtual FileStamp known() const = 0;
    // Someone else wrote the file since then: what it holds now, for the writer's changes to go
    // onto.
    virtual void rebase(const QByteArray& data, const FileStamp& stamp) = 0;
    // The file's new contents.
    virtual QByteArray contents() const = 0;
  };

  IniStore();
  virtual ~IniStore();
  IniStore(const IniStore&) = delete;
  IniStore& operator=(const IniStore&) = delete;

  // The files on the disk, where the programs keep theirs: symbolic links written through, every
  // write locked against other programs, through a synced temporary file renamed over the file.
  static IniStore& disk();

  // The name under which the store knows the file at path: every path to one file gives one name.
  virtual QByteArray fileName(const QString& path) const = 0;
  // The file as it is now.
  virtual FileStamp stamp(const QByteArray& file) const = 0;
  // The whole file, and the stamp of what was read; a missing file reads as empty. False when
  // the file exists but cannot be read.
  virtual bool read(const QByteArray& file, QByteArray& data, FileStamp& stamp) const = 0;
  // Replaces the file with the writer's contents in one step, whole or not at all, holding the
  // file against other writers from the look at what it holds to the end. Returns the stamp of
  // what was written; none when the file cannot be written (it then keeps every byte).
  virtual std::optional<FileStamp> write(const QByteArray& file, Writer& writer) = 0;
  // False when nobody but this store's documents writes its files: a write then never has
  // anything of another's to go onto, and a document keeps no list of its changes for it.
  virtual bool sharedWithOthers() const = 0;

 private:
  friend class IniFile;
  std::unique_ptr<IniRegistry> documents_;  // one per file, while an IniFile is bound to it
};

// Files kept in memory only, never read from or written to the disk: for benchmarks and fuzzing
// (the disk and its syncs would be most of the time), and for tests. A path names its file as
// written, made absolute and clean.
class IniMemoryStore final : public IniStore {
 public:
  // What each file written holds, by its absolute path.
  std::map<QString, QByteArray> files() const;

  QByteArray fileName(const QString& path) const override;
  FileStamp stamp(const QByteArray& file) const override;
  bool read(const QByteArray& file, QByteArray& data, FileStamp& stamp) const override;
  std::optional<FileStamp> write(const QByteArray& file, Writer& writer) override;
  bool sharedWithOthers() const override { return false; }

 private:
  struct File {
    QByteArray bytes;
    quint64 generation = 0;
  };
  mutable std::mutex mutex_;
  std::map<QByteArray, File> files_;
  quint64 nextGeneration_ = 1;
};

}  // namespace kalvo
