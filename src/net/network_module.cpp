/*
 * Connects network games to the runtime: registers their elements, resets their state and checks
 * the two command-line options. Accepted values go into NetOptions, which is read when a
 * connection is selected, so they should be set before that.
 */
#include "net/network_module.h"

#include <charconv>

#include "net/network_games.h"

namespace tobik {

void RegisterNetworkElements();

void RegisterNetworkModule() { RegisterNetworkElements(); }

void ResetNetworkModule() { ResetNetwork(); }

namespace {

// The whole text must be a number, so "80x", "-1" and an empty text fail. The port is written on
// success alone, which lets SetNetPortOption pass NetOptions.port directly.
bool ParsePort(std::string_view text, uint16_t& port) {
  unsigned v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v == 0 || v > 65535) return false;
  port = uint16_t(v);
  return true;
}

}  // namespace

bool SetNetHostOption(std::string_view value, std::string& error) {
  std::string_view host = value;
  if (size_t colon = value.rfind(':'); colon != std::string_view::npos) {
    uint16_t port;
    if (!ParsePort(value.substr(colon + 1), port)) {
      error = "the port must be a number from 1 to 65535";
      return false;
    }
    host = value.substr(0, colon);
  }
  if (host.empty()) {
    error = "a host name or address is needed";
    return false;
  }
  // Stores the value with its port; ResolveHosts splits it again and relies on the check made
  // here.
  NetOptions.hosts.emplace_back(value);
  return true;
}

bool SetNetPortOption(std::string_view value, std::string& error) {
  if (!ParsePort(value, NetOptions.port)) {
    error = "the port must be a number from 1 to 65535";
    return false;
  }
  return true;
}

const ModuleOption kNetworkOptions[2] = {
    {.name = "--net-host",
     .argument = "HOST[:PORT]",
     .help = "ask this host for network games too (across networks)",
     .set = SetNetHostOption},
    {.name = "--net-port",
     .argument = "N",
     .help = "the port where runtimes find each other's network games",
     .set = SetNetPortOption},
};

}  // namespace tobik
