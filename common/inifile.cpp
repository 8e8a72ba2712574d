/*
 * Hands IniFile's calls to an IniDocument that every IniFile of one path shares, taken from the
 * store's registry of documents; each read and write forwards to it. Batch, Replacement and
 * Snapshot hold that document, each opening a level of batching or pinning when built and closing
 * it on commit() or destruction.
 */
#include "common/inifile.h"

#include "common/errors.h"
#include "common/inidocument.h"
#include "common/iniregistry.h"

namespace kalvo {

IniFile::IniFile(const QString& path, IniStore& store)
    : path_(path), doc_(store.documents_->documentFor(path, store)) {}

IniFile::~IniFile() = default;

IniStore& IniFile::Store() const { return doc_->store(); }

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  return doc_->readString(section, key, def);
}

int IniFile::ReadInteger(const QString& section, const QString& key, int def) const {
  // An empty or missing value yields def without parsing, so a blank "Key=" reads as def.
  const QString text = ReadString(section, key, QString());
  return text.isEmpty() ? def : strToIntDef(text, def);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  // def goes in as 1 or 0 and any nonzero result is true: "2" reads true, and a missing key with
  // def true reads 1.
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
  return doc_->valueExists(section, key);
}

QStringList IniFile::ReadSection(const QString& section) const { return doc_->keys(section); }

QStringList IniFile::ReadSections() const { return doc_->sectionNames(); }

void IniFile::EraseSection(const QString& section) { doc_->eraseSection(section); }

void IniFile::DeleteKey(const QString& section, const QString& key) {
  doc_->deleteKey(section, key);
}

void IniFile::UpdateFile() { doc_->flushPending(); }

void IniFile::CreateEmpty(const QString& path, IniStore& store) {
  store.documents_->documentFor(path, store)->clear();
}

IniFile::Batch::Batch(IniFile& file) : doc_(file.doc_) { doc_->beginBatch(); }

IniFile::Batch::~Batch() {
  // After commit() the batch has already ended; ending it again would close an outer batch's
  // level.
  if (!open_) return;
  try {
    doc_->endBatch(false);
  } catch (...) {
    // Only reached while unwinding from another error, which is the one to report.
  }
}

void IniFile::Batch::commit() {
  if (!open_) return;
  // Cleared before endBatch, so a throw from it cannot make the destructor end the batch a second
  // time.
  open_ = false;
  doc_->endBatch(true);
}

IniFile::Replacement::Replacement(IniFile& file) : doc_(file.doc_) { doc_->beginReplacement(); }

IniFile::Replacement::~Replacement() {
  // An uncommitted replacement is dropped, not written, unlike a Batch.
  if (open_) doc_->abandonReplacement();
}

void IniFile::Replacement::commit() {
  if (!open_) return;
  open_ = false;
  doc_->endBatch(true);
}

IniFile::Snapshot::Snapshot(const IniFile& file) : doc_(file.doc_) { doc_->pin(); }

// Reads refresh from the file again only once every snapshot's pin is undone.
IniFile::Snapshot::~Snapshot() { doc_->unpin(); }

}  // namespace kalvo
