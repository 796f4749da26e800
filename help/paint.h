// Drawing the help onto a copy of the screen, in the game's own 8 x 8 font
// and the colours of the picture under it: text on the 40 x 25 grid, the box
// it stands in, a frame round a place. Never into the game's screen memory.
#pragma once

#include <cstdint>
#include <string>

#include "help/pages.h"
#include "input/pointer.h"
#include "machine/machine.h"

using ScreenCopy = uint8_t[platform::kScreenBytes];

// Pixel values (the picture's palette): the box as the game's dialogs have it.
constexpr uint8_t kPaper = 0, kFrameColour = 1, kTitleColour = 2, kInk = 3;

// Draws code's glyph in cell (row, column): its set pixels in ink, the rest in paper.
void drawHelpGlyph(ScreenCopy& copy, uint8_t code, int row, int column, uint8_t ink, uint8_t paper = kPaper);
void drawHelpText(ScreenCopy& copy, const std::string& text, int row, int column, uint8_t ink);
// A box across the whole width, rows top to bottom, its inside in paper.
void drawHelpBox(ScreenCopy& copy, int top, int bottom);
// A frame two pixels wide round a region (pointer coordinates), just outside it.
void frameRegion(ScreenCopy& copy, const Region& region, uint8_t colour);

// One page in its box from the top of the screen, with its footer (page n of
// count and the keys); returns the box's last row.
int drawHelpPage(ScreenCopy& copy, const HelpPage& page, int index, int count);
// The line of a pause for the player being away.
void drawAwayLine(ScreenCopy& copy);
extern const char kAwayLine[];

// True when the game's fast font shows these words somewhere on the screen.
bool wordsOnScreen(const char* words);
