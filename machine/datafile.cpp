// Data files named the DOS way ("pak\LOGO.pak") below the data directory. Each
// path component is matched without regard to letter case, so the game runs from
// a case-sensitive file system whatever case the files have on disk.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/files/safe_file.h"
#include "host/files/user_files.h"
#include "machine/data_overlay.h"
#include "machine/host.h"
#include "machine/internal.h"
#include "machine/machine.h"

namespace platform {

namespace {
std::string dataDirectory = ".";

std::vector<std::string> splitDosName(const char* dosName) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = dosName; *p; ++p) {
    if (*p == '\\' || *p == '/') {
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
    } else {
      part += *p;
    }
  }
  if (!part.empty() && part != ".") parts.push_back(part);
  return parts;
}

// The entry of directory whose name equals wanted, ignoring case (exact first).
std::string findEntry(const std::string& directory, const std::string& wanted) {
  struct stat info;
  if (stat((directory + "/" + wanted).c_str(), &info) == 0) return wanted;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return wanted;
  std::vector<std::string> matches;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, wanted.c_str()) == 0) matches.push_back(entry->d_name);
  }
  closedir(dir);
  if (matches.empty()) return wanted;
  std::sort(matches.begin(), matches.end());  // the same choice on every run
  return matches.front();
}

std::string hostPath(const char* dosName) {
  std::string path = dataDirectory;
  for (const std::string& part : splitDosName(dosName)) {
    path += "/" + findEntry(path, part);
  }
  return path;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// An installed game's data directory cannot be written: the files the game
// writes (the score table) live in the user's data directory instead, under
// their own name. Empty when the data directory can be written, as before.
std::string userCopy(const std::string& target) {
  if (access(directoryOf(target).c_str(), W_OK) == 0) return "";
  std::string directory = userDataDirectory();
  if (directory.empty()) return "";
  return directory + "/" + findEntry(directory, target.substr(target.find_last_of('/') + 1));
}

bool exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The most a data file of each kind may hold: well beyond any good one (a
// picture fills at most its 16,000-byte buffer, a sprite two planes of that),
// so that a huge file is refused at the open instead of read.
uint64_t largestDataFile(const std::string& path) {
  constexpr uint64_t kPictureOrSprite = 256 * 1024, kOther = 64 * 1024;  // fonts, the score table
  size_t dot = path.find_last_of('.');
  std::string kind = dot == std::string::npos ? "" : path.substr(dot);
  return strcasecmp(kind.c_str(), ".pak") == 0 || strcasecmp(kind.c_str(), ".spr") == 0 ? kPictureOrSprite : kOther;
}

// A stream every read of which fails with this error (and nothing to close
// but the stream).
FILE* unreadableFile(int error) {
  static int errors[] = {EISDIR, EINVAL, EFBIG};  // the cookie points at one of these
  int* cookie = std::find(std::begin(errors), std::end(errors), error);
  cookie_io_functions_t io{};
  io.read = [](void* c, char*, size_t) -> ssize_t {
    errno = *static_cast<int*>(c);
    return -1;
  };
  FILE* file = fopencookie(cookie == std::end(errors) ? &errors[1] : cookie, "rb", io);
  if (file) errno = error;
  return file;
}

// Where a file the game writes goes: beside the data, or the user's copy of it.
std::string writtenPath(const char* dosName) {
  std::string target = hostPath(dosName);
  if (std::string copy = userCopy(target); !copy.empty()) {
    makeDirectories(directoryOf(copy));
    target = copy;
  }
  return target;
}

// The one lock a game holds at a time.
struct HeldLock {
  int fd = -1;
  std::string path;
};
HeldLock heldLock;
// Another game holds the lock only for a read and a write; one that holds it
// far longer is stuck, and the table is saved without waiting for it.
[[maybe_unused]] constexpr auto kLongestLockWait = std::chrono::seconds(3);
[[maybe_unused]] constexpr auto kLockRetry = std::chrono::milliseconds(10);

[[maybe_unused]] bool sameFile(int fd, const std::string& path) {
  struct stat mine, there;
  return fstat(fd, &mine) == 0 && lstat(path.c_str(), &there) == 0 && mine.st_dev == there.st_dev &&
         mine.st_ino == there.st_ino;
}
}  // namespace

void setDataDirectory(const char* directory) { dataDirectory = directory && *directory ? directory : "."; }

FILE* openDataFile(const char* dosName, const char* mode) {
  if (FILE* file = nullptr; overlay::open(dosName, mode, &file)) return file;  // a playback's files
  // The game writes its files only through replaceDataFile.
  if (!std::strchr(mode, 'r') || std::strchr(mode, '+')) {
    errno = EINVAL;
    return nullptr;
  }
  // The user's copy of a file the game writes comes first; without one the
  // data directory's own (a table shipped with the game) is read.
  std::string path = hostPath(dosName);
  std::string copy = userCopy(path);
  if (!copy.empty() && exists(copy)) path = copy;
  int fd = openRegularFile(path, largestDataFile(path));
  if (fd < 0) {
    // A directory, a FIFO, a device or a huge file is there but is no data
    // file: it is damaged, as a file that cannot be read is.
    if (errno == EISDIR || errno == EINVAL || errno == EFBIG) return unreadableFile(errno);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (!file) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

void dataFilePath(const char* dosName, char* out, int capacity) {
  if (capacity <= 0) return;
  std::string path = hostPath(dosName);
  std::snprintf(out, size_t(capacity), "%s", path.c_str());
}

bool replaceDataFile(const char* dosName, const void* data, size_t size) {
  if (bool written = false; overlay::replace(dosName, data, size, &written)) return written;
  if (!writeWholeFile(writtenPath(dosName), data, size)) return false;
  if (backend().fileWritten) backend().fileWritten();
  return true;
}

bool lockDataFile(const char* dosName) {
  unlockDataFile();
  // A playback touches none of the player's files, its lock file neither.
  if (overlay::keepsWrites()) return false;
#ifdef __EMSCRIPTEN__
  // The page's files are its own, in its memory: no other game shares them,
  // and a lock file there would only go to the page's storage with the table.
  (void)dosName;
  return false;
#else
  std::string path = writtenPath(dosName) + ".lock";
  auto giveUp = std::chrono::steady_clock::now() + kLongestLockWait;
  for (;;) {
    // Never through a link, and never anything but a regular file: the lock
    // file is only opened, nothing is written to it.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      close(fd);
      return false;
    }
    bool locked = false;
    while (!(locked = flock(fd, LOCK_EX | LOCK_NB) == 0) && (errno == EWOULDBLOCK || errno == EINTR) &&
           std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(kLockRetry);
    }
    if (!locked) {
      close(fd);
      return false;
    }
    // The game that held it before may have removed the file as it let go: a
    // lock on a file no longer at that name holds nobody off, so take the new one.
    if (sameFile(fd, path)) {
      heldLock = HeldLock{fd, path};
      return true;
    }
    close(fd);
    if (std::chrono::steady_clock::now() >= giveUp) return false;
  }
#endif
}

void unlockDataFile() {
  if (heldLock.fd < 0) return;
  // Removed while still held, so nobody is left holding a lock on a file that
  // is gone: the next game makes a new one, and no lock file stays behind.
  if (sameFile(heldLock.fd, heldLock.path)) unlink(heldLock.path.c_str());
  close(heldLock.fd);
  heldLock = HeldLock{};
}

}  // namespace platform
