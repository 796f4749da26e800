// The machine the game runs on: everything the game needs of a PC (screen memory
// presented with a palette, the video BIOS text cursor and character output, the
// keyboard buffer, the timer interrupt, the speaker, the game port, the mouse
// driver and the Ctrl-Break request), behind one set of free functions.
//
// The game's one header of the machine: its rooms include nothing else of it.
// The hosts that drive the machine (the desktop, the browser, headless) see
// more of it through host.h; its own parts share internal.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

// ---------------------------------------------------------------------------
// Screen: 16,384 bytes in CGA 320x200 four-colour layout (even lines at 0, odd
// lines at 8192, 80 bytes a line, leftmost pixel in bits 7-6). The game writes it
// directly; the pump presents it when it changed.
constexpr int kScreenBytes = 16384;
extern uint8_t (&screen)[kScreenBytes];

// Addresses in CGA-layout images: even lines in the first bank, odd lines in
// the second, 80 bytes a line. Screen memory starts its odd bank at 8192; the
// game's own images of the same layout put it elsewhere.
constexpr int kLineBytes = 80;
constexpr int kScreenOddBank = 8192;
// Offset of a byte column of a line within the line's bank.
constexpr int offsetInBank(int line, int byteColumn) { return (line >> 1) * kLineBytes + byteColumn; }
// Offset of a byte column of a line in an image whose odd bank starts at oddBank.
constexpr int bankedOffset(int line, int byteColumn, int oddBank) {
  return (line & 1) * oddBank + offsetInBank(line, byteColumn);
}
// Offset of a byte column of a line in screen memory.
constexpr int screenOffset(int line, int byteColumn) { return bankedOffset(line, byteColumn, kScreenOddBank); }

// Video BIOS mode (function 00h / 0Fh). Mode 4 is the game's 320x200 mode; the
// machine starts in mode 3 (80x25 colour text). Setting a mode clears the screen.
void setVideoMode(uint8_t mode);
uint8_t videoMode();

// Video BIOS function 0Bh: BH=0 sets background/border (bits 0-3) and the
// intensity of the foreground colours (bit 4); BH=1 selects palette 0 or 1.
void setBackground(uint8_t value);
void setPalette(uint8_t value);
uint8_t background();
uint8_t palette();

// BIOS equipment byte 0040:0010 (only kept, the display ignores it).
uint8_t equipmentByte();
void setEquipmentByte(uint8_t value);

// CRT controller register write (ports 3D4h/3D5h). Register 2 (horizontal sync
// position, 45 normally) shifts the picture sideways by (45 - value) * 8 pixels.
void writeCrtRegister(uint8_t index, uint8_t value);
uint8_t crtRegister(uint8_t index);

// ---------------------------------------------------------------------------
// Text cursor (video BIOS functions 02h/03h, page 0): row 0-24, column 0-39.
void setCursor(int row, int column);
int cursorRow();
int cursorColumn();

// Graphics glyphs for codes 128-255 (interrupt vector 1Fh): 1,024 bytes, 8 a
// code, bit 7 leftmost. nullptr means none (those codes draw blank).
void setGlyphTable(const uint8_t* table);
const uint8_t* glyphTable();

// Console output as DOS and the video BIOS give it in graphics mode: characters at
// the text cursor in colour 3, 40 columns with wrap, scrolling at the bottom. '\n'
// is a line feed preceded by a carriage return (text-mode stdio).
void consolePutChar(char c);
void consoleWrite(const char* text);
void consolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Buffered line input with echo and Backspace (DOS 0Ah, as scanf reads the
// console). Reads at most capacity-1 characters; the result has no line break.
// A quit request while waiting ends the program here with status 0.
void consoleReadLine(char* buffer, int capacity);

// ---------------------------------------------------------------------------
// Keyboard as the BIOS gives it: a buffer of words, high byte scan code, low byte
// character (0 for keys without one). The keypad digits give characters while the
// emulated Num Lock flag (bit 5 of the flag byte 0040:0017) is set, and only scan
// codes (71-73, 75-77, 79-82) while it is clear. Arrows give 72, 75, 77, 80.
bool biosKeyWaiting();   // interrupt 16h function 01h
uint16_t biosReadKey();  // interrupt 16h function 00h (waits, pumping)
uint8_t keyboardFlags();
void setKeyboardFlags(uint8_t value);

// DOS keyboard status (function 0Bh): also the point where a pending Ctrl-Break
// is delivered to the break handler, as DOS does at its calls.
bool dosKeyWaiting();
// DOS key read without echo (function 08h): waits, pumping. A quit request while
// waiting ends the program with status 0.
uint8_t dosReadKey();

// Ctrl-Break / Ctrl-C handler (vector 23h). Runs on the main thread at the next
// pump or DOS keyboard call after the request.
void setBreakHandler(void (*handler)());
// True once a quit request (window closed, SIGTERM or SIGHUP, end of the script)
// has been made; it stays raised and the break handler runs again at every pump.
bool quitRequested();
// Ends the program now: runs the exit routines, then exits with this status.
[[noreturn]] void exitProgram(int status);
// A file the program writes could not be written whole (and that was said):
// the program then ends with status 1 where it would have ended with 0.
void noteOutputLost();

// ---------------------------------------------------------------------------
// Time. The programmable interval timer runs at 1,193,182 Hz. Channel 0 drives
// the timer interrupt: the handler runs on the main thread inside pump(), once
// per count input clocks (count 0 = 65,536), computed from the total elapsed
// time so that it never drifts. A handler is never re-entered.
constexpr uint32_t kPitHz = 1193182;
void setTimerInterrupt(uint32_t count, void (*handler)());
// The BIOS tick count 0040:006C, advancing at 18.2065 Hz whatever the hook.
uint32_t* biosTickCount();
// Elapsed machine time in PIT input clocks. Inline, as the two calls below:
// the game's loops ask on every pass, a thousand times a second of machine time.
namespace pumpState {
extern const uint64_t* plainClock;  // the back end's virtual counter, while it is the time
extern bool waitingNow;             // the coming pump is marked a wait for the player
uint64_t backendNow();
}  // namespace pumpState
inline uint64_t elapsedClocks() { return pumpState::plainClock ? *pumpState::plainClock : pumpState::backendNow(); }

// The pump: every wait or spin loop of the game calls it. Runs the timer
// interrupts that are due, takes the input that came in, handles window events,
// presents the screen when it changed. In real time it sleeps until the next
// timer interrupt is due or input comes, whichever is first; in virtual time it
// advances the clock by a fixed step.
// Input enters the machine only here, and every read of input below (keyboard
// status and reads, quitRequested, the mouse driver, the game port) runs a pump
// first, without the sleep: a loop that only reads input still moves the
// machine on.
void pump();
// Paces a loop to the machine clock: pumps until the machine time reaches due,
// none at all when it has already passed (pumps run by reads of input since
// count too). In real time no sleep goes past due, so a loop that adds a fixed
// step to its due time keeps that rate exactly on average, and sleeps when it
// is early instead of spinning.
void pumpUntil(uint64_t due);
// Marks the coming pump as a wait for the player (a dialog, a screen waiting for
// a click, a console read): the headless script feeds its next input only there.
// Given before pumpUntil, it marks that pacing's first pump and ends with it.
// A timed pause (waitTicks) never marks: it is no wait for the player.
inline void waitingForInput() { pumpState::waitingNow = true; }

// ---------------------------------------------------------------------------
// Speaker: port 61h bits 0 (timer 2 gate) and 1 (speaker data), timer channel 2
// (mode byte on port 43h, count low then high on port 42h). Every write is
// time-stamped and rendered as sound.
uint8_t readPort61();
void writePort61(uint8_t value);
void writePitMode(uint8_t value);      // port 43h
void writePitChannel2(uint8_t value);  // port 42h
// False while the back end's speaker is speakerUnheard: the writes then make no
// events, and a loop that only sets pitches may skip working them out. Inline:
// the noise loop asks on every pump.
namespace speakerOutput {
extern bool heard;
}
inline bool speakerHeard() { return speakerOutput::heard; }

// The noise timer: while active, channel 0 runs at 1,193,182 / 1,008 Hz and the
// speaker gets a new random pitch in the band low..high Hz on every interrupt
// (rendered in audio time); handler runs on every 32nd interrupt, about 36.99 Hz.
void startNoiseTimer(uint16_t lowHz, uint16_t highHz, void (*handler)());
void setNoiseBand(uint16_t lowHz, uint16_t highHz);
void stopNoiseTimer();

// ---------------------------------------------------------------------------
// Game port 201h, joystick A and B. Reads the four axes as the one-shot timing
// loop with the given idle-loop delay measures them (0-255, 255 when an axis does
// not answer) and the port byte after them (buttons in bits 4-7, 0 = pressed).
struct GamePortReading {
  uint8_t axis[4];  // A-X, A-Y, B-X, B-Y
  uint8_t portByte;
};
GamePortReading readGamePort(uint16_t sampleDelay);

// ---------------------------------------------------------------------------
// Mouse driver (interrupt 33h).
bool mouseDriverPresent();                   // vector test and function 0
void mouseMotion(int16_t* dx, int16_t* dy);  // function 11: counts since last call
uint16_t mouseButtons();                     // function 5: bit 0 left button (held, or
                                             // pressed since the last call)
// The game uses the mouse as its pointing device: the desktop captures it.
void setMouseInUse(bool inUse);
// The direct pointer (a start option, off by default): the host mouse's place
// on the picture is known, and the arrow follows it instead of the counts.
bool directMouse();
// The host mouse's pixel on the picture (0-319, 0-199); false when the direct
// pointer is off or the mouse has not been over the picture yet.
bool mousePlace(int16_t* x, int16_t* y);

// ---------------------------------------------------------------------------
// Narration, for a player who cannot see the screen: what the game shows in
// words, and the name of the thing under the arrow. Output only: a host may
// speak it or ignore it, and nothing of it ever comes back to the game.
// A dialog's text and its buttons, as the box shows them.
void narrate(const char* text);
// A line of text drawn straight onto the screen (a prompt, a menu's choice, a
// table's entry), told as one line with its runs of spaces made single.
void narrateText(const char* text);
// The name of what lies under the arrow now ("" for nothing, null for no news:
// the arrow is hidden): read only, never a pump, a wait or a random draw, since
// the machine asks it at every pump.
using ArrowNamer = const char* (*)();
// The screen waiting for a press names its regions; null: nothing is named.
void setArrowNamer(ArrowNamer namer);
ArrowNamer arrowNamer();

// ---------------------------------------------------------------------------
// Data files. Names are given as the game has them ("pak\LOGO.pak"): backslashes
// are path separators below the data directory and letter case is found whatever
// it is on disk. Opens for reading only ("rb") and never blocks: nullptr with
// errno set when the file cannot be opened (missing, no permission). What is
// there but is no regular file of a size a data file can have (a directory, a
// FIFO, a device, a file far too large) opens, and every read of it fails
// with EISDIR, EINVAL or EFBIG: it is a damaged file.
FILE* openDataFile(const char* dosName, const char* mode);
// Replaces a data file whole: the bytes go to a new file beside it, reach the
// disk, and only then take the old file's name, so a failure at any step (or a
// crash, a kill, a full disk) leaves the old file as it was. False when the
// file could not be replaced, also when it is a link, not a regular file, or
// read-only: such a file is never written.
bool replaceDataFile(const char* dosName, const void* data, size_t size);
// Holds other games off a data file from reading it again to replacing it: an
// advisory lock on "<file>.lock" beside it, removed when let go. Waits a few
// seconds at most for another game; false (and no lock) when it cannot be
// had, which the caller may go on without.
bool lockDataFile(const char* dosName);
void unlockDataFile();

// ---------------------------------------------------------------------------
// Exit routines and fatal reports, as the game's C library gives them.

// Registers a routine to run at program exit; routines run last-registered first,
// at every exit (normal or fatal), each once.
void atProgramExit(void (*routine)());
// "Assertion failed: file %s, line %d\n" on stderr, exit status 1.
[[noreturn]] void assertionFailed(const char* sourceName, int line);
// The BUGOUT report: "BUGOUT at File %s, line %d \n Hit a key. \n" on stderr,
// then ": " and the last system error, closes the data files, waits for a key,
// exit status 1.
[[noreturn]] void bugout(const char* sourceName, int line);
// A plain message on stdout, then exit status 1.
[[noreturn]] void fatalMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The host's own line before the report of a data file that cannot be used,
// on the standard error stream: the file on disk and what is wrong with it,
// which the game's report (the module's name, or the name as the game has it,
// and at most the last system error) does not tell. The program turns it on
// (host.h); the modules' tests see the game's reports alone.
// The data file (named as the game has it) could not be opened: the line gives
// the last system error, which is left as it was for the report after it.
void dataFileNotOpened(const char* dosName);
// A read of the data file came up short while it read `what` ("the 28-byte
// header"): the line says whether the system failed to read it or the file
// ends too soon. A file that ends too soon is no system error, and errno is
// set to ENODATA then, so that the report after it gives a real reason
// ("No data available") rather than none or a stale one.
void dataFileCutShort(FILE* file, const char* dosName, const char* what);
// The data file is damaged in another way, told by why ("it is larger than
// ...").
void dataFileDamaged(const char* dosName, const char* why);

}  // namespace platform

// GAME_ASSERT(cond) prints "Assertion failed: file <source>, line <n>" where
// <source> is the module's source name: each .cpp that asserts defines
//   static constexpr const char* kSourceName = "dialog";
// before using the macro.
#define GAME_ASSERT(cond)                                            \
  do {                                                               \
    if (!(cond)) ::platform::assertionFailed(kSourceName, __LINE__); \
  } while (0)
#define GAME_BUGOUT() ::platform::bugout(kSourceName, __LINE__)
