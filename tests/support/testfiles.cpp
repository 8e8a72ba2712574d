/*
 * File helpers for tests: whole-file reads and writes, fixture text turned into Windows-1251 bytes
 * with CRLF line ends, a snapshot of a folder tree for before-and-after comparison, and a folder
 * sized so that a path reaches the length limit exactly. Failures go through gtest's non-fatal
 * checks, so the test goes on after them.
 */
#include "tests/support/testfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "common/textcodec.h"

namespace kalvo::test {

QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return;
  }
  f.write(bytes);
}

QByteArray cp1251Lines(const char* utf8) {
  QString text = QString::fromUtf8(utf8);
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  QByteArray out;
  EXPECT_TRUE(cp1251::tryEncode(text, out)) << "fixture text outside Windows-1251";
  return out;
}

std::map<QString, QByteArray> folderState(const QString& root) {
  std::map<QString, QByteArray> state;
  const QDir base(root);
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    // The entry is made before lstat, so a path that vanished after it was listed still appears,
    // as "gone".
    QByteArray& entry = state[base.relativeFilePath(path)];
    if (::lstat(native.constData(), &st) != 0) {
      entry = "gone";
    } else if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t n = ::readlink(native.constData(), target, sizeof target);
      // readlink does not end the target with a null, so n bounds it; a failed readlink (n = -1)
      // gives an empty target.
      entry = "link to " + QByteArray(target, n > 0 ? static_cast<qsizetype>(n) : 0);
    } else if (S_ISDIR(st.st_mode)) {
      entry = "folder";
    } else if (S_ISFIFO(st.st_mode)) {
      entry = "pipe";
    } else {
      entry = "file " + QByteArray::number(st.st_mode & 07777, 8) + ": " + readBytes(path);
    }
  }
  return state;
}

TempFolder::TempFolder() { EXPECT_TRUE(dir_.isValid()); }

QString folderWithRoomFor(const QString& base, const QString& name) {
  constexpr qsizetype kLongestPath = 4095;
  constexpr qsizetype kLongestPart = 200;
  const qsizetype room = kLongestPath - name.size() - base.size();
  // room is what the folders may take; parts divides it into components of at most 200 characters
  // plus a slash, rounded up. Room 1000 gives (1000 + 200) / 201 = 5 parts of 1000 / 5 - 1 = 199
  // characters, 200 each with the slash.
  const qsizetype parts = (room + kLongestPart) / (kLongestPart + 1);
  QString folder = base;
  for (qsizetype i = 0; i < parts; ++i) {
    folder += QLatin1Char('/') + QString(room / parts - 1 + (i < room % parts ? 1 : 0), 'd');
  }
  EXPECT_EQ(folder.size() + name.size(), kLongestPath);
  EXPECT_TRUE(QDir().mkpath(folder));
  return folder;
}

QString sourceFolder() {
  const QByteArray dir = qgetenv("KALVO_SOURCE_DIR");
  return dir.isEmpty() ? QStringLiteral(KALVO_SOURCE_DIR_DEFAULT) : QString::fromLocal8Bit(dir);
}

}  // namespace kalvo::test
