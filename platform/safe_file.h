// Every file the game writes and every file of the player it reads goes
// through here, so that one set of rules holds for all of them:
//
// - Written files are made new. A replaced file (the score table, the state
//   dump, a sound or recording file, a script's screenshot) is written to a
//   temporary file of its own beside it, created exclusively and never through
//   a link, which reaches the disk and only then takes the target's name; any
//   failure removes the temporary and leaves the old file as it was. A file
//   that must be new (a screenshot of the player's) is created exclusively
//   under its own name and never replaces anything.
// - A target that is a symbolic link, not a regular file, or read-only is
//   refused: a link is never written through, and a file the player made
//   read-only stays as it is.
// - Read files are opened without blocking and must be regular files of a
//   bounded size: a FIFO or a device in their place is an error, not a hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A file size limit (ulimit -f) then makes a write fail with EFBIG, handled as
// a full disk is, instead of ending the process with SIGXFSZ at its first
// write. Called where the program and the tests start the machine.
void ignoreFileSizeSignal();

enum class WriteKind {
  replace,    // the target may exist (a regular file that may be written) and is replaced whole
  createNew,  // the target must not exist; nothing is ever replaced
};

// A file being written. The bytes are kept until a good amount has come, so
// that files written in small pieces (a recording) do not cost a system call a
// piece.
struct SafeFile {
  std::string target;
  std::string temporary;  // where the bytes go until commit (the target itself for createNew)
  WriteKind kind = WriteKind::replace;
  int fd = -1;
  std::vector<uint8_t> pending;  // written, not yet given to the system
  uint64_t held = 0;             // bytes the file on disk holds
  int error = 0;                 // errno of the first failure; 0 while all went well
  std::string reason;            // that failure in words (a refused target says why)
};

// The name of the temporary beside a target: always this one, so that a write
// cut off by a kill leaves at most one, and the next write clears it away.
std::string temporaryNameFor(const std::string& target);

// Whether a target may be replaced: it does not exist, or it is a regular file
// that may be written. False with the reason (and errno) otherwise:
// a symbolic link (ELOOP), anything else that is not a regular file (EISDIR
// for a directory, EINVAL for a FIFO, a device or a socket), a file without
// write permission (EACCES, also for root, who could write it anyway).
bool mayReplace(const std::string& target, std::string* reason);

// Starts a file: false (file.error and file.reason set, nothing left on disk)
// when the target is refused or the temporary cannot be created.
bool beginWrite(SafeFile& file, const std::string& target, WriteKind kind = WriteKind::replace);
// Appends bytes; false once anything has failed (nothing more is written then).
bool writeMore(SafeFile& file, const void* data, size_t size);
// Hands everything written so far to the system (file.held then counts it);
// false once anything has failed.
bool flushWrite(SafeFile& file);
// Overwrites bytes already written (a header filled in at the end).
bool writeAt(SafeFile& file, uint64_t offset, const void* data, size_t size);
// Puts everything written on disk and gives it the target's name. False (and
// the temporary removed, the old file as it was) when any write or this step
// failed.
bool commitWrite(SafeFile& file);
// Drops what was written; the target stays as it was.
void abandonWrite(SafeFile& file);

// A whole file at once; false with errno set and the reason in *reason.
bool writeWholeFile(const std::string& target, const void* data, size_t size, WriteKind kind = WriteKind::replace,
                    std::string* reason = nullptr);

// Opens a file for reading without ever blocking: a descriptor (blocking again,
// close-on-exec), or -1 with errno set: the open's own error, EISDIR for a
// directory, EINVAL for anything else that is not a regular file (a FIFO, a
// device), EFBIG for a file of more than maxBytes. Links are followed: a data
// file may be a link to a shared copy.
int openRegularFile(const std::string& path, uint64_t maxBytes);
// A small text file read whole (the user's directory settings); false when it
// cannot be opened as above or read.
bool readRegularFile(const std::string& path, uint64_t maxBytes, std::string* text);

}  // namespace platform
