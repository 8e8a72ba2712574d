/*
 * Reads and writes the tree of systems as indented text. parseSystemsText turns bytes into nested
 * nodes, keeping a path of pointers to the last node at each level. systemsText and appendNode
 * turn a tree back into TAB-indented Windows-1251 lines. readSystemsFile and requireReadableFile
 * open files through openToRead, which accepts only a regular file. When reading stops at a level
 * error, keepUnreadableCopy keeps the bytes beside the file under a free or identical ".bad" name,
 * levelErrorReport says where they went, and saveSystemsFile replaces the file through QSaveFile.
 */
#include "service/systems/systemsfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <climits>

#include "common/errors.h"
#include "common/paths.h"
#include "common/textcodec.h"

namespace kalvo::service {

namespace {

// Names tried are "<path>.bad", then ".bad2" up to ".bad99"; when all 99 hold other bytes,
// keepUnreadableCopy throws.
constexpr int kMaxCopies = 99;

// A TAB and a blank each count as one level, so a line starting "\t " stands at level 2.
bool isIndent(char c) { return c == '\t' || c == ' '; }

// Opens the file for reading; false, with the reason, when it cannot be. Only a regular file is
// opened: a named pipe in its place would hold the open until someone writes it.
bool openToRead(QFile& file, QString& reason) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_CLOEXEC keeps the
  // descriptor out of processes started later.
  const int fd =
      ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = qt_error_string(errno);
    return false;
  }
  struct stat st {};
  // Checking the open descriptor rather than the name means the file tested is the very file that
  // was opened.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? QStringLiteral("file to open is a directory")
                                 : QStringLiteral("file to open is not a regular file");
    ::close(fd);
    return false;
  }
  // From here on the QFile owns the descriptor and closes it itself (AutoCloseHandle).
  if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
  reason = file.errorString();
  ::close(fd);
  return false;
}

void appendNode(const SystemsNode& node, int level, QByteArray& out) {
  QByteArray text;
  // A text that would split its line or shift its level throws before any of its bytes are
  // appended.
  if (!fitsSystemsText(node.text) || !cp1251::tryEncode(node.text, text)) {
    throw Error(QStringLiteral("Текст \"%1\" нельзя записать в файл систем").arg(node.text));
  }
  // One TAB per level: a root gets none, its child one, a grandchild two.
  out.append(level, '\t');
  out.append(text);
  out.append("\r\n");
  // Children follow their parent depth-first, each one level deeper, which is the order
  // parseSystemsText rebuilds them in.
  for (const SystemsNode& child : node.children) appendNode(child, level + 1, out);
}

}  // namespace

QString SystemsLevelError::message() const {
  return QStringLiteral("Invalid level (%1) for item \"%2\"").arg(level).arg(text);
}

SystemsText parseSystemsText(const QByteArray& bytes) {
  // Everything from the first NUL on is ignored: for the bytes "A\0B" only "A" is read.
  const qsizetype nul = bytes.indexOf('\0');
  const qsizetype size = nul >= 0 ? nul : bytes.size();
  const char* data = bytes.constData();

  SystemsText out;
  // The previous node and its ancestors: path[k] stands at level k. Only the last entry's
  // vector grows while the path points into it, and that entry is replaced at once.
  std::vector<SystemsNode*> path;
  int lineNumber = 0;
  qsizetype pos = 0;
  while (pos < size) {
    qsizetype end = pos;
    while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
    ++lineNumber;
    qsizetype start = pos;
    while (start < end && isIndent(data[start])) ++start;
    // The level is the count of leading indents only; blanks at the end of the line stay part of
    // the text.
    const auto level = static_cast<qsizetype>(start - pos);
    SystemsNode node{cp1251::decode(data + start, end - start), {}};

    pos = end;
    // CR LF is skipped as one ending and a lone CR or LF as one, so "A\r\rB" gives an empty root
    // between A and B, while a final line break adds no empty node.
    if (pos < size) pos += (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n') ? 2 : 1;

    // The first line opens the tree at level 0 whatever its indent.
    if (path.empty()) {
      out.roots.push_back(std::move(node));
      path.push_back(&out.roots.back());
      continue;
    }
    const auto previous = static_cast<qsizetype>(path.size()) - 1;
    // Example: after a level-1 node the path holds 2 entries (previous is 1), so a line with three
    // TABs (level 3 > 2) stops reading, and the nodes before it stay in roots.
    if (level > previous + 1) {
      // The level is clamped because a qsizetype count of indents could exceed an int.
      out.error = SystemsLevelError{lineNumber, static_cast<int>(qMin<qsizetype>(level, INT_MAX)),
                                    node.text};
      break;
    }
    if (level == previous + 1) {
      path.back()->children.push_back(std::move(node));
      path.push_back(&path.back()->children.back());
      continue;
    }
    // The same level, or shallower: a new last sibling of the ancestor at the line's level.
    path.resize(static_cast<std::size_t>(level) + 1);
    // Example: with a path of 3 entries and a level-1 line, the path is cut to 2, the node goes
    // into path[0]->children, and path[1] then points at it.
    SystemsForest& siblings =
        level == 0 ? out.roots : path[static_cast<std::size_t>(level) - 1]->children;
    siblings.push_back(std::move(node));
    path.back() = &siblings.back();
  }
  return out;
}

bool fitsSystemsText(const QString& text) {
  // Only the start is checked for indents: blanks inside or at the end are kept by parsing and so
  // are allowed.
  if (text.startsWith(QLatin1Char('\t')) || text.startsWith(QLatin1Char(' '))) return false;
  for (const QChar c : text) {
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull()) return false;
  }
  return cp1251::canEncode(text);
}

QByteArray systemsText(const SystemsForest& roots) {
  QByteArray out;
  for (const SystemsNode& root : roots) appendNode(root, 0, out);
  return out;
}

// The whole text is built first, so a node that cannot be written throws before the file is
// touched.
void saveSystemsFile(const QString& path, const SystemsForest& roots) {
  const QByteArray bytes = systemsText(roots);
  QSaveFile file(path);
  // A failed open, a short write or a failed commit leaves the old file in place; without a commit
  // QSaveFile discards its temporary file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
  }
}

QString cannotOpenText(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason);
}

// The file is opened and closed again at once: only whether the open works matters.
void requireReadableFile(const QString& path) {
  QFile file(path);
  QString reason;
  if (!openToRead(file, reason)) throw Error(cannotOpenText(path, reason));
}

std::optional<QByteArray> readSystemsFile(const QString& path) {
  QFile file(path);
  // A missing file is not an error and yields nullopt.
  if (!file.exists()) return std::nullopt;
  QString reason;
  if (!openToRead(file, reason)) throw Error(cannotOpenText(path, reason));
  QByteArray bytes = file.readAll();
  // A read error after a successful open gives the same "Cannot open" message, with QFile's
  // reason.
  if (file.error() != QFileDevice::NoError) throw Error(cannotOpenText(path, file.errorString()));
  return bytes;
}

QString keepUnreadableCopy(const QString& path, const QByteArray& bytes) {
  for (int n = 1; n <= kMaxCopies; ++n) {
    QString copy = path + (n == 1 ? QStringLiteral(".bad") : QStringLiteral(".bad%1").arg(n));
    const QFileInfo info(copy);
    // A taken name, a dangling link included (exists() follows links, isSymLink() does not), is
    // never written over.
    if (info.exists() || info.isSymLink()) {
      QFile old(copy);
      // The name is reused only when it is a regular file holding exactly these bytes; otherwise
      // the next name is tried.
      if (info.isFile() && old.open(QIODevice::ReadOnly) && old.readAll() == bytes) return copy;
      continue;
    }
    saveWholeFile(copy, bytes);
    return copy;
  }
  throw FileWriteError(path + QStringLiteral(".bad"));
}

QString levelErrorReport(const SystemsLevelError& error, const QString& path,
                         const QString& copyPath, const QString& copyFailure) {
  QString report = error.message() + QLatin1Char('\n') +
                   QStringLiteral(
                       "Строка %1 файла %2: узлы до неё прочитаны, остальные не "
                       "показаны.")
                       .arg(error.line)
                       .arg(path);
  // An empty copyPath means no copy was kept, and copyFailure then says why.
  if (!copyPath.isEmpty()) {
    report += QLatin1Char('\n') + QStringLiteral("Файл целиком сохранён как %1.").arg(copyPath);
  } else {
    report +=
        QLatin1Char('\n') + QStringLiteral(
                                "Копию файла сохранить не удалось: %1. Файл не будет перезаписан, "
                                "пока его копия не сохранена.")
                                .arg(copyFailure);
  }
  return report;
}

}  // namespace kalvo::service
