#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// The systems file "KalvoServiceP.cnf": the text form of the remote mode's whole tree.
// Windows-1251, one line per node in depth-first order, as many TABs as the node's level, its text,
// CR LF.
namespace kalvo::service {

struct SystemsNode {
  QString text;
  std::vector<SystemsNode> children;
  bool operator==(const SystemsNode&) const = default;
};
using SystemsForest = std::vector<SystemsNode>;

// A line more than one level deeper than the node before it.
struct SystemsLevelError {
  int line = 0;  // in the file, from 1
  int level = 0;
  QString text;
  // "Invalid level (%d) for item \"%s\"", the tree's own words.
  QString message() const;
};

struct SystemsText {
  SystemsForest roots;  // what was read, up to a level error
  std::optional<SystemsLevelError> error;
};

// Lines end at CR, LF or CR LF; a NUL ends the text. A line's level is its count of leading TABs
// or blanks; the first line is a root whatever its level. Reading stops at a level error with the
// nodes before it.
SystemsText parseSystemsText(const QByteArray& bytes);

// Whether a node text can stand in the file as it is: Windows-1251, no line break or NUL (they
// would split the node), no TAB or blank at its start (they would change its level). Every text
// that parseSystemsText gives fits.
bool fitsSystemsText(const QString& text);

// The file's bytes for a tree. Throws kalvo::Error for a text that fitsSystemsText refuses.
QByteArray systemsText(const SystemsForest& roots);

// Writes the tree through a temporary file renamed over the old one. Throws kalvo::Error
// "Cannot create file \"%s\". %s" when that fails; the old file then stays as it was.
void saveSystemsFile(const QString& path, const SystemsForest& roots);

// "Cannot open file \"%s\". %s": a file that exists and cannot be read.
QString cannotOpenText(const QString& path, const QString& reason);
// Throws kalvo::Error with cannotOpenText unless the file can be opened for reading.
void requireReadableFile(const QString& path);

// What a systems file holds; nullopt when there is none. Throws kalvo::Error "Cannot open file
// \"%s\". %s" for one that exists and cannot be read.
std::optional<QByteArray> readSystemsFile(const QString& path);

// Keeps the bytes of a systems file that could not be read whole beside it, as "<path>.bad",
// or "<path>.bad2", ... when that name holds something else, so that no earlier copy is lost;
// a copy that already holds these bytes is used again. Returns the copy's path; throws
// kalvo::Error when no copy could be written.
QString keepUnreadableCopy(const QString& path, const QByteArray& bytes);

// The message for a level error: the tree's own text, where it stands, and where the whole file
// was kept (or why it could not be).
QString levelErrorReport(const SystemsLevelError& error, const QString& path,
                         const QString& copyPath, const QString& copyFailure);

}  // namespace kalvo::service
