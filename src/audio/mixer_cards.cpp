// The sound cards' mixers as mixer devices: the card's master element is
// the destination, its other playback elements the sources, each with a
// volume fader and a mute switch where the card has them.
#include <algorithm>
#include <cctype>
#include <limits>

#include "audio/mixer_device.h"
#include "platform/platform_mixer.h"

namespace tobik {

namespace {

struct TypeByName {
  const char* word;
  uint32_t type;
};

// First match wins; "PCM" before "Line" so "PCM Line" is wave output.
const TypeByName kSourceTypes[] = {
    {"pcm", kSrcWaveOut},  {"wave", kSrcWaveOut}, {"synth", kSrcSynthesizer}, {"midi", kSrcSynthesizer},
    {"cd", kSrcCompactDisc}, {"mic", kSrcMicrophone}, {"line", kSrcLine},
};

uint32_t SourceType(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const TypeByName& t : kSourceTypes)
    if (lower.find(t.word) != std::string::npos) return t.type;
  return kSrcUndefined;
}

int32_t Narrow(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

MixerLineInfo CardLine(const PlatformMixerElement& e, uint32_t index, uint32_t componentType) {
  MixerLineInfo l;
  l.name = e.name;
  l.id = index;
  l.componentType = componentType;
  l.channels = e.channels;
  if (e.hasVolume) {
    int32_t low = Narrow(e.minimum), high = Narrow(e.maximum);
    l.controls.push_back({.name = "Volume", .id = CardVolumeId(index), .type = kControlVolume,
                          .channels = e.channels, .minimum = low, .maximum = high,
                          .steps = Narrow(std::max<int64_t>(0, int64_t(high) - low))});
  }
  if (e.hasSwitch)
    l.controls.push_back({.name = "Mute", .id = CardVolumeId(index) + 1, .type = kControlMute, .minimum = 0,
                          .maximum = 1});
  return l;
}

// The element that stands for the whole output: "Master", else the first
// with a volume, else the first.
size_t MasterElement(const PlatformMixerCard& card) {
  for (size_t i = 0; i < card.elements.size(); ++i)
    if (card.elements[i].name == "Master") return i;
  for (size_t i = 0; i < card.elements.size(); ++i)
    if (card.elements[i].hasVolume) return i;
  return 0;
}

}  // namespace

MixerDeviceInfo CardMixerDevice(const PlatformMixerCard& card) {
  MixerDeviceInfo d;
  d.name = card.name;
  if (card.elements.empty()) return d;
  size_t master = MasterElement(card);
  MixerDestination destination{CardLine(card.elements[master], uint32_t(master), kDstSpeakers), {}};
  for (size_t i = 0; i < card.elements.size(); ++i)
    if (i != master)
      destination.sources.push_back(CardLine(card.elements[i], uint32_t(i), SourceType(card.elements[i].name)));
  destination.line.connections = int32_t(destination.sources.size());
  d.destinations.push_back(std::move(destination));
  return d;
}

bool CardMixerGetValues(int32_t card, uint32_t control, std::vector<int32_t>& out) {
  int32_t element = int32_t(control / 2);
  if (control % 2) {
    std::vector<int32_t> on;
    if (!PlatformMixerGetSwitch(card, element, on) || on.empty()) return false;
    // Muted only when no channel sounds.
    out = {std::any_of(on.begin(), on.end(), [](int32_t v) { return v != 0; }) ? 0 : 1};
    return true;
  }
  std::vector<int64_t> volume;
  if (!PlatformMixerGetVolume(card, element, volume)) return false;
  out.clear();
  for (int64_t v : volume) out.push_back(Narrow(v));
  return true;
}

bool CardMixerSetValues(int32_t card, uint32_t control, const std::vector<int32_t>& in) {
  if (in.empty()) return false;
  int32_t element = int32_t(control / 2);
  if (control % 2) return PlatformMixerSetSwitch(card, element, {in[0] ? 0 : 1});
  return PlatformMixerSetVolume(card, element, std::vector<int64_t>(in.begin(), in.end()));
}

}  // namespace tobik
