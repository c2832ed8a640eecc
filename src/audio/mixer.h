// The mixer elements' rules: a selected device, destination, source line,
// control, channel and item, and control values as fractions 0 ... 1.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tobik {

std::string MixerDeviceNames();
void SelectMixerDevice(std::string_view name);
std::string MixerDestinationNames();
void SelectMixerDestination(std::string_view name);
std::string MixerSourceNames();
void SelectMixerSource(std::string_view name);
double MixerLineType();
void SelectMixerLineType(double type);
std::string MixerControlNames();
void SelectMixerControl(std::string_view name);
double MixerControlType();
void SelectMixerControlType(double type);
double MixerValue();
void SetMixerValue(double x);
std::string MixerItemNames();
void SelectMixerItem(std::string_view name);
double MixerChannels();
void SelectMixerChannel(double channel);
// Forgets every selection and puts the lines back to full gain.
void ResetMixer();

}  // namespace tobik
