// Plain-text descriptions: one "key value..." a line, '#' starts a comment, values
// separated by blanks, a value in double quotes may hold blanks and '#'.
#pragma once

#include <string>
#include <vector>

struct DescriptionLine {
  int number;  // 1-based line number, for messages
  std::string key;
  std::vector<std::string> values;
};

struct Description {
  std::string path;       // as given, for messages
  std::string directory;  // the directory holding it, for relative source names
  std::vector<DescriptionLine> lines;
};

// Reads the file; a missing file or an unterminated quote ends the converter.
Description readDescription(const std::string& path);

// The values of the one line with this key (empty when absent); a second line with
// the same key ends the converter.
const DescriptionLine* findLine(const Description& description, const std::string& key);
std::string textValue(const Description& description, const std::string& key, const std::string& fallback);
int numberValue(const Description& description, const std::string& key, int fallback, int low, int high);
int toNumber(const Description& description, const DescriptionLine& line, size_t index, int low, int high);

// Reports "path:line: message" on stderr and exits with status 1.
[[noreturn]] void descriptionError(const Description& description, int lineNumber, const std::string& message);
// Reports "pakconv: message" on stderr and exits with status 1.
[[noreturn]] void fail(const std::string& message);
