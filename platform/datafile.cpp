// Data files named the DOS way ("pak\LOGO.pak") below the data directory. Each
// path component is matched without regard to letter case, so the game runs from
// a case-sensitive file system whatever case the files have on disk.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/data_overlay.h"
#include "platform/platform.h"
#include "platform/user_files.h"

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
}  // namespace

void setDataDirectory(const char* directory) { dataDirectory = directory && *directory ? directory : "."; }

FILE* openDataFile(const char* dosName, const char* mode) {
  if (FILE* file = nullptr; overlay::open(dosName, mode, &file)) return file;  // a playback's files
  std::string path = hostPath(dosName);
  // Reading, the user's copy of a file the game writes comes first; without one
  // the data directory's own (a table shipped with the game) is read.
  if (std::strchr(mode, 'r') && !std::strchr(mode, '+')) {
    std::string copy = userCopy(path);
    if (!copy.empty() && exists(copy)) path = copy;
  } else if (std::string copy = userCopy(path); !copy.empty()) {
    makeDirectories(directoryOf(copy));
    path = copy;
  }
  return std::fopen(path.c_str(), mode);
}

void dataFilePath(const char* dosName, char* out, int capacity) {
  if (capacity <= 0) return;
  std::string path = hostPath(dosName);
  std::snprintf(out, size_t(capacity), "%s", path.c_str());
}

bool replaceDataFile(const char* dosName, const void* data, size_t size) {
  if (bool written = false; overlay::replace(dosName, data, size, &written)) return written;
  std::string target = hostPath(dosName);
  if (std::string copy = userCopy(target); !copy.empty()) {
    makeDirectories(directoryOf(copy));
    target = copy;
  }
  std::string fresh = target + ".new";
  FILE* file = std::fopen(fresh.c_str(), "wb");
  if (!file) return false;
  bool written = std::fwrite(data, 1, size, file) == size;
  written = std::fflush(file) == 0 && written;
  written = written && fsync(fileno(file)) == 0;
  written = std::fclose(file) == 0 && written;
  if (!written || std::rename(fresh.c_str(), target.c_str()) != 0) {
    int error = errno;
    std::remove(fresh.c_str());
    errno = error;
    return false;
  }
  // The new name itself reaches the disk with its directory.
  std::string directory = target.substr(0, target.find_last_of('/'));
  int handle = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (handle >= 0) {
    fsync(handle);
    close(handle);
  }
  if (backend().fileWritten) backend().fileWritten();
  return true;
}

}  // namespace platform
