// A back end with no sound to play or keep says so with speakerUnheard, and
// the machine then makes no speaker events at all; the ports stay as written,
// and a host that wraps such a back end with a speaker of its own (a recorder)
// hears every write.
#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace {

std::vector<platform::SpeakerEvent> heard;
void hear(const platform::SpeakerEvent& event) { heard.push_back(event); }

void writeEveryPort() {
  platform::writePort61(0x23);
  platform::writePitMode(0xB6);
  platform::writePitChannel2(0x34);
}

class SpeakerUnheardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    heard.clear();
    // No sound file and no events kept: the plain headless run.
    ASSERT_TRUE(platform::headless::start(platform::headless::Options{}));
  }
  void TearDown() override { platform::headless::startForTests(); }
};

TEST_F(SpeakerUnheardTest, UnheardWritesStillSetThePort) {
  EXPECT_EQ(platform::backend().speaker, &platform::speakerUnheard);
  writeEveryPort();
  EXPECT_EQ(platform::readPort61(), 0x23);
}

TEST_F(SpeakerUnheardTest, AWrapperOfAnUnheardBackEndHearsEveryWriteAtItsTime) {
  platform::Backend wrapped = platform::backend();
  wrapped.speaker = hear;
  platform::setBackend(wrapped);
  platform::pump();
  writeEveryPort();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[0].kind, platform::SpeakerEvent::port61);
  EXPECT_EQ(heard[0].a, 0x23);
  EXPECT_EQ(heard[1].kind, platform::SpeakerEvent::pitMode);
  EXPECT_EQ(heard[2].kind, platform::SpeakerEvent::channel2);
  EXPECT_EQ(heard[2].a, 0x34);
  for (const platform::SpeakerEvent& event : heard) EXPECT_EQ(event.time, platform::headless::kPumpStep);
  // Given back its own speaker, the back end is unheard again.
  wrapped.speaker = platform::speakerUnheard;
  platform::setBackend(wrapped);
  writeEveryPort();
  EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
