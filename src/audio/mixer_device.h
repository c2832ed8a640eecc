// A sound-card mixer as the mixer elements see it: devices with their
// destination lines, each with its source lines, and per line the controls
// with their ranges; values per channel and item. The type numbers are
// those of the system mixer interface that programs were written for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

// Line component types.
constexpr uint32_t kDstSpeakers = 4;
constexpr uint32_t kSrcUndefined = 0x1000;
constexpr uint32_t kSrcLine = 0x1002;
constexpr uint32_t kSrcMicrophone = 0x1003;
constexpr uint32_t kSrcSynthesizer = 0x1004;
constexpr uint32_t kSrcCompactDisc = 0x1005;
constexpr uint32_t kSrcWaveOut = 0x1008;
// Control types and the parts of them the rules look at.
constexpr uint32_t kControlMute = 0x20010002;
constexpr uint32_t kControlVolume = 0x50030001;
constexpr uint32_t kControlUnitsMask = 0x00FF0000;
constexpr uint32_t kControlUnitsBoolean = 0x00010000;
constexpr uint32_t kControlClassMask = 0xF0000000;
constexpr uint32_t kControlClassList = 0x70000000;
constexpr uint32_t kControlListMultiple = 0x01000000;

struct MixerControlInfo {
  std::string name;
  uint32_t id = 0, type = 0;
  int32_t channels = 1;  // 1 for a uniform control
  int32_t items = 1;     // more for a control with several items
  int32_t minimum = 0, maximum = 0;
  int32_t steps = 0;     // 0: none reported
  std::vector<std::string> itemNames;
};

struct MixerLineInfo {
  std::string name;
  uint32_t id = 0, componentType = 0;
  int32_t channels = 1, connections = 0;
  std::vector<MixerControlInfo> controls;
};

struct MixerDestination {
  MixerLineInfo line;
  std::vector<MixerLineInfo> sources;
};

struct MixerDeviceInfo {
  std::string name;
  std::vector<MixerDestination> destinations;
};

// The devices: the cards' mixers, or the runtime's own lines as one device.
int32_t MixerDeviceCount();
const MixerDeviceInfo& MixerDevice(int32_t device);
// Values of a control: channels × items, channel by channel. False when the
// control is unknown.
bool MixerGetValues(int32_t device, uint32_t control, std::vector<int32_t>& values);
bool MixerSetValues(int32_t device, uint32_t control, const std::vector<int32_t>& values);
// The runtime's own lines: every line back at full gain, nothing muted.
void ResetMixerLines();
const MixerDeviceInfo& OwnMixerDevice();
bool OwnMixerGetValues(int32_t device, uint32_t control, std::vector<int32_t>& values);
bool OwnMixerSetValues(int32_t device, uint32_t control, const std::vector<int32_t>& values);

// A card's mixer (control ids: element × 2, + 1 for its mute switch).
struct PlatformMixerCard;
constexpr uint32_t CardVolumeId(uint32_t element) { return element * 2; }
MixerDeviceInfo CardMixerDevice(const PlatformMixerCard& card);
bool CardMixerGetValues(int32_t card, uint32_t control, std::vector<int32_t>& values);
bool CardMixerSetValues(int32_t card, uint32_t control, const std::vector<int32_t>& values);

}  // namespace tobik
