// Where the state dump may be written: a regular file or nothing is replaced;
// a symbolic link, a FIFO or a directory at the path is refused with one line
// and left as it is, also when it appears there during the run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/state_dump.h"
#include "tests/support/file_helpers.h"
#include "tests/support/flow_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/program_runner.h"

namespace {

namespace fs = std::filesystem;

using filetest::readFile;

// Each test puts some kind of file at a dump path, calls enableStateDump and dumpState or runs the
// whole program, and then looks at what is left on disk and on stderr. A path is judged twice:
// when the dump is enabled, where the return value tells the verdict, and again at each dump,
// since the file may have changed in between. Links in the tests point to a victim file whose text
// must survive, which proves that nothing was written through them. The work happens in a
// directory named after the process, so test processes running side by side do not meet.
class DumpPathTest : public flowtest::Fixture {
 protected:
  fs::path dir = fs::temp_directory_path() / ("kestrel_dumppath_" + std::to_string(getpid()));
  // Declared after dir because members are initialised in that order and this one is built from
  // it.
  fs::path victim = dir / "victim.txt";
  void SetUp() override {
    flowtest::Fixture::SetUp();
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before a
    // test starts.
    std::ofstream(victim) << "precious";
  }
  void TearDown() override {
    fs::remove_all(dir);
    flowtest::Fixture::TearDown();
  }
  // Asks about the path itself without following links; is_regular_file on the plain path would
  // say yes to a link to the victim.
  bool isRegular(const fs::path& path) { return fs::is_regular_file(fs::symlink_status(path)); }
};

TEST_F(DumpPathTest, OnlyARegularFileOrNothingIsReplacedAndAnythingElseIsRefused) {
  struct Case {
    const char* name;
    bool accepted;
  } cases[] = {{"new.json", true}, {"old.json", true}, {"link.json", false}, {"fifo.json", false}, {"dir.json", false}};
  std::ofstream(dir / "old.json") << "old";
  fs::create_symlink(victim, dir / "link.json");
  ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  fs::create_directory(dir / "dir.json");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = dir / c.name;
    // For new.json this is not_found. It is compared only for refused paths, to show that the
    // refusal did not replace what was there.
    fs::file_type typeBefore = fs::symlink_status(path).type();
    ::testing::internal::CaptureStderr();
    // Called with stderr already captured, because a refused path is reported here and not at a
    // dump.
    bool accepted = enableStateDump(path.c_str());
    if (accepted) dumpState();
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(accepted, c.accepted) << errors;
    if (c.accepted) {
      EXPECT_TRUE(isRegular(path));
      // rfind with start 0 can only match at the very beginning, so this asks whether the file
      // starts with the first field.
      EXPECT_EQ(readFile(path).rfind("{\"day\"", 0), 0u);
    } else {
      EXPECT_EQ(fs::symlink_status(path).type(), typeBefore);
      EXPECT_NE(errors.find(path.string()), std::string::npos) << errors;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    // enableStateDump registers a dump for the program's end; without this the registrations of
    // the accepted cases would pile up over the loop.
    platform::clearExitRoutines();
  }
  EXPECT_EQ(readFile(victim), "precious");
}

TEST_F(DumpPathTest, APathThatBecomesALinkDuringTheRunIsNotReplaced) {
  fs::path path = dir / "state.json";
  ASSERT_TRUE(enableStateDump(path.c_str()));
  // The first dump goes to a free path and makes a regular file, so the refusal below can only
  // come from a check made at the second dump.
  dumpState();
  fs::remove(path);
  fs::create_symlink(victim, path);
  ::testing::internal::CaptureStderr();
  dumpState();
  std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(readFile(victim), "precious");
  EXPECT_NE(errors.find("not a regular file"), std::string::npos) << errors;
  for (const auto& entry : fs::directory_iterator(dir)) {  // no temporary file left behind
    EXPECT_TRUE(entry.path() == path || entry.path() == victim) << entry.path();
  }
}

// A file already at the temporary name (a link planted there) is never written.
TEST_F(DumpPathTest, TheTemporaryFileIsAlwaysANewOne) {
  fs::path path = dir / "state.json";
  // Likely temporary names are all taken by links to the victim. Opening one of them for writing
  // would overwrite its text, and renaming one into place would leave a link at the dump path.
  for (const char* suffix : {".tmp", ".new", "~"}) fs::create_symlink(victim, path.string() + suffix);
  ASSERT_TRUE(enableStateDump(path.c_str()));
  dumpState();
  EXPECT_TRUE(isRegular(path));
  EXPECT_EQ(readFile(victim), "precious");
}

TEST_F(DumpPathTest, TheProgramRefusesADumpPathThatIsNotARegularFile) {
  if (!fs::exists(testpaths::kestrelExecutable())) GTEST_SKIP() << "no kestrel executable";
  fs::path fifo = dir / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  programtest::ProgramRun run =
      programtest::runKestrel("--headless --data " + programtest::shellQuoted(flowtest::writeGameData().string()) +
                              " --dump-state " + programtest::shellQuoted(fifo.string()));
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so the program
  // has to refuse the path before it opens it.
  EXPECT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_NE(run.errors.find(fifo.string()), std::string::npos) << run.errors;
}

}  // namespace
