#include "service/journal/journalfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "common/errors.h"
#include "common/textcodec.h"

namespace kalvo::service {

namespace {

bool writeAll(int fd, const QByteArray& bytes) {
  QFile file;
  if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFile::DontCloseHandle)) {
    return false;
  }
  return file.write(bytes) == bytes.size();
}

bool lockFile(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

void appendJournalFile(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    // Journal and printer lines come from Windows-1251 text: every character has its byte.
    bytes += cp1251::encodeLossy(line);
    bytes += "\r\n";
  }
  const QByteArray native = QFile::encodeName(path);
  bool created = false;
  // Non-blocking: a named pipe in the file's place must not hold the open until someone reads
  // it; only a regular file is written, and O_NONBLOCK does not change how one writes.
  int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) {
    fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK,
                0666);
    created = fd >= 0;
  }
  if (fd < 0) throw FileWriteError(path);
  struct stat before {};
  // The lock keeps another append from landing between our size and our write.
  bool ok = lockFile(fd) && ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  if (ok && !(writeAll(fd, bytes) && ::fsync(fd) == 0)) {
    ok = false;
    // Half a journal is worse than none: take back what went in.
    if (::ftruncate(fd, before.st_size) == 0) ::fsync(fd);
  }
  ::close(fd);
  if (!ok) {
    if (created) ::unlink(native.constData());
    throw FileWriteError(path);
  }
}

}  // namespace kalvo::service
