// The suite runs in a working directory of its own that stays empty: every test
// writes into a scratch directory of its own (tests/support/paths.h), and a test
// after which something lies in the working directory fails, naming it. A file
// the build or the source tree would otherwise collect (a screenshot, a score
// table) is found at once, by the test that wrote it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class WorkingDirectoryGuard : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code error;
    std::string left;
    for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
      left += " " + entry.path().filename().string();
    }
    if (!left.empty()) ADD_FAILURE() << "the test left in the working directory:" << left;
  }
};

class WorkingDirectoryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Only where the suite is run as ctest runs it: in its own empty directory.
    std::error_code error;
    if (std::filesystem::current_path(error).filename() != "test-cwd") return;
    ::testing::UnitTest::GetInstance()->listeners().Append(new WorkingDirectoryGuard);
  }
};

[[maybe_unused]] ::testing::Environment* const kWorkingDirectoryEnvironment =
    ::testing::AddGlobalTestEnvironment(new WorkingDirectoryEnvironment);

}  // namespace
