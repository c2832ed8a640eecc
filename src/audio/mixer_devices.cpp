// Which mixer the elements work on: the sound cards' own mixers when the
// runtime plays through a real device and a card has one, otherwise the
// runtime's own lines (always in headless runs, so tests see the same
// mixer everywhere).
#include <vector>

#include "audio/mixer_device.h"
#include "platform/platform.h"
#include "platform/platform_mixer.h"

namespace tobik {

namespace {

struct Devices {
  bool cards = false;
  std::vector<MixerDeviceInfo> infos;
};

const Devices& Listed() {
  static const Devices devices = [] {
    Devices d;
    if (PlatformCapsInUse().sound) {
      for (const PlatformMixerCard& card : PlatformMixerCards()) {
        MixerDeviceInfo info = CardMixerDevice(card);
        if (!info.destinations.empty()) d.infos.push_back(std::move(info));
      }
    }
    d.cards = !d.infos.empty();
    return d;
  }();
  return devices;
}

}  // namespace

int32_t MixerDeviceCount() { return Listed().cards ? int32_t(Listed().infos.size()) : 1; }

const MixerDeviceInfo& MixerDevice(int32_t device) {
  const Devices& d = Listed();
  if (!d.cards) return OwnMixerDevice();
  return d.infos[size_t(device >= 0 && device < int32_t(d.infos.size()) ? device : 0)];
}

bool MixerGetValues(int32_t device, uint32_t control, std::vector<int32_t>& values) {
  return Listed().cards ? CardMixerGetValues(device, control, values) : OwnMixerGetValues(device, control, values);
}

bool MixerSetValues(int32_t device, uint32_t control, const std::vector<int32_t>& values) {
  return Listed().cards ? CardMixerSetValues(device, control, values) : OwnMixerSetValues(device, control, values);
}

}  // namespace tobik
