/*
 * Keeps one cursor over the mixer tree in the file-level state: device, destination, source,
 * control, channel and item. Opening a device flattens its lines into a table, choosing a line
 * rebuilds the control list and resets everything below it, and choosing a control decides which
 * item names are on offer. Control values are not kept here: they are fetched from the device for
 * each read and before each write. The selecting calls first go through Started(), which opens
 * device 0 on first use.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/mixer_device.h"

namespace tobik {

namespace {

// The info pointers here and in Control point into the device descriptions, which live in static
// storage, so they stay valid when another device is opened.
struct Line {
  const MixerLineInfo* info;
  int32_t destination, source;  // source -1 for a destination line
  int32_t channels;
  int32_t firstSource = -1;     // destinations: the table index of their first source
};

struct Control {
  const MixerControlInfo* info;
  int32_t channels, items;
  double minimum, maximum, range, step;
};

struct MixerState {
  bool started = false;
  int32_t device = -1;
  std::vector<Line> lines;  // the destinations, then each one's sources
  int32_t destinations = 0;
  int32_t destination = -1, source = -1, line = -1;
  std::vector<Control> controls;
  int32_t control = -1, channel = 0, item = 0;
  std::vector<std::string> items;
} mixer;

std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + "\r\n";
  return text;
}

// Passing -1 leaves no line and no controls. Otherwise the ranges are prepared for division: an
// empty range is widened to 1, and without reported steps the step is 1. A range of 0 to 65535 in
// 64 steps gives a step of about 1023.98.
void SelectLine(int32_t line) {
  mixer.line = line;
  mixer.controls.clear();
  mixer.control = -1;
  mixer.channel = 0;
  mixer.item = 0;
  mixer.items.clear();
  if (line < 0) return;
  for (const MixerControlInfo& c : mixer.lines[size_t(line)].info->controls) {
    Control k{&c, std::max(1, c.channels), std::max(1, c.items), double(c.minimum), double(c.maximum), 0, 1};
    if (k.maximum <= k.minimum) k.maximum = k.minimum + 1;
    k.range = k.maximum - k.minimum;
    k.step = c.steps > 0 ? k.range / c.steps : 1;
    mixer.controls.push_back(k);
  }
}

void SelectDestination(int32_t d) {
  mixer.destination = d;
  mixer.source = -1;
  SelectLine(d);
}

// A negative source means the destination's own line, so its controls become the current ones
// again.
void SelectSource(int32_t s) {
  mixer.source = s;
  SelectLine(s < 0 ? mixer.destination : mixer.lines[size_t(mixer.destination)].firstSource + s);
}

void OpenDevice(int32_t device) {
  mixer.device = device;
  mixer.lines.clear();
  mixer.destination = mixer.source = mixer.line = -1;
  SelectLine(-1);
  const MixerDeviceInfo& info = MixerDevice(device);
  mixer.destinations = int32_t(info.destinations.size());
  for (int32_t d = 0; d < mixer.destinations; ++d) {
    const MixerLineInfo& l = info.destinations[size_t(d)].line;
    mixer.lines.push_back({&l, d, -1, std::max(1, l.channels)});
  }
  for (int32_t d = 0; d < mixer.destinations; ++d) {
    mixer.lines[size_t(d)].firstSource = int32_t(mixer.lines.size());
    int32_t s = 0;
    for (const MixerLineInfo& l : info.destinations[size_t(d)].sources)
      mixer.lines.push_back({&l, d, s++, std::max(1, l.channels)});
  }
  if (mixer.destinations > 0) SelectDestination(0);
}

// On first use: device 0. False when there is no device at all.
bool Started() {
  if (!mixer.started) {
    // Set even when there is no device, so the search is not repeated until ResetMixer().
    mixer.started = true;
    if (MixerDeviceCount() > 0) OpenDevice(0);
  }
  return mixer.device >= 0;
}

const Control* Selected() {
  if (!Started() || mixer.control < 0) return nullptr;
  return &mixer.controls[size_t(mixer.control)];
}

bool IsBoolean(const Control& c) { return (c.info->type & kControlUnitsMask) == kControlUnitsBoolean; }
bool IsSingleList(const Control& c) {
  return (c.info->type & kControlClassMask) == kControlClassList && !(c.info->type & kControlListMultiple);
}

// The channel is kept, as it belongs to the line's selection; the item starts again at 0.
void SelectControl(int32_t k) {
  mixer.control = k;
  mixer.item = 0;
  mixer.items.clear();
  if (k < 0) return;
  const Control& c = mixer.controls[size_t(k)];
  if (c.items > 1) mixer.items = c.info->itemNames;
}

// Names must match exactly, and the first of several equal names wins.
int32_t FindName(std::string_view name, int32_t count, auto nameOf) {
  for (int32_t i = 0; i < count; ++i)
    if (nameOf(i) == name) return i;
  return -1;
}

// The value of slot (channel, item) in a control's list of values.
size_t Slot(const Control& c, int32_t channel) { return size_t(channel) * size_t(c.items) + size_t(mixer.item); }

}  // namespace

std::string MixerDeviceNames() {
  std::vector<std::string> names;
  for (int32_t i = 0; i < MixerDeviceCount(); ++i) names.push_back(MixerDevice(i).name);
  return NameList(names);
}

void SelectMixerDevice(std::string_view name) {
  if (!Started()) return;
  int32_t d = FindName(name, MixerDeviceCount(), [](int32_t i) { return MixerDevice(i).name; });
  OpenDevice(std::max(d, 0));
}

std::string MixerDestinationNames() {
  std::vector<std::string> names;
  if (Started())
    for (int32_t d = 0; d < mixer.destinations; ++d) names.push_back(mixer.lines[size_t(d)].info->name);
  return NameList(names);
}

void SelectMixerDestination(std::string_view name) {
  if (!Started()) return;
  int32_t d = FindName(name, mixer.destinations, [](int32_t i) { return mixer.lines[size_t(i)].info->name; });
  // An unknown name leaves nothing selected, and SelectMixerSource() then does nothing until a
  // destination is chosen.
  if (d < 0) {
    mixer.destination = mixer.source = -1;
    SelectLine(-1);
    return;
  }
  SelectDestination(d);
}

std::string MixerSourceNames() {
  std::vector<std::string> names;
  if (Started() && mixer.destination >= 0)
    for (const Line& l : mixer.lines)
      if (l.source >= 0 && l.destination == mixer.destination) names.push_back(l.info->name);
  return NameList(names);
}

void SelectMixerSource(std::string_view name) {
  if (!Started() || mixer.destination < 0) return;
  int32_t first = mixer.lines[size_t(mixer.destination)].firstSource, s = -1;
  for (size_t i = size_t(first); i < mixer.lines.size(); ++i) {
    const Line& l = mixer.lines[i];
    if (l.destination == mixer.destination && l.info->name == name) {
      s = l.source;
      break;
    }
  }
  SelectSource(s);
}

double MixerLineType() {
  if (!Started() || mixer.line < 0) return -1;
  return mixer.lines[size_t(mixer.line)].info->componentType;
}

void SelectMixerLineType(double type) {
  if (!Started()) return;
  for (const Line& l : mixer.lines) {
    if (double(l.info->componentType) != type) continue;
    // The destination has to come first, because SelectSource() counts from the current
    // destination's first source. When no line has the type, the selection stays as it was.
    SelectDestination(l.destination);
    if (l.source >= 0) SelectSource(l.source);
    return;
  }
}

std::string MixerControlNames() {
  std::vector<std::string> names;
  if (Started())
    for (const Control& c : mixer.controls) names.push_back(c.info->name);
  return NameList(names);
}

void SelectMixerControl(std::string_view name) {
  if (!Started()) return;
  SelectControl(FindName(name, int32_t(mixer.controls.size()),
                         [](int32_t i) { return mixer.controls[size_t(i)].info->name; }));
}

double MixerControlType() {
  const Control* c = Selected();
  return c ? double(c->info->type) : -1;
}

void SelectMixerControlType(double type) {
  if (!Started()) return;
  for (size_t i = 0; i < mixer.controls.size(); ++i)
    if (double(mixer.controls[i].info->type) == type) return SelectControl(int32_t(i));
}

double MixerValue() {
  const Control* c = Selected();
  std::vector<int32_t> values;
  if (!c || !MixerGetValues(mixer.device, c->info->id, values)) return 0;
  // Every channel together: the loudest.
  double v = c->minimum;
  bool any = false;
  for (int32_t ch = 0; ch < c->channels; ++ch) {
    // A channel number below the count picks that channel alone; a higher one lets all of them
    // through.
    if (mixer.channel < c->channels && ch != mixer.channel) continue;
    // Values lie channel by channel: with 4 items, channel 1 and item 2 is slot 6. A device may
    // return fewer values than that, so the slot is checked.
    size_t slot = Slot(*c, ch);
    if (slot >= values.size()) continue;
    v = any ? std::max(v, double(values[slot])) : double(values[slot]);
    any = true;
  }
  if (IsBoolean(*c)) return v != 0 ? 1 : 0;
  // Rounds to a whole step before scaling: 32768 of 65535 in 64 steps is step 32 and reads as 0.5.
  return std::nearbyint((v - c->minimum) / c->step) * c->step / c->range;
}

void SetMixerValue(double x) {
  const Control* c = Selected();
  std::vector<int32_t> values;
  if (!c || !MixerGetValues(mixer.device, c->info->id, values)) return;
  // Written so that NaN fails the comparison and becomes 0.
  x = x >= 0 ? std::min(x, 1.0) : 0;
  // Starts from the current values so that the channels and items not selected keep theirs.
  std::vector<int32_t> next = values;
  int32_t v;
  if (IsBoolean(*c)) {
    v = x > 0.5 ? 1 : 0;
  } else {
    // 0.3 of 65535 in 64 steps is 19.2, so step 19, stored as 19456 and read back as 0.296875.
    double stepped = c->minimum + std::nearbyint(x * c->range / c->step) * c->step;
    v = int32_t(std::nearbyint(std::clamp(stepped, c->minimum, c->maximum)));
  }
  // Choosing an item clears all the others. Switching one off would leave no choice, so 0 is
  // ignored.
  if (IsSingleList(*c)) {
    if (v == 0) return;
    for (int32_t& n : next) n = 0;
  }
  for (int32_t ch = 0; ch < c->channels; ++ch) {
    if (mixer.channel < c->channels && ch != mixer.channel) continue;
    size_t slot = Slot(*c, ch);
    if (slot < next.size()) next[slot] = v;
  }
  if (next != values) MixerSetValues(mixer.device, c->info->id, next);
}

std::string MixerItemNames() { return Started() ? NameList(mixer.items) : std::string(); }

void SelectMixerItem(std::string_view name) {
  if (!Started() || mixer.items.empty()) return;
  int32_t i = FindName(name, int32_t(mixer.items.size()), [](int32_t k) { return mixer.items[size_t(k)]; });
  if (i >= 0) mixer.item = i;
}

double MixerChannels() {
  const Control* c = Selected();
  return c ? c->channels : 0;
}

void SelectMixerChannel(double channel) {
  // The negated test also turns NaN away, and the cap keeps the conversion to int32_t in range.
  if (!Started() || !(channel >= 0)) return;
  mixer.channel = int32_t(std::nearbyint(std::min(channel, 1e6)));
}

void ResetMixer() {
  // This clears the started flag too, so the next use opens device 0 afresh.
  mixer = MixerState();
  ResetMixerLines();
}

}  // namespace tobik
