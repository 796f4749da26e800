// pakconv: turns the art sources in assets/ into the game's data files.
//
//   pakconv picture   DESC.pic     --out DIR --font DIR/pak/fastfont.fnt [--rsvg PATH]
//   pakconv sprite    DESC.spr.txt --out DIR --font DIR/pak/fastfont.fnt [--rsvg PATH]
//   pakconv fastfont  DESC.txt     --out DIR --console-font FONT.psf.gz
//   pakconv panelfont DESC.txt     --out DIR --font DIR/pak/fastfont.fnt
//
// Outputs go below DIR (the file named by the description's 'output'), previews
// to DIR/preview/. The same sources always give the same bytes.
#include <cstdio>
#include <cstring>

#include "common.h"

namespace {
[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: pakconv picture|sprite|fastfont|panelfont DESCRIPTION --out DIR [--font FNT] "
               "[--console-font PSF] [--rsvg PATH]\n");
  std::exit(2);
}
}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (!std::strcmp(argv[i], "--out"))
      options.outDir = value();
    else if (!std::strcmp(argv[i], "--font"))
      options.fontPath = value();
    else if (!std::strcmp(argv[i], "--console-font"))
      options.consoleFont = value();
    else if (!std::strcmp(argv[i], "--rsvg"))
      options.rsvg = value();
    else if (argv[i][0] == '-')
      usage();
    else if (options.command.empty())
      options.command = argv[i];
    else if (options.description.empty())
      options.description = argv[i];
    else
      usage();
  }
  if (options.command.empty() || options.description.empty() || options.outDir.empty()) usage();
  if (options.command == "picture") return convertPicture(options);
  if (options.command == "sprite") return convertSprite(options);
  if (options.command == "fastfont") return convertFastFont(options);
  if (options.command == "panelfont") return convertPanelFont(options);
  usage();
}
