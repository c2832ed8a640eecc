// Serial ports: their elements and their state. The --serial option sets
// devices through MapPortDevice (net/serial_ports.h); the ports close when
// a program ends (ClosePorts).
#pragma once

namespace tobik {

void RegisterPortsModule();
void ResetPortsModule();

}  // namespace tobik
