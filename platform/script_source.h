// Where the headless script's lines come from: a script file read once (a
// regular file of bounded size, never a FIFO or a device), and the texts
// loaded walked line by line in place, so that a script costs about its own
// size in memory however its lines expand into presses.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace platform::headless {

// The largest script file taken: far above any voyage played by hand or by a
// test, and small enough to hold whole.
constexpr size_t kMaxScriptBytes = size_t(64) << 20;

// The whole script file into text. Only a regular file of at most
// kMaxScriptBytes is read (opening never blocks); anything else is false with
// the reason in error.
bool readScriptFile(const std::string& path, std::string* text, std::string* error);

// Script text as a message shows it on one line: control bytes (a NUL, a line
// break) written as \xHH, and a long text cut short.
std::string shownInMessage(std::string_view text);

struct SourceLine {
  int number = 0;         // in its own text, from 1
  std::string_view text;  // without its line break; valid until the next peek
};

// The texts loaded and not yet used up, run one after the other; the lines of
// each are numbered from 1.
struct ScriptSource {
  std::deque<std::string> texts;
  size_t next = 0;     // in texts.front(): where the next line starts
  size_t nextEnd = 0;  // and where it ends, once found (a line waiting is peeked at every pump)
  bool endKnown = false;
  int linesTaken = 0;  // of texts.front()
};

void clearSource(ScriptSource& source);
// A UTF-8 byte-order mark at the start of the text is no part of the script.
void addToSource(ScriptSource& source, std::string text);
// The next line, left in place; false when every line has been taken. A used-up
// text is let go here, so a line taken before stays readable until this call.
bool peekLine(ScriptSource& source, SourceLine* line);
void takeLine(ScriptSource& source);

}  // namespace platform::headless
