// The options of tobik run for network games.
#pragma once
#include "host/modules.h"

namespace tobik {

extern const ModuleOption kNetworkOptions[2];

}  // namespace tobik
