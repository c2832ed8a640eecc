// Network games: their elements, the session service and its options.
#pragma once
#include <string>
#include <string_view>

#include "base/module_option.h"

namespace tobik {

extern const ModuleOption kNetworkOptions[2];

void RegisterNetworkModule();
void ResetNetworkModule();
// Each tick: what the network brought.
void NetworkTick();
// At the program's end: the game left, the service closed.
void ShutDownNetwork();
// The values of the options of tobik run; false with a reason when unusable.
bool SetNetHostOption(std::string_view value, std::string& error);
bool SetNetPortOption(std::string_view value, std::string& error);

}  // namespace tobik
