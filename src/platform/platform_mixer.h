// The sound cards' own mixers: their playback elements with a volume and
// an on/off switch per channel. ALSA's simple mixer interface, bound when a
// program first uses the mixer; no cards when there is no library or card.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

struct PlatformMixerElement {
  std::string name;
  int32_t channels = 1;  // 1 or 2 (front left and right)
  bool hasVolume = false, hasSwitch = false;
  int64_t minimum = 0, maximum = 0;
};

struct PlatformMixerCard {
  std::string name;
  std::vector<PlatformMixerElement> elements;
};

// The cards present, each opened once for the run.
const std::vector<PlatformMixerCard>& PlatformMixerCards();
// Values per channel; the switch reads 1 for on (sounding).
bool PlatformMixerGetVolume(int32_t card, int32_t element, std::vector<int64_t>& values);
bool PlatformMixerSetVolume(int32_t card, int32_t element, const std::vector<int64_t>& values);
bool PlatformMixerGetSwitch(int32_t card, int32_t element, std::vector<int32_t>& values);
bool PlatformMixerSetSwitch(int32_t card, int32_t element, const std::vector<int32_t>& values);

}  // namespace tobik
