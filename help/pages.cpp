// The help's pages: parsed once from the compiled-in texts.
#include "help/pages.h"

#include <map>
#include <sstream>

#include "help/help_texts.h"

namespace {

// A page of nothing but blank lines is emptied by the first loop, and the second then finds
// nothing to skip.
void trimBlankEnds(HelpPage& page) {
  while (!page.lines.empty() && page.lines.back().empty()) page.lines.pop_back();
  size_t first = 0;
  while (first < page.lines.size() && page.lines[first].empty()) ++first;
  page.lines.erase(page.lines.begin(), page.lines.begin() + long(first));
}

}  // namespace

std::vector<HelpPage> parseHelpText(const std::string& text) {
  std::vector<HelpPage> pages;
  std::istringstream in(text);
  // Trailing spaces and carriage returns go first, so a line of spaces counts as blank.
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    if (!line.empty() && line[0] == '=') {
      // A page ends only where the next title begins, so it is trimmed here and the last one after
      // the loop.
      if (!pages.empty()) trimBlankEnds(pages.back());
      // The search starts behind the equals sign: "=  Guns" gives "Guns", a lone "=" an empty
      // title.
      size_t start = line.find_first_not_of(' ', 1);
      pages.push_back(HelpPage{start == std::string::npos ? "" : line.substr(start), {}});
      continue;
    }
    // Text before the first title belongs to no page and is dropped.
    if (!pages.empty()) pages.back().lines.push_back(line);
  }
  if (!pages.empty()) trimBlankEnds(pages.back());
  return pages;
}

const std::vector<HelpPage>& helpFile(const std::string& name) {
  // Built on the first call and unchanged afterwards, so references and page pointers handed out
  // stay valid.
  static const std::map<std::string, std::vector<HelpPage>> files = [] {
    std::map<std::string, std::vector<HelpPage>> all;
    for (int i = 0; i < kHelpTextCount; ++i) all[kHelpTexts[i].name] = parseHelpText(kHelpTexts[i].text);
    return all;
  }();
  static const std::vector<HelpPage> none;
  auto found = files.find(name);
  return found == files.end() ? none : found->second;
}
