#include "net/ports_module.h"

#include "net/serial_ports.h"

namespace tobik {

void RegisterPortElements();

void RegisterPortsModule() { RegisterPortElements(); }

void ResetPortsModule() {
  ClosePorts();
  Ports = PortState();
}

}  // namespace tobik
