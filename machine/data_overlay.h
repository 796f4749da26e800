// Files of the data directory as a recorded game saw them, put in front of the
// real ones: a playback reads the score table its recording holds and keeps
// what the game writes in memory, so that it takes the recorded course and
// never touches the player's files; a recording learns which data files the
// game reads. openDataFile and replaceDataFile ask here first. Internal to
// platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::overlay {

// The name a data file is known by here: its path components as the game
// gives them, joined by '/', without "." ("pak\\LOGO.pak" and ".\\pak\\LOGO.pak"
// are "pak/LOGO.pak").
std::string canonicalName(const char* dosName);

// openDataFile's first step: true when the overlay answers the open, with
// *file its answer (nullptr and errno set: no such file).
bool open(const char* dosName, const char* mode, FILE** file);
// replaceDataFile's first step: true when the overlay takes the write, with
// *written its result.
bool replace(const char* dosName, const void* data, size_t size, bool* written);

// From now on nothing reaches the data directory's files: what the game
// replaces is kept here and read back from here, and any other open for
// writing writes nowhere. Forgets what was kept before.
void keepWritesInMemory();
// Whether writes are kept in memory (a playback runs).
bool keepsWrites();
// While writes are kept: the file as the game is to read it, or no such file.
void setFile(const char* dosName, const std::vector<uint8_t>& bytes);
void setMissing(const char* dosName);

// Called with the canonical name of every data file opened for reading, before
// it is opened (nullptr: none).
using ReadObserver = void (*)(const std::string& name);
void observeReads(ReadObserver observer);

// Back to the real files only, nothing kept, no observer (tests).
void clear();

}  // namespace platform::overlay
