/*
 * Hooks the serial ports into the runtime.
 */
#include "net/ports_module.h"

#include "net/serial_ports.h"

namespace tobik {

const ModuleOption kPortsOptions[1] = {
    {.name = "--serial",
     .argument = "COMn=DEVICE",
     .help = "the device of a serial port (COMn is /dev/ttyS(n-1) otherwise)",
     .set = MapPortDevice},
};

void RegisterPortElements();

void RegisterPortsModule() { RegisterPortElements(); }

void ResetPortsModule() {
  // Closing comes first, because the assignment below overwrites the handles that ClosePort needs.
  ClosePorts();
  Ports = PortState();
}

}  // namespace tobik
