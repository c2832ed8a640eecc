/*
 * Ties the two network options of a run to the setters in the network module that take their
 * values.
 */
#include "host/network_options.h"

#include "net/network_module.h"

namespace tobik {

const ModuleOption kNetworkOptions[2] = {
    {"--net-host", "HOST[:PORT]", "ask this host for network games too (across networks)", SetNetHostOption},
    {"--net-port", "N", "the port where runtimes find each other's network games", SetNetPortOption},
};

}  // namespace tobik
