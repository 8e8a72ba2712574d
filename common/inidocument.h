#pragma once

// Internal to common/ (IniFile): not for use outside it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "common/ininames.h"
#include "common/inistore.h"

namespace kalvo {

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
  ini::NameIndex keyIndex;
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

// One file of a store as lines of bytes with an index of its names: read from the store,
// picked up again when someone else changed it, and written back to it after each change (or at
// the end of a batch), untouched lines byte for byte.
class IniDocument final : private IniStore::Writer {
 public:
  // file is the store's name for the file at displayPath.
  IniDocument(QString displayPath, QByteArray file, IniStore& store);

  IniStore& store() const { return store_; }

  // The value of the key, trimmed and cut to IniFile::kMaxValueLength; def when missing.
  QString readString(const QString& section, const QString& key, const QString& def);
  bool valueExists(const QString& section, const QString& key);
  bool sectionExists(const QString& section);
  QStringList keys(const QString& section);
  QStringList sectionNames();

  void write(const QString& section, const QString& key, const QString& value);
  void eraseSection(const QString& section);
  void deleteKey(const QString& section, const QString& key);
  void clear();

  // A batch that starts from an empty document; what it builds replaces the file whole.
  void beginReplacement();
  // Ends a replacement without writing: the document is the file again.
  void abandonReplacement();
  void beginBatch();
  // Ends one level of batching; at the outermost level writes what is pending.
  void endBatch(bool throwOnFailure);
  void pin();
  void unpin() { --pinDepth_; }
  void flushPending();

 private:
  // IniStore::Writer: what a write of the store asks while it holds the file.
  FileStamp known() const override { return stamp_; }
  void rebase(const QByteArray& data, const FileStamp& stamp) override;
  QByteArray contents() const override;

  const IniLine* findKey(const QString& section, const QString& key);
  IniSection* findSection(const QString& folded);
  static int findKeyLine(IniSection& s, const QString& folded);
  void reindex();
  void indexSection(std::size_t i);
  void terminateLastLine();
  void emptyInMemory();
  void guardWritable() const;
  void change(IniChange c);
  bool apply(const IniChange& c);
  bool applyWrite(const IniChange& c);
  void flush();
  void refresh();
  void refreshForRead() {
    if (pinDepth_ == 0) refresh();
  }
  void load();
  void parse(const QByteArray& data);

  QString display_;
  QByteArray file_;  // the store's name for it
  IniStore& store_;
  bool keepsChanges_;  // the store's files have other writers: changes are kept until written
  QByteArray raw_;     // the bytes last read
  ini::NameCache<2> sectionNames_;
  ini::NameCache<8> keyNames_;
  std::vector<IniSection> sections_;
  ini::NameIndex index_;            // first section of each name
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

}  // namespace kalvo
