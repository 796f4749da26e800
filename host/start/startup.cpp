// The program's start on this machine: the desktop (SDL2) or the headless back
// end, and the signals of the terminal that started the game.
#include "host/start/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/files/safe_file.h"
#include "host/files/user_files.h"
#include "host/headless/headless.h"
#include "host/recording/recording.h"
#include "host/recording/wav_capture.h"
#include "host/start/device_answer.h"
#include "machine/host.h"
#include "machine/input_stream.h"
#include "machine/machine.h"
#include "machine/pause.h"
#ifdef KESTREL_HAVE_SDL
#include "host/sdl/desktop.h"
#endif
#ifdef KESTREL_HAVE_WEB
#include "host/web/browser.h"
#endif

namespace platform {

namespace {

// The last Ctrl+C, in seconds of the monotonic clock.
volatile std::sig_atomic_t lastInterruptSecond = -100;

extern "C" void onInterruptSignal(int) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (now.tv_sec - lastInterruptSecond <= 3) {
    requestQuitFromSignal();
  } else {
    requestBreakFromSignal();
  }
  lastInterruptSecond = std::sig_atomic_t(now.tv_sec);
}

extern "C" void onQuitSignal(int) { requestQuitFromSignal(); }

bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

namespace {
int startChosenBackend(const StartOptions& options) {
  // Every back end that knows where the mouse is on the picture: the desktop's
  // window, the page (a touch), a script's place.
  setDirectMouse(options.directPointer);
  if (options.headless) {
    headless::Options run;
    run.scriptPath = options.scriptPath;
    run.wavPath = options.wavPath;
    if (!headless::start(run)) return 2;
#ifdef KESTREL_HAVE_WEB
    web::keepFilesInPageStorage();
#endif
    return 0;
  }
#if defined(KESTREL_HAVE_WEB)
  return web::start() ? 0 : 1;
#elif defined(KESTREL_HAVE_SDL)
  sdl::DesktopOptions desktop;
  desktop.scale = options.scale;
  desktop.fullscreen = options.fullscreen;
  desktop.sound = options.sound;
  desktop.volume = options.volume;
  desktop.speakerFilter = options.speakerFilter;
  desktop.directPointer = options.directPointer;
  return sdl::start(desktop) ? 0 : 1;
#else
  std::fprintf(stderr, "kestrel: built without the desktop; use --headless\n");
  return 1;
#endif
}
}  // namespace

int startBackend(const StartOptions& options) {
  // Before anything is written (the sound file's header, the recording's).
  ignoreFileSizeSignal();
  bool playback = !options.playbackPath.empty();
  if (playback && !options.recordPath.empty()) {
    std::fprintf(stderr, "kestrel: --record and --playback cannot go together\n");
    return 2;
  }
  if (playback && !options.scriptPath.empty()) {
    std::fprintf(stderr, "kestrel: a playback takes no --script\n");
    return 2;
  }
  // The sound file follows the headless clock, which a playback does not use.
  if (playback && !options.wavPath.empty()) {
    std::fprintf(stderr, "kestrel: a playback writes no --wav\n");
    return 2;
  }
  if (options.continueLastRun && (playback || !options.recordPath.empty())) {
    std::fprintf(stderr, "kestrel: --continue goes with neither --record nor --playback\n");
    return 2;
  }
  if (options.device != PointingDevice::ask && (playback || options.continueLastRun)) {
    std::fprintf(stderr,
                 "kestrel: --device goes with neither --playback nor --continue: the recording holds the answer\n");
    return 2;
  }
  // A file that cannot be played is refused before anything starts.
  if (playback && !recording::loadPlayback(options.playbackPath)) return 1;
  setPauseWhenAway(options.pauseWhenAway);
  // A last run that cannot be continued is named, and the game starts as usual.
  const std::string stateDirectory = userStateDirectory();
  const bool continuing = options.continueLastRun && !stateDirectory.empty() && recording::loadContinue(stateDirectory);
  if (int status = startChosenBackend(options)) return status;
  if (playback) recording::startPlayback(!options.headless);
#if defined(KESTREL_HAVE_SDL) && !defined(KESTREL_HAVE_WEB)
  if (playback && !options.headless) {
    sdl::takeWatchKeys(recording::watchKey);
    recording::showWatchState(sdl::setWindowTitle);
  }
#endif
  if (!options.recordPath.empty() && !recording::startRecording(options.recordPath)) return 2;
  // Headless runs write their sound themselves, at virtual time. Before the
  // replay: its front goes when the game goes live, the sound file's stays.
  if (!options.headless && !options.wavPath.empty() && !startWavCapture(options.wavPath)) return 2;
  if (continuing) {
#if defined(KESTREL_HAVE_SDL) && !defined(KESTREL_HAVE_WEB)
    if (!options.headless) recording::showReplayProgress(sdl::showReplayProgress);
#endif
#ifdef KESTREL_HAVE_WEB
    // The page's player pressed a button and may look away: held where the run was left.
    if (!options.headless) recording::whenReplayEnds(web::holdAtReplayEnd);
#endif
    recording::startContinue(!options.headless, options.recordLastRun);
  } else {
#if defined(KESTREL_HAVE_SDL) || defined(KESTREL_HAVE_WEB)
    // So that a run ended by a closed window or page, a signal or a kill can go on.
    if (!options.headless && !playback && options.recordPath.empty() && options.recordLastRun &&
        !stateDirectory.empty()) {
      recording::startLastRunRecording(stateDirectory);
    }
#endif
  }
  // Last, in front of the recorders: they take its keys as the player's. The
  // settings file's answer is no part of a recording played or continued.
  if (options.device != PointingDevice::ask) {
    answerDeviceMenu(options.device);
  } else if (!playback && !continuing) {
    answerDeviceMenu(options.savedDevice);
  }
  return 0;
}

void loadSettings([[maybe_unused]] StartOptions& options) {
#if defined(KESTREL_HAVE_SDL) && !defined(KESTREL_HAVE_WEB)
  sdl::DesktopOptions desktop;
  desktop.scale = options.scale;
  desktop.fullscreen = options.fullscreen;
  desktop.volume = options.volume;
  desktop.speakerFilter = options.speakerFilter;
  desktop.directPointer = options.directPointer;
  desktop.device = int(options.savedDevice);
  sdl::loadSettings(&desktop);
  options.scale = desktop.scale;
  options.fullscreen = desktop.fullscreen;
  options.volume = desktop.volume;
  options.speakerFilter = desktop.speakerFilter;
  options.directPointer = desktop.directPointer;
  options.savedDevice = PointingDevice(desktop.device);
#endif
}

void handleTerminalSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = onInterruptSignal;
  sigaction(SIGINT, &action, nullptr);
  action.sa_handler = onQuitSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A blocked mask is inherited through exec: a launcher that blocks these
  // would leave the game deaf to the end of its terminal and to Ctrl+C.
  sigset_t handled;
  sigemptyset(&handled);
  sigaddset(&handled, SIGINT);
  sigaddset(&handled, SIGTERM);
  sigaddset(&handled, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

int useDataDirectory(const std::string& directory) {
  setDataDirectory(directory.c_str());
  explainDataFileFailures(true);
  char pak[4096];
  dataFilePath("pak", pak, sizeof pak);
  if (isDirectory(pak)) return 0;
  const char* missing = isDirectory(directory) ? "it has no pak/ directory" : "there is no such directory";
  std::fprintf(stderr, "kestrel: no game data in %s: %s (--data DIR names the directory that holds pak/)\n",
               directory.c_str(), missing);
  return 1;
}

std::string defaultDataDirectory() {
  if (isDirectory("pak")) return ".";
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  char* slash = std::strrchr(path, '/');
  if (slash) *slash = 0;
  std::string beside = path;
#ifdef KESTREL_DATA_FROM_BIN
  // Installed: the data lies where the install put it, relative to the game.
  std::string installed = beside + "/" + KESTREL_DATA_FROM_BIN;
  if (!isDirectory(beside + "/pak") && isDirectory(installed + "/pak")) {
    keepWrittenFilesWithUser(true);
    return installed;
  }
#endif
  return beside;
}

void addScriptCommand(const std::string& name, ScriptCommand handler) {
  headless::addScriptCommand(name, handler);
#ifdef KESTREL_HAVE_WEB
  if (name == "dump") web::setStateDumpCommand(handler);
#endif
}

}  // namespace platform
