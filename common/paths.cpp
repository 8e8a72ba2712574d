/*
 * String helpers for paths: a file beside the program, an extension swapped, a bare base name.
 * Also a whole-file write through QSaveFile.
 */
#include "paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include "errors.h"

namespace kalvo {

QString programFolder() {
  QString dir = QCoreApplication::applicationDirPath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

QString besideProgram(const QString& relativeName) {
  QString name = relativeName;
  // "help\index.html" becomes "<folder>help/index.html", and "\LNG\rus.lng" becomes
  // "<folder>LNG/rus.lng".
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
  return programFolder() + name;
}

QString changeFileExt(const QString& path, const QString& extension) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot counts only after the last slash. With ".cnf", "a/b.txt" becomes "a/b.cnf", while
  // "dir.v2/file" has its dot before the slash and becomes "dir.v2/file.cnf".
  const qsizetype stem = dot > slash ? dot : path.size();
  QString changed;
  changed.reserve(stem + extension.size());
  changed += QStringView(path).left(stem);
  changed += extension;
  return changed;
}

QString baseNameOf(const QString& path) {
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  // Only the last dot is cut: "a/b.tar.gz" gives "b.tar", and "a/b" gives "b".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot >= 0 ? name.left(dot) : name;
}

void saveWholeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // Nothing replaces the file unless open, a full write and commit all succeed; any of them
  // failing throws.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw FileWriteError(path);
  }
}

}  // namespace kalvo
