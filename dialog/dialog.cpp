// The modal dialog box: a framed message wrapped into lines of 35 characters,
// a row of framed buttons below it, and the pointer confined to that row until
// a button is clicked.
#include "dialog/dialog.h"

#include <cstdio>
#include <cstring>

#include "clock/timer.h"
#include "core/program.h"
#include "core/reset.h"
#include "dialog/arrow_names.h"
#include "dialog/texts.h"
#include "graphics/fastfont.h"
#include "graphics/picdraw.h"
#include "input/pointer.h"
#include "machine/machine.h"
#include "sound/cues.h"

DialogState dialog;

namespace {
constexpr const char* kSourceName = "dialog";

[[maybe_unused]] const bool registered = registerReset([] { dialog = DialogState{}; });

constexpr int kBoxWidth = 39;    // text columns 0-38
constexpr int kInnerWidth = 37;  // between the two double bars
constexpr int kLineText = 35;    // message characters of one line
constexpr int kMaxButtons = 6;
constexpr int kMessageCapacity = 500;
constexpr int kFirstRow = 6;
constexpr int16_t kCloseWaitTicks = 9;

// Code page 437 frame characters.
constexpr char kDoubleTopLeft = char(201), kDoubleTopRight = char(187);
constexpr char kDoubleBottomLeft = char(200), kDoubleBottomRight = char(188);
constexpr char kDoubleHorizontal = char(205), kDoubleVertical = char(186);
constexpr char kTopLeft = char(218), kTopRight = char(191);
constexpr char kBottomLeft = char(192), kBottomRight = char(217);
constexpr char kHorizontal = char(196), kVertical = char(179);

// One line of the box: the two outer characters around 37 of the filler.
void makeBoxLine(char* line, char left, char filler, char right) {
  line[0] = left;
  std::memset(line + 1, filler, kInnerWidth);
  line[kBoxWidth - 1] = right;
  line[kBoxWidth] = 0;
}

void drawBoxLine(char left, char filler, char right) {
  char line[kBoxWidth + 1];
  makeBoxLine(line, left, filler, right);
  drawText(line);
}

// A message line given by its start and length (it is not terminated there).
void drawMessagePart(const char* start, size_t length) {
  char line[kLineText + 2];
  if (length > kLineText + 1) length = kLineText + 1;  // still over the limit
  std::memcpy(line, start, length);
  line[length] = 0;
  drawMessageLine(line);
}
// Appends to out[0, capacity) at *length; a message that would not fit leaves
// *length at capacity, which the caller finds fatal.
void appendText(char* out, int capacity, int* length, const char* text, size_t size) {
  if (*length >= capacity) return;
  size_t room = size_t(capacity - *length);
  if (size >= room) {
    *length = capacity;
    return;
  }
  std::memcpy(out + *length, text, size);
  *length += int(size);
}

// printf conventions for the dialog texts, each conversion taking the next
// argument of its kind. Bounded, so that no argument writes past the buffer.
void formatMessage(char* out, const char* format, const DialogArg* args, int count) {
  DialogArgKind kinds[kMaxDialogArgs] = {};
  int expected = messageConversions(format, kinds, kMaxDialogArgs);
  GAME_ASSERT(expected == count && count <= kMaxDialogArgs);
  int length = 0, next = 0;
  const char* p = format;
  while (*p != 0) {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      appendText(out, kMessageCapacity, &length, p, std::strlen(p));
      break;
    }
    appendText(out, kMessageCapacity, &length, p, size_t(percent - p));
    if (percent[1] == '%') {
      appendText(out, kMessageCapacity, &length, "%", 1);
      p = percent + 2;
      continue;
    }
    // The whole conversion, flags and width included, formats the one argument.
    const char* end = percent + 1;
    while (*end != 0 && std::strchr("-+ #0123456789l", *end) != nullptr) ++end;
    GAME_ASSERT(*end != 0);
    char conversion[16];
    size_t conversionLength = size_t(end - percent + 1);
    GAME_ASSERT(conversionLength < sizeof conversion - 1);
    std::memcpy(conversion, percent, conversionLength);
    conversion[conversionLength] = 0;
    const DialogArg& arg = args[next];
    bool wantsText = kinds[next] == DialogArgKind::text;
    GAME_ASSERT(wantsText == (arg.kind == DialogArgKind::text));
    ++next;
    char piece[kMessageCapacity];
    int pieceLength;
    if (wantsText) {
      GAME_ASSERT(arg.text != nullptr);
      pieceLength = std::snprintf(piece, sizeof piece, conversion, arg.text);
    } else if (kinds[next - 1] == DialogArgKind::money) {
      pieceLength = std::snprintf(piece, sizeof piece, conversion, long(arg.number));
    } else {
      pieceLength = std::snprintf(piece, sizeof piece, conversion, int(arg.number));
    }
    GAME_ASSERT(pieceLength >= 0);
    if (size_t(pieceLength) >= sizeof piece) pieceLength = kMessageCapacity;  // cannot fit anyway
    appendText(out, kMessageCapacity, &length, piece, size_t(pieceLength));
    p = end + 1;
  }
  GAME_ASSERT(length < kMessageCapacity);
  out[length] = 0;
}
// The dialog's words and buttons as a screen reader says them: the message
// with its line breaks and runs of spaces as single spaces, then the labels.
// Narration only: nothing here is read by the game.
struct ShownButtons {
  Region regions[kMaxButtons] = {};
  char labels[kMaxButtons][kLineText + 1] = {};
  int16_t count = 0;
};
ShownButtons shownButtons;

// The label of the button a press would take, in the poll's order.
const char* buttonUnderArrow() {
  for (int16_t i = 0; i < shownButtons.count; ++i) {
    if (pointInRegion(shownButtons.regions[i])) return shownButtons.labels[i];
  }
  return "";
}

void appendWords(char* out, int capacity, int* length, const char* text) {
  for (const char* p = text; *p != 0; ++p) {
    bool space = *p == ' ' || *p == '\n';
    if (space && (*length == 0 || out[*length - 1] == ' ')) continue;
    if (*length < capacity - 1) out[(*length)++] = space ? ' ' : *p;
  }
  out[*length] = 0;
}

void narrateDialog(const char* message, const char* rowText, const Region* buttons, int16_t count) {
  shownButtons.count = 0;
  const char* p = rowText;
  for (int16_t i = 0; i < count; ++i) {
    while (*p == ' ') ++p;
    int n = 0;
    while (*p != 0 && *p != ' ' && n < kLineText) shownButtons.labels[i][n++] = *p++;
    shownButtons.labels[i][n] = 0;
    shownButtons.regions[i] = buttons[i];
  }
  shownButtons.count = count;
  constexpr int kCapacity = kMessageCapacity + 80;
  char text[kCapacity];
  int length = 0;
  text[0] = 0;
  appendWords(text, kCapacity, &length, message);
  if (length > 0 && text[length - 1] == ' ') text[--length] = 0;
  appendWords(text, kCapacity, &length, count == 1 ? " Button: " : " Buttons: ");
  for (int16_t i = 0; i < count; ++i) {
    if (i > 0) appendWords(text, kCapacity, &length, ", ");
    appendWords(text, kCapacity, &length, shownButtons.labels[i]);
  }
  if (length > 0 && std::strchr(".!?", text[length - 1]) == nullptr) appendWords(text, kCapacity, &length, ".");
  platform::narrate(text);
}
}  // namespace

void drawMessageLine(const char* text) {
  size_t length = std::strlen(text);
  GAME_ASSERT(length <= size_t(kLineText));
  char line[kBoxWidth + 1];
  makeBoxLine(line, kDoubleVertical, ' ', kDoubleVertical);
  std::memcpy(line + 2, text, length);
  drawText(line);
  ++dialog.dialogRow;
}

void wrapMessage(const char* text) {
  // The line being filled is text[start, pos): line breaks end it, and a 36th
  // character breaks it at its last space.
  size_t start = 0, pos = 0;
  while (text[pos] != 0) {
    if (text[pos] == '\n') {
      drawMessagePart(text + start, pos - start);
      start = ++pos;
      continue;
    }
    ++pos;
    if (pos - start == kLineText + 1) {
      size_t space = pos;
      while (space > start && text[space - 1] != ' ') --space;
      GAME_ASSERT(space > start);  // a word of 36 characters or more
      --space;
      drawMessagePart(text + start, space - start);
      pos = space + 1;
      while (text[pos] == ' ') ++pos;
      start = pos;
    }
  }
  if (pos > start) drawMessagePart(text + start, pos - start);
  drawMessageLine("");
}

int16_t drawButtonRow(Region* rectangles, const char* rowText) {
  size_t length = std::strlen(rowText);
  GAME_ASSERT(length <= size_t(kLineText));
  char lineA[kBoxWidth + 1], lineB[kBoxWidth + 1], lineC[kBoxWidth + 1];
  makeBoxLine(lineA, kDoubleVertical, ' ', kDoubleVertical);
  makeBoxLine(lineB, kDoubleVertical, ' ', kDoubleVertical);
  makeBoxLine(lineC, kDoubleVertical, ' ', kDoubleVertical);
  int16_t count = 0;
  int i = 0;
  while (rowText[i] != 0) {
    if (rowText[i] == ' ') {
      ++i;
      continue;
    }
    int s = i;
    while (rowText[i] != 0 && rowText[i] != ' ') ++i;
    int e = i;
    GAME_ASSERT(s >= 1 && s <= 34);
    GAME_ASSERT(e <= 38);
    GAME_ASSERT(count < kMaxButtons);
    // A later button's left edge overwrites the earlier one's right edge where
    // two labels are one space apart.
    lineA[s + 1] = kTopLeft;
    lineB[s + 1] = kVertical;
    lineC[s + 1] = kBottomLeft;
    for (int column = s + 2; column <= e + 1; ++column) {
      lineA[column] = kHorizontal;
      lineB[column] = rowText[column - 2];
      lineC[column] = kHorizontal;
    }
    lineA[e + 2] = kTopRight;
    lineB[e + 2] = kVertical;
    lineC[e + 2] = kBottomRight;
    Region& button = rectangles[count++];
    button.top = int16_t(8 * dialog.dialogRow);
    button.left = int16_t(2 * s + 2);
    button.bottom = int16_t(8 * dialog.dialogRow + 22);
    button.right = int16_t(2 * e + 5);
    GAME_ASSERT(button.bottom >= button.top && button.right >= button.left);
  }
  dialog.dialogRow = int16_t(dialog.dialogRow + 3);
  drawText(lineA);
  drawText(lineB);
  drawText(lineC);
  return count;
}

int16_t showDialogWith(Dialog d, const DialogArg* args, int count) {
  int16_t n = int16_t(d);
  GAME_ASSERT(n >= 0 && n < kDialogCount);
  // Formatted before anything is drawn, so that a fault leaves the screen alone.
  char message[kMessageCapacity];
  formatMessage(message, dialogMessage(n), args, count);

  int16_t wasVisible = pointer.pointerVisible;
  int16_t oldX = pointer.pointerX, oldY = pointer.pointerY;
  Region oldClip = pointer.pointerClip;
  hidePointer();
  if (dialog.dialogSavesScreen == 1) swapScreen();

  setTextCursor(kFirstRow, 0);
  dialog.dialogRow = kFirstRow;
  drawBoxLine(kDoubleTopLeft, kDoubleHorizontal, kDoubleTopRight);
  ++dialog.dialogRow;

  wrapMessage(message);

  Region buttons[kMaxButtons];
  int16_t buttonCount = drawButtonRow(buttons, dialogButtons(n));
  drawBoxLine(kDoubleVertical, ' ', kDoubleVertical);
  drawBoxLine(kDoubleBottomLeft, kDoubleHorizontal, kDoubleBottomRight);
  GAME_ASSERT(buttonCount >= 1 && buttonCount <= kMaxButtons);

  Region row = {buttons[0].top, buttons[0].left, buttons[buttonCount - 1].bottom, buttons[buttonCount - 1].right};
  GAME_ASSERT(row.bottom >= row.top && row.right >= row.left);
  setPointerClip(row);
  showPointer(oldX, oldY);

  narrateDialog(message, dialogButtons(n), buttons, buttonCount);
  int16_t chosen = -1;
  {
    ArrowNaming naming(buttonUnderArrow);
    while (chosen < 0) {
      pollPointer(1, 1);
      for (int16_t i = 0; i < buttonCount; ++i) {
        // A quit request takes the first button tested, wherever the pointer is.
        if (pointInRegion(buttons[i]) || quitFlag) {
          chosen = i;
          break;
        }
      }
    }
  }

  hidePointer();
  click();
  if (dialog.dialogSavesScreen == 1) swapScreen();
  setPointerClip(oldClip);
  if (wasVisible) {
    showPointer(oldX, oldY);
  } else {
    // A hidden pointer keeps its place too, not the button row's.
    pointer.pointerX = oldX;
    pointer.pointerY = oldY;
  }
  setTextCursor(0, 0);
  waitTicks(kCloseWaitTicks);
  return chosen;
}
