// The help's pages, read from its texts: a page is a title and its lines.
#pragma once

#include <string>
#include <vector>

// The box the pages are shown in leaves them this much room.
constexpr int kHelpLineWidth = 36;
constexpr int kHelpPageLines = 19;
// The drill's pages leave the deck below them in sight.
constexpr int kDrillPageLines = 6;

struct HelpPage {
  std::string title;
  std::vector<std::string> lines;
};

// The pages of docs/help/NAME.txt, in order; empty when there is no such file.
const std::vector<HelpPage>& helpFile(const std::string& name);
// Parses the text of a help file: "= TITLE" begins a page, "#" a comment;
// blank lines at the ends of a page are dropped, those inside it kept.
std::vector<HelpPage> parseHelpText(const std::string& text);
