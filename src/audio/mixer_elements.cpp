// The elements of the sound-card mixer.
#include "audio/mixer.h"
#include "engine/element_ids.h"
#include "engine/element_registry.h"
#include "engine/operands.h"

namespace tobik {

namespace {

// The reading half of a text element lists the names on offer, not the one selected; the writing
// half takes one of those names. There is no element here that tells which name is current.
void ExecDevices(Text& out) { out = Text(MixerDeviceNames()); }
// The view is only compared with names during the call and is not kept, so the operand's text need
// not outlive it.
void ExecSelectDevice() { SelectMixerDevice(ReadTextOperand().View()); }
void ExecDestinations(Text& out) { out = Text(MixerDestinationNames()); }
void ExecSelectDestination() { SelectMixerDestination(ReadTextOperand().View()); }
void ExecSources(Text& out) { out = Text(MixerSourceNames()); }
void ExecSelectSource() { SelectMixerSource(ReadTextOperand().View()); }
double ExecLineType() { return MixerLineType(); }
// Types are unsigned in the mixer, so writing back the -1 that stands for no line matches nothing
// and leaves the selection alone.
void ExecSelectLineType() { SelectMixerLineType(RunNumber()); }
void ExecControls(Text& out) { out = Text(MixerControlNames()); }
void ExecSelectControl() { SelectMixerControl(ReadTextOperand().View()); }
double ExecControlType() { return MixerControlType(); }
void ExecSelectControlType() { SelectMixerControlType(RunNumber()); }
double ExecValue() { return MixerValue(); }
// The mixer limits the number to 0 ... 1 and rounds it to the control's steps, so reading it back
// can give a slightly different value.
void ExecSetValue() { SetMixerValue(RunNumber()); }
void ExecItems(Text& out) { out = Text(MixerItemNames()); }
void ExecSelectItem() { SelectMixerItem(ReadTextOperand().View()); }
// Reading gives a count but writing takes an index from 0. On a two-channel control this reads 2;
// writing 0 or 1 picks one channel, and writing the 2 back picks both.
double ExecChannels() { return MixerChannels(); }
void ExecSelectChannel() { SelectMixerChannel(RunNumber()); }

constexpr Operand kText[] = {{Kind::Text}};
constexpr Operand kNumber[] = {{Kind::Number}};

// Makes two rows under one id, a value and a command, which only their kind tells apart. There is
// no comma at the end, so each use in the table supplies its own.
#define TOBIK_MIXER_TEXT(element, get, set, what, select)                                                        \
  {.id = element, .kind = Kind::Text, .shape = Shape::Plain, .fn = AsAny(get), .meaning = what},                 \
      {.id = element, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(set), .operands = kText,    \
       .meaning = select}
// The same pair for elements whose value and operand are numbers.
#define TOBIK_MIXER_NUMBER(element, get, set, what, select)                                                      \
  {.id = element, .kind = Kind::Number, .shape = Shape::Plain, .fn = AsAny(get), .meaning = what},               \
      {.id = element, .kind = Kind::Command, .shape = Shape::Positional, .fn = AsAny(set), .operands = kNumber,  \
       .meaning = select}

// The getter comes before the setter in each use, and the two meanings follow in the same order.
const ElementRow kMixerElements[] = {
    TOBIK_MIXER_TEXT(kMixerDevice, ExecDevices, ExecSelectDevice, "names of the mixer devices, a line each",
                     "select the mixer device of that name; device 0 when none has it"),
    TOBIK_MIXER_TEXT(kMixerDestination, ExecDestinations, ExecSelectDestination,
                     "names of the device's destination lines", "select the destination line of that name"),
    TOBIK_MIXER_TEXT(kMixerSource, ExecSources, ExecSelectSource, "names of the destination's source lines",
                     "select the source line of that name; none: the destination itself"),
    TOBIK_MIXER_NUMBER(kMixerLineType, ExecLineType, ExecSelectLineType,
                       "component type of the selected line; -1 for none",
                       "select the first line of that component type"),
    TOBIK_MIXER_TEXT(kMixerControl, ExecControls, ExecSelectControl, "names of the selected line's controls",
                     "select the control of that name"),
    TOBIK_MIXER_NUMBER(kMixerControlType, ExecControlType, ExecSelectControlType,
                       "type of the selected control; -1 for none", "select the first control of that type"),
    TOBIK_MIXER_NUMBER(kMixerValue, ExecValue, ExecSetValue, "value of the selected control, 0 to 1",
                       "set the value of the selected control, 0 to 1"),
    TOBIK_MIXER_TEXT(kMixerItem, ExecItems, ExecSelectItem, "names of the selected control's items",
                     "select the item of that name"),
    TOBIK_MIXER_NUMBER(kMixerChannel, ExecChannels, ExecSelectChannel, "channels of the selected control",
                       "select a channel; the count or more: all of them"),
};

}  // namespace

void RegisterMixerElements() { RegisterElements(kMixerElements); }

}  // namespace tobik
