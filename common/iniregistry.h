#pragma once

// Internal to common/ (IniFile and its stores): not for use outside it.

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <mutex>

namespace kalvo {

class IniDocument;
class IniStore;

// One document per file of a store: every IniFile bound to a path (or to a link to it) shares it
// while any of them lives.
class IniRegistry {
 public:
  std::shared_ptr<IniDocument> documentFor(const QString& path, IniStore& store);

 private:
  std::mutex mutex_;
  std::map<QByteArray, std::weak_ptr<IniDocument>> documents_;  // by the store's file name
};

}  // namespace kalvo
