// battleview: composes the battle screen from the built data files with the
// game's own drawing (showPicture, drawSprite, the panel operations) on a
// headless machine and writes it as a PNG, so the battle art can be looked at
// before the battle itself runs.
//
//   battleview OUT.png [--data DIR] [--kind 20|40|57] [--scene setup|action|ships|damage]
//
//   setup   the screen as the battle's set-up leaves it (deck, panel with every field)
//   action  a shot under way: flame, ball, a near enemy ship, lit icons, a result word
//   ships   a sheet of the nine ship sprites (and one mirrored) over the backdrop
//   damage  the destroyed deck, destroyed and loaded gun cells, the loading drill lit
//
//   battleview OUT.png --run SCRIPT [--kind K] [--data DIR] [--wav FILE] [--seed N]
//              [--day N] [--loaded GUNS] [--destroyed GUNS] [--men N] [--elevation N]
//
// --run plays the real battle (seaBattle) with the mouse as the pointing device,
// driven by a headless input script: the script's own commands (wait, button,
// screenshot, ...) plus `point X Y`, which puts the pointer at byte column X,
// line Y. GUNS is a comma-separated list of gun numbers. OUT.png is the screen
// when the battle has returned; the result is printed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/battle.h"
#include "battle/state.h"
#include "clock/timer.h"
#include "core/state.h"
#include "graphics/picdraw.h"
#include "graphics/sprites.h"
#include "graphics/status.h"
#include "host/headless/headless.h"
#include "input/pointer.h"
#include "machine/host.h"
#include "machine/machine.h"
#include "machine/screenshot.h"

namespace {

// The last height of each arc row: where a ball of that distance row lands.
constexpr int kArcLanding[10] = {60, 57, 54, 51, 48, 46, 43, 40, 37, 34};

void drawFields(int kind, int elevation, int shot, int selectedGun, const int* gunState) {
  drawPanel();
  for (int gun = 1; gun <= 15; ++gun) {
    drawGunCell(int16_t(gun), gunState[gun] == 3 ? 170 : gunState[gun] == 1 ? 85 : 255);
  }
  drawAimNumber(int16_t(elevation));
  drawShotCount(int16_t(shot));
  drawBattleKindWord(int16_t(kind));
  drawGunNumber(int16_t(selectedGun), 1);
}

// Where the battle stands an enemy ship of this distance: on the horizon where
// balls of its distance land.
int16_t shipY(const Sprite* ship, int distance) { return int16_t(kArcLanding[distance / 5] - ship->height + 22); }

void pointAt(const std::string& arguments) {
  int x = 0, y = 0;
  if (std::sscanf(arguments.c_str(), "%d %d", &x, &y) != 2) return;
  movePointer(int16_t(x - pointer.pointerX), int16_t(y - pointer.pointerY));
}

void quitOnBreak() { quitFlag = 1; }

void setGuns(const std::string& list, int16_t state) {
  size_t at = 0;
  while (at < list.size()) {
    int gun = std::atoi(list.c_str() + at);
    if (gun >= 1 && gun <= 15) voyage.gunState[gun] = state;
    size_t comma = list.find(',', at);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
}

struct RunOptions {
  std::string script, wav, loaded, destroyed;
  long seed = 1;
  int day = 10, men = 32, elevation = 25;
};

[[noreturn]] int runBattle(const std::string& out, const std::string& data, int kind, const RunOptions& run) {
  platform::headless::Options options;
  options.scriptPath = run.script;
  options.wavPath = run.wav;
  platform::headless::start(options);
  platform::headless::addScriptCommand("point", pointAt);
  platform::setDataDirectory(data.c_str());
  platform::setVideoMode(4);
  platform::setBreakHandler(quitOnBreak);
  installTicker();
  loadAllSprites();
  pointer.deviceChosen = 1;
  pointer.useMouse = 1;
  platform::setMouseInUse(true);
  voyage = VoyageState{};
  voyage.day = int16_t(run.day);
  voyage.men = int16_t(run.men);
  voyage.shot = 45;
  voyage.selectedGun = 8;
  voyage.elevation = int16_t(run.elevation);
  setGuns(run.loaded, 1);
  setGuns(run.destroyed, 3);
  battle.firstBattle = 0;  // the seed given, not the clock's
  seedRandom(uint32_t(run.seed));
  int16_t result = seaBattle(int16_t(kind));
  std::printf("result %d, hull damage %d, men %d, shot %d, loop cycles %llu\n", result, voyage.hullDamage, voyage.men,
              voyage.shot, (unsigned long long)battleCycles);
  bool written = platform::writeScreenshot(out.c_str());
  platform::exitProgram(written ? 0 : 1);
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: battleview OUT.png [--data DIR] [--kind 20|40|57] [--scene setup|action|ships|damage]\n"
               "       battleview OUT.png --run SCRIPT [--kind K] [--wav FILE] [--seed N] [--day N] [--men N]\n"
               "                  [--elevation N] [--loaded GUNS] [--destroyed GUNS]\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out, data = KESTREL_DATA_DIR, scene = "setup";
  int kind = kEncounterBattle;
  RunOptions run;
  for (int i = 1; i < argc; ++i) {
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (!std::strcmp(argv[i], "--data"))
      data = value();
    else if (!std::strcmp(argv[i], "--kind"))
      kind = std::atoi(value().c_str());
    else if (!std::strcmp(argv[i], "--scene"))
      scene = value();
    else if (!std::strcmp(argv[i], "--run"))
      run.script = value();
    else if (!std::strcmp(argv[i], "--wav"))
      run.wav = value();
    else if (!std::strcmp(argv[i], "--seed"))
      run.seed = std::atol(value().c_str());
    else if (!std::strcmp(argv[i], "--day"))
      run.day = std::atoi(value().c_str());
    else if (!std::strcmp(argv[i], "--men"))
      run.men = std::atoi(value().c_str());
    else if (!std::strcmp(argv[i], "--elevation"))
      run.elevation = std::atoi(value().c_str());
    else if (!std::strcmp(argv[i], "--loaded"))
      run.loaded = value();
    else if (!std::strcmp(argv[i], "--destroyed"))
      run.destroyed = value();
    else if (argv[i][0] == '-' || !out.empty())
      usage();
    else
      out = argv[i];
  }
  if (out.empty() || (kind != kQuietPassage && kind != kKidnapperBattle && kind != kEncounterBattle)) usage();
  if (!run.script.empty()) return runBattle(out, data, kind, run);
  if (scene != "setup" && scene != "action" && scene != "ships" && scene != "damage") usage();

  platform::headless::startForTests();
  platform::setDataDirectory(data.c_str());
  platform::setVideoMode(4);
  clearScreen(0);
  loadPicture(picdraw.pictureBuffer, kind == kKidnapperBattle ? ".\\pak\\BLDFITE.pak" : ".\\pak\\sea.pak",
              kPictureBufferSize);
  showPicture(picdraw.pictureBuffer);
  loadAllSprites();

  int gunState[16] = {};
  int selectedGun = 8;
  if (scene == "damage") {
    gunState[3] = gunState[8] = gunState[11] = 3;
    gunState[2] = gunState[5] = gunState[6] = 1;
  }
  if (scene == "action") gunState[2] = gunState[9] = 1;
  drawSprite(gunState[selectedGun] == 3 ? sprites.badDeckSprite : sprites.goodDeckSprite, 0, 110);
  drawFields(kind, scene == "action" ? 37 : 25, scene == "action" ? 40 : 45, selectedGun, gunState);

  if (scene == "action") {
    drawRightIcon(1);
    drawResultWord(110);
    drawSprite(sprites.flameSprite, 38, 126);
    if (kind == kEncounterBattle) {
      Sprite* ship = sprites.shipSprites[2][0][1];
      drawSprite(ship, 28, shipY(ship, 12));
    }
    drawSprite(sprites.ballSprites[2], 34, 36 + 14);
  } else if (scene == "ships") {
    // A sheet, not a game screen: far and middle ships (intact, damaged once,
    // twice) standing on line 50, near ones and a mirrored near one on line 106.
    struct Place {
      int range, mirrored, damage, x, bottom;
    };
    const Place places[] = {{0, 0, 0, 1, 50},   {0, 0, 1, 11, 50}, {0, 0, 2, 21, 50}, {1, 0, 0, 32, 50},
                            {1, 0, 1, 46, 50},  {1, 0, 2, 60, 50}, {2, 0, 0, 1, 106}, {2, 0, 1, 21, 106},
                            {2, 0, 2, 41, 106}, {2, 1, 0, 61, 106}};
    for (const Place& p : places) {
      // Save-under sprites keep one place each: a copy drawn straight onto the
      // screen stays where it is drawn.
      Sprite copy = *sprites.shipSprites[p.range][p.mirrored][p.damage];
      copy.saveUnder = 0;
      drawSprite(&copy, int16_t(p.x), int16_t(p.bottom - copy.height));
    }
  } else if (scene == "damage") {
    drawLeftIcon(1);
    for (int gun = 1; gun <= 15; ++gun) drawGunNumber(int16_t(gun), gun == 2 || gun == 12 ? 1 : 0);
    drawResultWord(52);
  }
  if (!platform::writeScreenshot(out.c_str())) {
    std::fprintf(stderr, "battleview: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
