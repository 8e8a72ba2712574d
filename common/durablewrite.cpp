#include "common/durablewrite.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kalvo::durable {
namespace {

FileStamp stampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<quint64>(st.st_dev);
  stamp.inode = static_cast<quint64>(st.st_ino);
  stamp.size = static_cast<qint64>(st.st_size);
  stamp.seconds = static_cast<qint64>(st.st_mtim.tv_sec);
  stamp.nanoseconds = static_cast<qint64>(st.st_mtim.tv_nsec);
  return stamp;
}

bool writeAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

// As many links as the kernel follows in one path: a longer chain is taken for a loop.
constexpr int kMaxLinks = 40;

// The file that a write of path lands in: the end of its chain of symbolic links, so that a link
// stays a link and its target gets the contents (and is created when missing, in a folder that
// exists). False for a chain that does not end (a loop).
bool finalTarget(QByteArray path, QByteArray& target) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      // Missing or not a link: what is there (or the lack of a folder) answers the open.
      target = path;
      return true;
    }
    std::array<char, PATH_MAX> text{};
    const ssize_t n = ::readlink(path.constData(), text.data(), text.size());
    if (n <= 0 || n >= static_cast<ssize_t>(text.size())) return false;
    const QByteArray next(text.data(), n);
    // A relative target is relative to the folder that holds the link.
    path = next.startsWith('/') ? next : path.left(path.lastIndexOf('/') + 1) + next;
  }
  return false;
}

// The file's own lock, held from reading what it holds now to the rename of the new contents over
// it. A symbolic link is followed to its final file, which is locked and later replaced in its
// place. A writer that renamed its file over the one we waited on has replaced it: then the new
// file is locked in its turn, a bounded number of times. A missing file is created empty, to
// have something to lock; created_ tells that it is ours to remove when the write fails.
class FileLock {
 public:
  // A writer that keeps replacing the file (or another process that keeps creating and removing
  // it) must not keep us: after this many attempts the write fails.
  static constexpr int kMaxAttempts = 1000;

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }

  // False when the file cannot be written: not a regular file, no permission, a link that leads
  // nowhere it can be created (a loop, a missing folder), or a file that nobody may write (the
  // read-only attribute of other systems, which no user overrides).
  bool acquire(const QByteArray& path) {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
      created_ = false;
      if (!finalTarget(path, final_)) return false;
      // The final file is opened without following a link: a link put there meanwhile is
      // followed at the next attempt, never replaced.
      fd_ = ::open(final_.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
      if (fd_ < 0 && errno == ENOENT) {
        fd_ = ::open(final_.constData(),
                     O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
        if (fd_ < 0 && errno == EEXIST) continue;  // made by someone else meanwhile
        created_ = fd_ >= 0;
      }
      if (fd_ < 0) {
        if (errno == ELOOP && isLink(final_)) continue;
        return false;
      }
      if (::fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode) || (st_.st_mode & 0222) == 0) {
        return fail();
      }
      while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) return fail();
      }
      struct stat now {};
      if (::lstat(final_.constData(), &now) == 0 && now.st_dev == st_.st_dev &&
          now.st_ino == st_.st_ino) {
        // Size and time as they are now, after any other writer that held the lock.
        return ::fstat(fd_, &st_) == 0;
      }
      // Replaced while we waited (by a writer's rename, which leaves nothing of ours to remove).
      ::close(fd_);
      fd_ = -1;
    }
    created_ = false;
    return false;
  }

  // The file locked: the one that the write reads and replaces.
  const QByteArray& path() const { return final_; }

  const struct stat& status() const { return st_; }

  // The write failed: a file that we created for it goes again.
  bool fail() {
    if (created_) ::unlink(final_.constData());
    created_ = false;
    return false;
  }

  // A file that we have just created is the missing one its writer knew.
  bool created() const { return created_; }

 private:
  static bool isLink(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  int fd_ = -1;
  bool created_ = false;
  QByteArray final_;
  struct stat st_ {};
};

std::atomic<unsigned> tempCounter{0};

// The temporary file beside the target. Its name is fixed, so that a writer killed before its
// rename leaves one file that the next write takes over, not one more each time; the lock on the
// target keeps two writers of ours from using it at once. A file of that name that is not ours
// (another user's, not a regular file) is left alone and a name of this process is used instead.
int openTemporary(const QByteArray& nativePath, QByteArray& temp) {
  const qsizetype slash = nativePath.lastIndexOf('/');
  const QByteArray dir = nativePath.left(slash + 1);
  const QByteArray name = '.' + nativePath.mid(slash + 1) + ".kalvo-tmp";
  temp = dir + name;
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
  int fd = ::open(temp.constData(), flags, 0600);
  if (fd < 0 && errno == EEXIST) {
    struct stat st {};
    if (::lstat(temp.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
      ::unlink(temp.constData());
      fd = ::open(temp.constData(), flags, 0600);
    }
  }
  if (fd < 0 && errno == EEXIST) {
    temp = dir + name + QByteArray::number(::getpid()) + '.' +
           QByteArray::number(tempCounter.fetch_add(1));
    fd = ::open(temp.constData(), flags, 0600);
  }
  return fd;
}

// Makes a rename in the folder durable. A file system that cannot sync a folder has nothing to
// sync; any other failure is one.
bool syncFolderOf(const QByteArray& nativePath) {
  const qsizetype slash = nativePath.lastIndexOf('/');
  const QByteArray dir = slash > 0 ? nativePath.left(slash) : QByteArray(slash == 0 ? "/" : ".");
  const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES;  // a folder we may write but not read: nothing to open
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP;
  ::close(fd);
  return ok;
}

// Writes data into a temporary file beside path, syncs it and renames it over path, so that a
// reader, or a program killed half way, only ever sees the old or the new contents. The caller
// holds the file's lock. written is the stamp of the new file.
bool replaceContents(const QByteArray& nativePath, const QByteArray& data,
                     const struct stat& current, FileStamp& written) {
  QByteArray temp;
  const int fd = openTemporary(nativePath, temp);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fchmod(fd, current.st_mode & 07777) == 0 && writeAll(fd, data) && ::fsync(fd) == 0 &&
            ::fstat(fd, &st) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.constData(), nativePath.constData()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.constData());
    return false;
  }
  written = stampOf(st);
  return syncFolderOf(nativePath);
}

}  // namespace

FileStamp stampOf(const QByteArray& nativePath) {
  struct stat st {};
  return ::stat(nativePath.constData(), &st) == 0 ? stampOf(st) : FileStamp{};
}

bool readWhole(const QByteArray& nativePath, QByteArray& data, FileStamp& stamp) {
  data.clear();
  stamp = FileStamp{};
  // Non-blocking: a named pipe (or a device) in place of the file must not hang the open; only
  // a regular file is read, and O_NONBLOCK does not change how a regular file reads.
  const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return true;
    stamp = stampOf(nativePath);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    stamp = stampOf(nativePath);
    return false;
  }
  stamp = stampOf(st);
  data.reserve(static_cast<qsizetype>(st.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      data.clear();
      return false;
    }
    if (n == 0) break;
    data.append(chunk, n);
  }
  ::close(fd);
  return true;
}

QByteArray canonicalPath(const QString& path) {
  QFileInfo info(path);
  QString resolved = info.canonicalFilePath();  // follows links; empty when the file is missing
  if (resolved.isEmpty()) {
    // A link to a missing file names the file that a write creates: the link and that file's
    // own path share one document.
    QByteArray target;
    if (info.isSymLink() && finalTarget(QFile::encodeName(info.absoluteFilePath()), target)) {
      // Its folder as the kernel finds it: the target may climb out of a linked folder ("..").
      const qsizetype slash = target.lastIndexOf('/');
      std::array<char, PATH_MAX> folder{};
      if (::realpath(slash > 0 ? target.left(slash).constData() : "/", folder.data()) != nullptr) {
        const QByteArray real(folder.data());
        return (real == "/" ? QByteArray() : real) + target.mid(slash);
      }
      info = QFileInfo(QFile::decodeName(target));
    }
    const QString dir = info.absoluteDir().canonicalPath();
    resolved = dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                             : dir + QLatin1Char('/') + info.fileName();
  }
  return QFile::encodeName(resolved);
}

std::optional<FileStamp> replaceFile(const QByteArray& nativePath, IniStore::Writer& writer) {
  FileLock lock;
  if (!lock.acquire(nativePath)) return std::nullopt;
  const FileStamp known = writer.known();
  const FileStamp now = stampOf(lock.status());
  // A file we have just created is the missing one the writer knew; any other difference is a
  // write of someone else's since the writer read the file.
  if (!(now == known) && !(lock.created() && !known.exists)) {
    QByteArray data;
    FileStamp read;
    if (!readWhole(lock.path(), data, read)) {
      lock.fail();
      return std::nullopt;
    }
    writer.rebase(data, read);
  }
  FileStamp written;
  if (!replaceContents(lock.path(), writer.contents(), lock.status(), written)) {
    lock.fail();
    return std::nullopt;
  }
  return written;
}

}  // namespace kalvo::durable
