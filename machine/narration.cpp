// The narration: words handed to the host's sink, never kept for the game.
#include "machine/narration.h"

#include <string>

namespace platform {

namespace {
constexpr size_t kConsoleHeld = 1000;  // the 40 x 25 screen's characters

struct Narration {
  NarrationSink sink = nullptr;
  ArrowNamer namer = nullptr;
  std::string lastPointedAt;
  std::string console;  // what the console printed since the last telling
  bool typing = false;  // a line read's echo is told whole, not gathered
  bool arrowQuiet = false;
};
Narration narration;

// One line for the ear: line breaks, runs of spaces and the drawn glyphs
// (frames, faces) become single spaces, none at either end.
std::string oneLine(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool word = c > ' ' && c < 127;
    if (word) {
      out += char(c);
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void tellNow(NarrationKind kind, const std::string& text) {
  if (!text.empty()) narration.sink(kind, text.c_str());
}

// The console's words so far, told before anything else is, so that the
// order heard is the order shown.
void tellConsole() {
  if (narration.console.empty()) return;
  std::string text = oneLine(narration.console.c_str());
  narration.console.clear();
  tellNow(NarrationKind::written, text);
}

void tell(NarrationKind kind, const char* text) {
  if (!narration.sink || !text) return;
  tellConsole();
  tellNow(kind, oneLine(text));
}
}  // namespace

void narrate(const char* text) {
  if (!narration.sink || !text) return;
  tellConsole();
  narration.sink(NarrationKind::shown, text);
}

void narrateText(const char* text) { tell(NarrationKind::written, text); }

void setArrowNamer(ArrowNamer namer) { narration.namer = namer; }
ArrowNamer arrowNamer() { return narration.namer; }

bool narrationOn = false;

void setNarrationSink(NarrationSink sink) {
  narration.sink = sink;
  narrationOn = sink != nullptr;
  narration.lastPointedAt.clear();
  narration.console.clear();
  narration.typing = false;
}

void narrateArrow() {
  if (!narration.sink) return;
  // A pump is where the game stops printing: what it printed is whole.
  tellConsole();
  if (narration.arrowQuiet) return;
  const char* name = narration.namer ? narration.namer() : "";
  if (!name) return;
  if (narration.lastPointedAt == name) return;
  narration.lastPointedAt = name;
  if (*name) narration.sink(NarrationKind::pointedAt, name);
}

void quietArrowNames(bool quiet) {
  if (narration.arrowQuiet && !quiet) narration.lastPointedAt.clear();
  narration.arrowQuiet = quiet;
}

void narrateConsoleChar(char c) {
  if (!narration.sink || narration.typing) return;
  if (c == '\b') {
    if (!narration.console.empty()) narration.console.pop_back();
  } else if (c == '\n') {
    narration.console += ' ';
  } else if (c != '\r') {
    narration.console += c;
  }
  // A game printing on and on with no pump is still heard, a screenful at a time.
  if (narration.console.size() >= kConsoleHeld) tellConsole();
}

void narrateTyping(bool typing) {
  if (narration.sink && typing) tellConsole();
  narration.typing = typing;
}

void narrateTyped(const char* text) { tell(NarrationKind::written, text); }

}  // namespace platform
