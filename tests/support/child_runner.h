// Runs the kestrel executable built beside the tests as a child process with
// limits of its own (a file size limit with SIGXFSZ at its default, as a
// player's shell gives it), both output streams caught through pipes (which
// no file size limit touches), and a time limit after which it is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

namespace childtest {

struct ChildOptions {
  rlim_t fileSizeLimit = RLIM_INFINITY;  // bytes
  int limitSeconds = 60;
  std::string workingDirectory;  // empty: the test's own
};

struct ChildRun {
  bool exited = false;  // ended by itself, not by a signal or the time limit
  int status = -1;      // its exit status then
  int signal = 0;       // the signal that ended it, if one did
  bool timedOut = false;
  std::string out, errors;
};

inline ChildRun runKestrel(const std::vector<std::string>& arguments, const ChildOptions& options = {}) {
  ChildRun run;
  std::string program = testpaths::kestrelExecutable().string();
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
  pid_t child = fork();
  if (child < 0) return run;
  if (child == 0) {
    struct rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
    if (options.fileSizeLimit != RLIM_INFINITY) {
      struct rlimit now;
      getrlimit(RLIMIT_FSIZE, &now);
      limit.rlim_max = now.rlim_max;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The test process may ignore it; a player's shell leaves it at its default.
    signal(SIGXFSZ, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) _exit(126);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(options.limitSeconds);
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.errors};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    if (poll(fds, 2, int(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, size_t(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (struct pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  run.exited = !run.timedOut && WIFEXITED(status);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return run;
}

// Lines of a text (a last line without its line break counts too).
inline int lineCount(const std::string& text) {
  int lines = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || i + 1 == text.size()) ++lines;
  }
  return lines;
}

}  // namespace childtest
