// A sound card's mixer elements become one destination with its sources:
// the master element chosen by name (else the first with a volume), the
// sources typed by their names, volume ranges carried over, a mute switch
// only where the card has one.
#include <gtest/gtest.h>

#include "audio/mixer_device.h"
#include "platform/platform_mixer.h"

namespace tobik {
namespace {

// The defaults describe a stereo element with volumes from 0 to 87; tests pass a range only where
// it matters.
PlatformMixerElement Element(const char* name, bool volume, bool sw, int32_t channels = 2, int64_t low = 0,
                             int64_t high = 87) {
  return {.name = name, .channels = channels, .hasVolume = volume, .hasSwitch = sw, .minimum = low, .maximum = high};
}

TEST(MixerCards, MasterIsTheDestinationAndOthersAreTypedSources) {
  // Headphone stands before Master and has a volume too, so this order shows that the name wins
  // over the position.
  PlatformMixerCard card{"HDA Intel PCH",
                         {Element("Headphone", true, true), Element("Master", true, true, 1, 0, 127),
                          Element("PCM", true, false, 2, 0, 255), Element("Mic Boost", true, false),
                          Element("Line", false, true), Element("CD", true, true), Element("Beep", true, true)}};
  MixerDeviceInfo d = CardMixerDevice(card);
  EXPECT_EQ(d.name, "HDA Intel PCH");
  ASSERT_EQ(d.destinations.size(), 1u);
  const MixerLineInfo& master = d.destinations[0].line;
  EXPECT_EQ(master.name, "Master");
  EXPECT_EQ(master.componentType, kDstSpeakers);
  EXPECT_EQ(master.channels, 1);
  // Seven elements less the master leave six sources.
  EXPECT_EQ(master.connections, 6);
  ASSERT_EQ(master.controls.size(), 2u);
  EXPECT_EQ(master.controls[0].type, kControlVolume);
  // Control ids come from the element's place on the card, here 1 for Master. The mute switch
  // takes the id after the volume.
  EXPECT_EQ(master.controls[0].id, CardVolumeId(1));
  EXPECT_EQ(master.controls[0].maximum, 127);
  // The steps are the width of the range: 127 - 0.
  EXPECT_EQ(master.controls[0].steps, 127);
  EXPECT_EQ(master.controls[1].type, kControlMute);
  EXPECT_EQ(master.controls[1].id, CardVolumeId(1) + 1);

  struct Expected {
    const char* name;
    uint32_t type;
    size_t controls;
  };
  // Sources keep the card's order with Master left out. "Mic Boost" counts as a microphone, so the
  // name need not be "Mic" alone. PCM has no switch and Line no volume, which leaves each a single
  // control.
  const Expected expected[] = {{"Headphone", kSrcUndefined, 2}, {"PCM", kSrcWaveOut, 1},
                               {"Mic Boost", kSrcMicrophone, 1}, {"Line", kSrcLine, 1},
                               {"CD", kSrcCompactDisc, 2},        {"Beep", kSrcUndefined, 2}};
  const auto& sources = d.destinations[0].sources;
  ASSERT_EQ(sources.size(), std::size(expected));
  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(sources[i].name, expected[i].name);
    EXPECT_EQ(sources[i].componentType, expected[i].type);
    EXPECT_EQ(sources[i].controls.size(), expected[i].controls);
  }
  // A switch-only element offers the mute switch alone, under its own id.
  EXPECT_EQ(sources[3].controls[0].type, kControlMute);
  // Line is source 3 but element 4 of the card, since Master was taken out before it; the id
  // follows the card.
  EXPECT_EQ(sources[3].controls[0].id, CardVolumeId(4) + 1);
}

TEST(MixerCards, WithoutMasterTheFirstVolumeLeadsAndHugeRangesNarrow) {
  // Capture Switch comes first but has no volume, so Speaker becomes the destination. The other
  // two become sources 0 and 1.
  PlatformMixerCard card{"USB Audio",
                         {Element("Capture Switch", false, true), Element("Speaker", true, true, 2, -10239, 0),
                          Element("Odd", true, false, 2, -(int64_t(1) << 40), int64_t(1) << 40)}};
  MixerDeviceInfo d = CardMixerDevice(card);
  ASSERT_EQ(d.destinations.size(), 1u);
  EXPECT_EQ(d.destinations[0].line.name, "Speaker");
  EXPECT_EQ(d.destinations[0].line.controls[0].minimum, -10239);
  const MixerControlInfo& odd = d.destinations[0].sources[1].controls[0];
  // Limits of minus and plus 2^40 do not fit 32 bits and are held at the ends of int32_t.
  EXPECT_EQ(odd.minimum, INT32_MIN);
  EXPECT_EQ(odd.maximum, INT32_MAX);
  // The narrowed range is 2^32 - 1 wide, more than int32_t holds, so a plain difference could turn
  // negative.
  EXPECT_GE(odd.steps, 0);
}

// With no element to lead, the card gets no destination at all, rather than one without controls.
TEST(MixerCards, ACardWithoutElementsHasNoLines) {
  EXPECT_TRUE(CardMixerDevice(PlatformMixerCard{"Empty", {}}).destinations.empty());
}

}  // namespace
}  // namespace tobik
