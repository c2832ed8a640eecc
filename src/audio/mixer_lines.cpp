// The runtime's own mixer lines: master, wave, MIDI, CD and line in, each
// with a stereo volume fader and a mute switch, and values that scale what
// the runtime plays before it is queued (and recorded).
#include <algorithm>
#include <cmath>

#include "audio/mixer_device.h"
#include "audio/output_stream.h"

namespace tobik {

namespace {

constexpr int32_t kVolumeMax = 65535;
constexpr int32_t kVolumeSteps = 64;

// What a line's gain goes to.
enum class Target { Master, Wave, Source, None };

struct OwnLine {
  const char* name;
  uint32_t type;
  Target target;
  const char* source;  // the output stream's source, for Target::Source
};

const OwnLine kOwnLines[] = {
    {"Master", kDstSpeakers, Target::Master, nullptr}, {"Wave", kSrcWaveOut, Target::Wave, nullptr},
    {"MIDI", kSrcSynthesizer, Target::Source, "music"}, {"CD Audio", kSrcCompactDisc, Target::Source, "CD"},
    {"Line In", kSrcLine, Target::None, nullptr},
};
constexpr uint32_t kLines = sizeof kOwnLines / sizeof kOwnLines[0];

// Control ids: line × 2 + 0 for the volume, + 1 for the mute switch.
uint32_t VolumeId(uint32_t line) { return line * 2; }

struct Values {
  int32_t left = kVolumeMax, right = kVolumeMax;
  bool muted = false;
} values[kLines];

MixerLineInfo LineInfo(uint32_t line) {
  MixerLineInfo l;
  l.name = kOwnLines[line].name;
  l.id = line;
  l.componentType = kOwnLines[line].type;
  l.channels = 2;
  l.connections = line == 0 ? int32_t(kLines) - 1 : 0;
  MixerControlInfo volume{.name = "Volume", .id = VolumeId(line), .type = kControlVolume, .channels = 2,
                          .minimum = 0, .maximum = kVolumeMax, .steps = kVolumeSteps};
  MixerControlInfo mute{.name = "Mute", .id = VolumeId(line) + 1, .type = kControlMute, .minimum = 0,
                        .maximum = 1};
  l.controls = {volume, mute};
  return l;
}

const MixerDeviceInfo& OwnDevice() {
  static const MixerDeviceInfo device = [] {
    MixerDeviceInfo d;
    d.name = "Tobik Mixer";
    MixerDestination master{LineInfo(0), {}};
    for (uint32_t i = 1; i < kLines; ++i) master.sources.push_back(LineInfo(i));
    d.destinations.push_back(master);
    return d;
  }();
  return device;
}

// The stepped fraction a volume value stands for: what the program reads.
double Fraction(int32_t v) {
  double step = double(kVolumeMax) / kVolumeSteps;
  return std::nearbyint(v / step) * step / kVolumeMax;
}

void Apply(uint32_t line) {
  const Values& v = values[line];
  double left = v.muted ? 0 : Fraction(v.left), right = v.muted ? 0 : Fraction(v.right);
  switch (kOwnLines[line].target) {
    case Target::Master: SetMasterGain(left, right); break;
    case Target::Wave: SetWaveGain(left, right); break;
    case Target::Source: SetAudioSourceGain(AudioSourceIndex(kOwnLines[line].source), left, right); break;
    case Target::None: break;
  }
}

}  // namespace

const MixerDeviceInfo& OwnMixerDevice() { return OwnDevice(); }

bool OwnMixerGetValues(int32_t device, uint32_t control, std::vector<int32_t>& out) {
  uint32_t line = control / 2;
  if (device != 0 || line >= kLines) return false;
  const Values& v = values[line];
  if (control % 2) out = {v.muted ? 1 : 0};
  else out = {v.left, v.right};
  return true;
}

bool OwnMixerSetValues(int32_t device, uint32_t control, const std::vector<int32_t>& in) {
  uint32_t line = control / 2;
  if (device != 0 || line >= kLines || in.empty()) return false;
  Values& v = values[line];
  if (control % 2) {
    v.muted = in[0] != 0;
  } else {
    v.left = std::clamp(in[0], 0, kVolumeMax);
    v.right = std::clamp(in.size() > 1 ? in[1] : in[0], 0, kVolumeMax);
  }
  Apply(line);
  return true;
}

void ResetMixerLines() {
  for (uint32_t line = 0; line < kLines; ++line) {
    values[line] = Values();
    Apply(line);
  }
}

}  // namespace tobik
