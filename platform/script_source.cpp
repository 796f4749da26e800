// The script file read whole within its bound, and its lines walked in place.
#include "platform/script_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::headless {

namespace {
constexpr size_t kShownBytes = 200;  // of a line's text in a message
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

bool readScriptFile(const std::string& path, std::string* text, std::string* error) {
  // Non-blocking: opening a FIFO would otherwise wait for a writer.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat info;
  bool usable = false;
  // The open descriptor is examined, not the path again, so the file checked is the very one read
  // below.
  if (fstat(fd, &info) != 0) {
    *error = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    *error = std::strerror(EISDIR);
  } else if (!S_ISREG(info.st_mode)) {
    *error = "not a regular file";
  } else if (uint64_t(info.st_size) > kMaxScriptBytes) {
    *error = "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB, the most a script may hold";
  } else {
    usable = true;
  }
  if (!usable) {
    close(fd);
    return false;
  }
  text->clear();
  text->reserve(size_t(info.st_size));
  char buffer[65536];
  for (;;) {
    // One byte past the bound is enough to tell that a growing file passed it.
    size_t room = kMaxScriptBytes + 1 - text->size();
    // room is at least 1 here, since a longer text has already returned, so a read of 0 means the
    // end of the file.
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, room));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = std::strerror(errno);
      close(fd);
      return false;
    }
    text->append(buffer, size_t(n));
    // The size was within the bound at fstat; this catches a file that grew while being read, and
    // no part of it is handed back.
    if (text->size() > kMaxScriptBytes) {
      *error = "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB, the most a script may hold";
      close(fd);
      text->clear();
      return false;
    }
  }
  close(fd);
  return true;
}

// Bytes of 0x80 and above pass unchanged, so UTF-8 text stays readable. The limit counts bytes of
// the input, not of the result: 200 control bytes give 800 characters before the dots.
std::string shownInMessage(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && i < kShownBytes; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      // Backslash, x, two hex digits and the closing NUL: a tab becomes \x09.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  if (text.size() > kShownBytes) out += "...";
  return out;
}

void clearSource(ScriptSource& source) {
  source.texts.clear();
  source.next = 0;
  source.endKnown = false;
  source.linesTaken = 0;
}

void addToSource(ScriptSource& source, std::string text) {
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  source.texts.push_back(std::move(text));
}

// Used-up and empty texts are dropped before a line is looked for. In "A\nB" the lines start at 0
// and 2; taking the second moves next to 4, past the size of 3, so the text goes. "A\n" is used up
// at 2, so a closing line break adds no empty line.
bool peekLine(ScriptSource& source, SourceLine* line) {
  while (!source.texts.empty() && source.next >= source.texts.front().size()) {
    source.texts.pop_front();
    source.next = 0;
    source.endKnown = false;
    source.linesTaken = 0;
  }
  if (source.texts.empty()) return false;
  std::string_view text = source.texts.front();
  if (!source.endKnown) {
    size_t end = text.find('\n', source.next);
    source.nextEnd = end == std::string_view::npos ? text.size() : end;
    source.endKnown = true;
  }
  line->number = source.linesTaken + 1;
  line->text = text.substr(source.next, source.nextEnd - source.next);
  return true;
}

void takeLine(ScriptSource& source) {
  SourceLine line;
  // The peek makes sure nextEnd belongs to the line at next; with no line left, nothing is
  // counted.
  if (!peekLine(source, &line)) return;
  source.next = source.nextEnd + 1;  // past the line break (or the end of the text)
  source.endKnown = false;
  ++source.linesTaken;
}

}  // namespace platform::headless
