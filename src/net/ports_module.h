// Serial ports: their elements and their state. The --serial option sets
// devices through MapPortDevice (net/serial_ports.h); the ports close when
// a program ends (ClosePorts).
#pragma once
#include "base/module_option.h"

namespace tobik {

void RegisterPortsModule();
void ResetPortsModule();
// --serial COMn=DEVICE
extern const ModuleOption kPortsOptions[1];

}  // namespace tobik
