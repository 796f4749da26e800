#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform {

namespace {

// Written bytes are handed to the system in pieces of about this size.
constexpr size_t kPendingBytes = 64 * 1024;

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new name reaches the disk with its directory. A file system that cannot
// sync a directory has nothing to do there: the name is already in place.
void syncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Records the first failure (errno, and the words for it).
bool fail(SafeFile& file, int error, const std::string& reason = "") {
  if (file.error == 0) {
    file.error = error != 0 ? error : EIO;
    file.reason = reason.empty() ? std::strerror(file.error) : reason;
  }
  return false;
}

bool flushPending(SafeFile& file) {
  if (file.error != 0) return false;
  size_t done = 0;
  while (done < file.pending.size()) {
    ssize_t n = write(file.fd, file.pending.data() + done, file.pending.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      file.pending.clear();
      return fail(file, error);
    }
    done += size_t(n);
    file.held += uint64_t(n);
  }
  file.pending.clear();
  return true;
}

// The temporary still is the file this writer made (nobody put another in its
// place, which the rename would then give the target's name).
bool temporaryIsOurs(const SafeFile& file) {
  struct stat mine, there;
  return fstat(file.fd, &mine) == 0 && lstat(file.temporary.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
         mine.st_ino == there.st_ino;
}

}  // namespace

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::string temporaryNameFor(const std::string& target) { return target + ".new"; }

bool mayReplace(const std::string& target, std::string* reason) {
  struct stat info;
  if (lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    *reason = std::strerror(errno);
    return false;
  }
  if (S_ISLNK(info.st_mode)) {
    errno = ELOOP;
    *reason = "a symbolic link, not a regular file";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    *reason = "not a regular file";
    return false;
  }
  // The permission bits are looked at as well as access(): root may write
  // anything, but a file without any write bit was made read-only on purpose.
  if (access(target.c_str(), W_OK) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    errno = EACCES;
    *reason = "read-only";
    return false;
  }
  return true;
}

bool beginWrite(SafeFile& file, const std::string& target, WriteKind kind) {
  file = SafeFile{};
  file.target = target;
  file.kind = kind;
  int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  if (kind == WriteKind::createNew) {
    // Exclusive: an existing file or link of that name makes this fail (EEXIST).
    file.fd = open(target.c_str(), flags, 0666);
    if (file.fd < 0) return fail(file, errno);
    file.temporary = target;
    return true;
  }
  std::string reason;
  if (!mayReplace(target, &reason)) return fail(file, errno, reason);
  struct stat old;
  bool replacing = stat(target.c_str(), &old) == 0;
  std::string temporary = temporaryNameFor(target);
  // Whatever already has the temporary's name is a temporary of a write that
  // was cut off, or was put there: it is removed, never opened (unlink takes
  // away a link itself, not what it points to). A directory there stays, and
  // the exclusive create below fails.
  unlink(temporary.c_str());
  // Mode 0666 less the umask, as any new file; a replaced file keeps its own.
  file.fd = open(temporary.c_str(), flags, 0666);
  if (file.fd < 0) return fail(file, errno);
  file.temporary = temporary;
  if (replacing && fchmod(file.fd, old.st_mode & 0777) != 0) {
    int error = errno;
    abandonWrite(file);
    return fail(file, error);
  }
  return true;
}

bool writeMore(SafeFile& file, const void* data, size_t size) {
  if (file.error != 0 || file.fd < 0) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  file.pending.insert(file.pending.end(), bytes, bytes + size);
  if (file.pending.size() < kPendingBytes) return true;
  return flushPending(file);
}

bool flushWrite(SafeFile& file) { return file.fd >= 0 && flushPending(file); }

bool writeAt(SafeFile& file, uint64_t offset, const void* data, size_t size) {
  if (file.fd < 0 || !flushPending(file)) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(file.fd, bytes + done, size - done, off_t(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(file, errno);
    }
    done += size_t(n);
  }
  file.held = std::max(file.held, offset + size);
  return true;
}

bool commitWrite(SafeFile& file) {
  if (file.fd < 0) {
    if (file.error == 0) fail(file, EBADF);
    return false;
  }
  bool ok = flushPending(file);
  if (ok && fsync(file.fd) != 0) ok = fail(file, errno);
  if (ok && file.kind == WriteKind::replace) {
    // Looked at again just before the rename: the target may have become a
    // link meanwhile, and the temporary may have been swapped for another.
    std::string reason;
    if (!mayReplace(file.target, &reason)) {
      ok = fail(file, errno, reason);
    } else if (!temporaryIsOurs(file)) {
      ok = fail(file, EEXIST, "its temporary file " + file.temporary + " was replaced by another");
    }
  }
  if (!ok) {
    abandonWrite(file);
    return false;
  }
  int fd = file.fd;
  file.fd = -1;
  if (close(fd) != 0) {
    fail(file, errno);
    unlink(file.temporary.c_str());
    return false;
  }
  if (file.kind == WriteKind::replace && rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    fail(file, errno);
    unlink(file.temporary.c_str());
    return false;
  }
  file.temporary.clear();
  syncDirectory(directoryOf(file.target));
  return true;
}

void abandonWrite(SafeFile& file) {
  if (file.fd >= 0) {
    close(file.fd);
    file.fd = -1;
  }
  if (!file.temporary.empty()) {
    unlink(file.temporary.c_str());
    file.temporary.clear();
  }
  file.pending.clear();
}

bool writeWholeFile(const std::string& target, const void* data, size_t size, WriteKind kind, std::string* reason) {
  SafeFile file;
  bool ok = beginWrite(file, target, kind) && writeMore(file, data, size) && commitWrite(file);
  if (!ok) {
    abandonWrite(file);
    if (reason) *reason = file.reason;
    errno = file.error;
  }
  return ok;
}

int openRegularFile(const std::string& path, uint64_t maxBytes) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info;
  int error = 0;
  if (fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  } else if (uint64_t(info.st_size) > maxBytes) {
    error = EFBIG;
  } else {
    int flags = fcntl(fd, F_GETFL);
    if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) error = errno;
  }
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool readRegularFile(const std::string& path, uint64_t maxBytes, std::string* text) {
  int fd = openRegularFile(path, maxBytes);
  if (fd < 0) return false;
  text->clear();
  char buffer[4096];
  bool ok = true;
  while (text->size() <= maxBytes) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    text->append(buffer, size_t(n));
  }
  int error = errno;
  close(fd);
  errno = error;
  return ok && text->size() <= maxBytes;
}

}  // namespace platform
