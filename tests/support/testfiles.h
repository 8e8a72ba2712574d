#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>

namespace kalvo::test {

// Whole file as bytes ("" when missing).
QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// Windows-1251 bytes of UTF-8 source text, with "\n" turned into CRLF: fixtures are written as
// readable text in the tests and compared as the bytes that the programs write.
QByteArray cp1251Lines(const char* utf8);

// Everything under a folder, by path relative to it, links not followed: a file's mode and bytes,
// a link's target, a folder or a pipe by its kind. Two states compare equal only when nothing in
// the folder changed.
std::map<QString, QByteArray> folderState(const QString& root);

// A fresh folder for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }

 private:
  QTemporaryDir dir_;
};

// A folder beneath `base`, made here, whose path leaves room for the file `name` (a leading "/"
// included) and for no longer name: that file can be read, but a write through a temporary file
// beside it fails, for any user.
QString folderWithRoomFor(const QString& base, const QString& name);

// The project's source folder (for fixtures kept in tests/).
QString sourceFolder();

}  // namespace kalvo::test
