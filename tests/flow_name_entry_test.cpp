// The captain's name typed at the score screen, at its edges: a backspace with
// nothing typed, a backspace at the 16-character limit, and keys that type no
// character. What is stored, and what the screen echoes under the question.
#include <string>

#include "flow_islands_fixture.h"

namespace {

using namespace islandstest;

struct TypedKeys {
  const char* what;
  std::string keys;  // script lines typed after the question is answered
  const char* name;  // stored and echoed
};
void PrintTo(const TypedKeys& c, std::ostream* out) { *out << c.what; }
class NameEdgeTest : public IslandsFixture, public ::testing::WithParamInterface<TypedKeys> {};

std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

TEST_P(NameEdgeTest, TheNameIsWhatTheKeysTyped) {
  voyage.gameStatus = won;
  voyage.gold = 30000;
  voyage.ransomSunk = 1;
  platform::headless::loadScriptText(kNext + kPress + kSettle + GetParam().keys + "settle\ncapture\nkey enter\n" +
                                     kNext + "key space\n");
  showScores();
  ASSERT_EQ(captures().size(), 3u);
  std::vector<std::string> asked = dialogtest::rowsOf(captures()[1].text);
  EXPECT_EQ(trimmed(asked[12]), "What are ye called?");
  EXPECT_EQ(trimmed(asked[13]), GetParam().name);
  EXPECT_STREQ(scores.topTen.topName[0], GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, NameEdgeTest,
    ::testing::Values(
        // Nothing to take back, at first and once a letter is taken back: the
        // line and the question above stay as they are.
        TypedKeys{"BackspaceOnAnEmptyLine", "key backspace\ntype Q\nkey backspace\nkey backspace\ntype Ann\n", "Ann"},
        // Sixteen characters fill the line; more are not taken, but a backspace
        // takes the sixteenth back and makes room for one more.
        TypedKeys{"BackspaceAtTheLimit", "type Jack Rackham Esq\ntype XY\nkey backspace\ntype Z\n", "Jack Rackham EsZ"},
        TypedKeys{"KeysThatTypeNothing", "type Ned\nkey tab\nkey esc\nkey left\nkey up\ntype  Low\n", "Ned Low"}),
    [](const ::testing::TestParamInfo<TypedKeys>& info) { return std::string(info.param.what); });

}  // namespace
