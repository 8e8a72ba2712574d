/*
 * Hands out one shared IniDocument per store file name, returning the live one while any holder
 * keeps it and making a new one only when none lives.
 */
#include "common/iniregistry.h"

#include <iterator>

#include "common/inidocument.h"
#include "common/inistore.h"

namespace kalvo {

std::shared_ptr<IniDocument> IniRegistry::documentFor(const QString& path, IniStore& store) {
  const QByteArray file = store.fileName(path);
  std::lock_guard lock(mutex_);
  // A name met for the first time gets an empty entry here, whose lock() yields null.
  auto& slot = documents_[file];
  if (auto doc = slot.lock()) return doc;
  for (auto it = documents_.begin(); it != documents_.end();) {
    // Expired entries of other files are dropped so that the map does not keep a name for every
    // file ever opened.
    it = it->second.expired() && it->first != file ? documents_.erase(it) : std::next(it);
  }
  auto doc = std::make_shared<IniDocument>(path, file, store);
  documents_[file] = doc;
  return doc;
}

}  // namespace kalvo
