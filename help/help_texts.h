// The help's texts as compiled in from docs/help/*.txt (the build makes the
// table, cmake/help_texts.cmake).
#pragma once

struct HelpText {
  const char* name;  // the file's name without .txt
  const char* text;
};

extern const HelpText kHelpTexts[];
extern const int kHelpTextCount;
