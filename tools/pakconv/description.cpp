/*
 * Turns a description file into keyed lines of words, kept in file order, and looks values up in
 * them. readDescription only splits the text; keys, counts and ranges are checked when a command
 * asks for them through textValue, numberValue or toNumber. Lines with a repeating key are walked
 * by the commands themselves, since findLine accepts a key once only. Errors print a message and
 * exit.
 */
#include "description.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

void fail(const std::string& message) {
  std::fprintf(stderr, "pakconv: %s\n", message.c_str());
  std::exit(1);
}

void descriptionError(const Description& description, int lineNumber, const std::string& message) {
  std::fprintf(stderr, "%s:%d: %s\n", description.path.c_str(), lineNumber, message.c_str());
  std::exit(1);
}

Description readDescription(const std::string& path) {
  Description description;
  description.path = path;
  size_t slash = path.rfind('/');
  description.directory = slash == std::string::npos ? "." : path.substr(0, slash);
  std::ifstream in(path);
  if (!in) fail("cannot read " + path);
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    // Blank and comment lines count too, so that messages name the line an editor shows.
    ++number;
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
      char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        break;
      } else if (c == '"') {
        // The closing quote must be on the same line and there is no escape for a quote inside. A
        // pair of quotes with nothing between gives an empty word, which still counts as a value.
        size_t end = text.find('"', i + 1);
        if (end == std::string::npos) descriptionError(description, number, "unterminated quote");
        words.push_back(text.substr(i + 1, end - i - 1));
        i = end + 1;
      } else {
        // A '#' ends a bare word even without a blank before it: ink#2 gives the word ink and a
        // comment.
        size_t end = text.find_first_of(" \t\r#", i);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(i, end - i));
        i = end;
      }
    }
    if (words.empty()) continue;
    DescriptionLine line{number, words[0], {words.begin() + 1, words.end()}};
    description.lines.push_back(line);
  }
  return description;
}

const DescriptionLine* findLine(const Description& description, const std::string& key) {
  const DescriptionLine* found = nullptr;
  for (const DescriptionLine& line : description.lines) {
    if (line.key != key) continue;
    // The loop runs on after the first match just to catch this. The pointer returned points into
    // description.lines, so it holds only while the description lives unchanged.
    if (found) descriptionError(description, line.number, "'" + key + "' given twice");
    found = &line;
  }
  return found;
}

std::string textValue(const Description& description, const std::string& key, const std::string& fallback) {
  const DescriptionLine* line = findLine(description, key);
  if (!line) return fallback;
  if (line->values.size() != 1) descriptionError(description, line->number, "'" + key + "' takes one value");
  return line->values[0];
}

int toNumber(const Description& description, const DescriptionLine& line, size_t index, int low, int high) {
  if (index >= line.values.size()) descriptionError(description, line.number, "'" + line.key + "': value missing");
  const std::string& word = line.values[index];
  char* end = nullptr;
  // Base 0 takes the prefixes of C: 0x10 is 16 and 010 is 8. A number too big for long comes back
  // as its limit.
  long value = std::strtol(word.c_str(), &end, 0);
  if (word.empty() || *end != '\0') {
    descriptionError(description, line.number, "'" + line.key + "': '" + word + "' is not a number");
  }
  if (value < low || value > high) {
    descriptionError(
        description, line.number,
        "'" + line.key + "': " + word + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  }
  return int(value);
}

int numberValue(const Description& description, const std::string& key, int fallback, int low, int high) {
  const DescriptionLine* line = findLine(description, key);
  // The fallback is returned as it is, without the range check.
  if (!line) return fallback;
  if (line->values.size() != 1) descriptionError(description, line->number, "'" + key + "' takes one value");
  return toNumber(description, *line, 0, low, high);
}
