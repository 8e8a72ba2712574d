#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "common/inistore.h"

namespace kalvo {

class IniDocument;

// A Windows-1251 INI file with the profile semantics the configuration files rely on:
// - section and key names compared without case (Cyrillic included);
// - values read with surrounding blanks dropped, at most 2047 characters;
// - a section counts as present only while it holds a key;
// - a new key goes to the end of its section, a new section to the end of the file;
//   lines that a write does not touch stay byte for byte;
// - lines end in CR LF, LF, a lone CR, CR CR LF or LF CR when read; new lines end in CR LF;
// - every write reaches the disk before the call returns, through a temporary file (synced, then
//   renamed over the old one, the folder synced), so the file is never half written; a failure,
//   and a file that nobody may write, throws FileWriteError and leaves the file as it was;
// - a write holds a lock on the file from reading what it holds now through the rename, and
//   applies its change to that: two programs writing one file lose nothing of each other's;
// - a symbolic link is written through: the file at the end of its chain gets the contents (and is
//   made when missing, in a folder that exists) and the link stays; a loop, a link into a missing
//   folder, or anything but a regular file in the file's place is refused at once;
// - every IniFile bound to one path (or to a link to it) shares one document; a change made to the
//   file by another process is picked up at the next call.
// All of this on the disk, where an IniFile keeps its file unless it is given another store
// (inistore.h): a file in memory has no links, no lock and no other writer.
// Text that Windows-1251 cannot hold, or a line break in a name or value, is refused with
// kalvo::Error and nothing is written.
class IniFile {
 public:
  static constexpr int kMaxValueLength = 2047;

  explicit IniFile(const QString& path, IniStore& store = IniStore::disk());
  ~IniFile();
  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

  QString FileName() const { return path_; }
  // Where the file is kept: a file derived from this one (its detector tables) goes there too.
  IniStore& Store() const;

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // Decimal or hexadecimal ("$1F", "0x1F", "$FFFFFFFF" is -1) text; anything else yields def.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // True when the integer read is not 0.
  bool ReadBool(const QString& section, const QString& key, bool def) const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);  // "1" / "0"

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList ReadSection(const QString& section) const;  // key names, in file order
  QStringList ReadSections() const;  // names of the sections that hold keys, in file order
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& key);

  // Writes whatever a batch still holds back. Outside a batch the file is already current.
  void UpdateFile();

  // Empties (or creates) the file at path; every IniFile bound to it then sees no sections.
  static void CreateEmpty(const QString& path, IniStore& store = IniStore::disk());

  // Reads through any object bound to the file see it as it was when the snapshot began (with
  // this program's own writes) until the snapshot ends: a reader of a whole table sees one state
  // of it and looks at the disk once, not at every key.
  class Snapshot {
   public:
    explicit Snapshot(const IniFile& file);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

   private:
    std::shared_ptr<IniDocument> doc_;
  };

  // Defers writing the file to the end of a long run of writes (decoding an image). The file
  // is written when the outermost batch of its document ends; commit() does it now and throws
  // on failure. A batch left by an exception still writes what it holds, best effort, so the
  // file matches what the writes before the failure did.
  class Batch {
   public:
    explicit Batch(IniFile& file);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    void commit();

   private:
    std::shared_ptr<IniDocument> doc_;
    bool open_ = true;
  };

  // Builds the file's new contents from nothing, in memory; commit() replaces the file with them
  // in one step (temporary file, synced, renamed over it). Ended without commit (an exception on
  // the way), it drops what it built: the file keeps every byte, and every object bound to it
  // sees it as it is. Batches of the file opened meanwhile join it; it is not begun inside one.
  class Replacement {
   public:
    explicit Replacement(IniFile& file);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    void commit();

   private:
    std::shared_ptr<IniDocument> doc_;
    bool open_ = true;
  };

 private:
  QString path_;
  std::shared_ptr<IniDocument> doc_;
};

}  // namespace kalvo
