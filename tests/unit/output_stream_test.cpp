// The output stream's sources: another source is mixed into the blocks
// with its gain, keeps the stream going alone, and is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "audio/output_stream.h"
#include "host/modules.h"
#include "platform/audio_device.h"
#include "test_support.h"

namespace tobik::test {
namespace {

// A steady tone of (1000, -2000) for a given number of frames.
int64_t toneLeft = 0;
bool TonePlaying() { return toneLeft > 0; }
void ToneRender(int32_t* mix, int32_t frames) {
  for (int32_t f = 0; f < frames && toneLeft > 0; ++f, --toneLeft) {
    mix[2 * f] += 1000;
    mix[2 * f + 1] += -2000;
  }
}
const AudioSource kTone[] = {{.name = "tone", .playing = TonePlaying, .render = ToneRender}};

// The samples of a recorded 16-bit stereo WAV (its data after the 44-byte header).
std::vector<int16_t> Recorded(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
  return samples;
}

class OutputStreamTest : public ModuleTest {
 protected:
  void TearDown() override {
    SetAudioSources({});
    SetAudioSourceGain(0, 1);
    SetMasterGain(1);
    ModuleTest::TearDown();
  }
  std::vector<int16_t> Record(const std::string& program, const std::string& name) {
    std::string path = TempPath(name);
    EXPECT_TRUE(AudioRecordTo(path));
    RunProgramText(program);
    AudioRecordFinish();
    AudioRecordTo("");
    std::vector<int16_t> samples = Recorded(path);
    std::remove(path.c_str());
    return samples;
  }
};

TEST_F(OutputStreamTest, AnotherSourcePlaysAloneWithItsGainAndEnds) {
  SetAudioSources(kTone);
  SetAudioSourceGain(0, 0.5);
  SetMasterGain(0.5);
  toneLeft = kStreamBlockFrames + 100;
  std::vector<int16_t> s = Record("main\n  code\n    wait\n      2\n", "tone.wav");
  ASSERT_GE(s.size(), size_t(2 * (kStreamBlockFrames + 100)));
  for (size_t f = 0; f < size_t(kStreamBlockFrames + 100); ++f) {
    ASSERT_EQ(s[2 * f], 250) << f;
    ASSERT_EQ(s[2 * f + 1], -500) << f;
  }
  for (size_t i = 2 * size_t(kStreamBlockFrames + 100); i < s.size(); ++i) ASSERT_EQ(s[i], 0) << i;
  // Whole blocks only, and none once the tone ended and its blocks played.
  EXPECT_EQ(s.size() % size_t(2 * kStreamBlockFrames), 0u);
  EXPECT_LE(s.size(), size_t(2 * kStreamBlocks * kStreamBlockFrames));
  EXPECT_FALSE(StreamIsOpen());
}

TEST_F(OutputStreamTest, TheMixerAndAnotherSourceAddUpInEachBlock) {
  std::string program = "global\n  sound m = file \"" + std::string(TOBIK_TEST_DIR) +
                        "/programs/sound_output/media/m16.wav\"\nmain\n  code\n    e299\n      $m\n"
                        "    while\n      while_cond\n        e383\n      while_body\n        wait\n";
  std::vector<int16_t> alone = Record(program, "alone.wav");
  ResetAllModules();
  SetAudioSources(kTone);
  toneLeft = 1 << 30;  // longer than the sound
  std::vector<int16_t> both = Record(program, "both.wav");
  toneLeft = 0;
  ASSERT_FALSE(alone.empty());
  ASSERT_GE(both.size(), alone.size());
  for (size_t i = 0; i < alone.size(); ++i) {
    int expected = std::clamp(alone[i] + (i % 2 ? -2000 : 1000), -32768, 32767);
    ASSERT_EQ(both[i], expected) << i;
  }
}

}  // namespace
}  // namespace tobik::test
