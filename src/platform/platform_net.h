// The transport of network games: this runtime's endpoint for game
// sessions, links to the other runtimes of a session, messages sent with or
// without guarantee, and datagrams that find sessions through a port the
// runtimes of a machine share. One endpoint per process; all of it polled
// by the program thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

struct NetAddress {
  uint32_t host = 0;  // IPv4 in network byte order
  uint16_t port = 0;
  bool operator==(const NetAddress&) const = default;
};

// A link to another runtime; 0 is none. Never reused within a process.
using NetLink = uint32_t;

enum class NetEventKind : uint8_t {
  None,
  Linked,    // a link came up (either side opened it)
  Unlinked,  // a link went down or could not be made
  Message,   // a message arrived on a link
  Datagram,  // a datagram of the finding protocol arrived
};

struct NetEvent {
  NetEventKind kind = NetEventKind::None;
  NetLink link = 0;
  NetAddress from;  // the sender of a datagram, the peer of a link
  std::vector<uint8_t> data;
};

// The largest message either side takes; longer ones are dropped.
constexpr size_t kNetMaxPacket = 2u << 20;
// Datagrams start with these bytes; other data on the endpoint belongs to
// the transport.
constexpr uint8_t kNetMagic[4] = {'T', 'B', 'K', 'N'};

// Opens the endpoint (on a free port) and the listener on the shared port;
// false when the endpoint cannot be made. A listener that cannot bind only
// means that no query finds this runtime.
bool PlatformNetOpen(uint16_t sharedPort);
void PlatformNetClose();  // links dropped at once
bool PlatformNetIsOpen();
// The next event, waiting up to `wait_ms` for one; false when none came.
bool PlatformNetPoll(NetEvent& event, uint32_t wait_ms);
// Starts a link; its Linked or Unlinked event follows.
NetLink PlatformNetLink(const NetAddress& to);
void PlatformNetSend(NetLink link, const std::vector<uint8_t>& data, bool reliable);
// Drops a link after what is queued on it has gone (or at once).
void PlatformNetUnlink(NetLink link, bool now);
// Hands everything queued to the system.
void PlatformNetFlush();
// A datagram from the endpoint to an address (a broadcast address too).
void PlatformNetSendDatagram(const NetAddress& to, const std::vector<uint8_t>& data);
// The broadcast addresses of the local network and of this machine.
std::vector<NetAddress> PlatformNetBroadcastAddresses(uint16_t port);
bool PlatformNetResolve(const std::string& name, NetAddress& out);
// The computer's own address as dotted text; false when there is none.
bool PlatformNetLocalAddress(std::string& out);
uint32_t PlatformNetClock_ms();
// Random bytes for identifiers.
void PlatformNetRandom(uint8_t* out, size_t count);

}  // namespace tobik
