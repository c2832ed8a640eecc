// The game-session transport on ENet: one host on a free UDP port carries
// the links (channel 0 reliable, channel 1 without guarantee), and a plain
// socket bound with address reuse to the shared port hears the broadcast
// queries of every runtime on the machine.
#include <enet/enet.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <random>
#include <unordered_map>

#include "platform/common/lazy_library.h"
#include "platform/platform_net.h"

namespace tobik {

namespace {

// ENet is bound when a program first uses the network.
#define TOBIK_ENET_FUNCTIONS(X) X(enet_address_get_host_ip) X(enet_address_set_host) X(enet_address_set_host_ip) X(enet_host_connect) X(enet_host_create) X(enet_host_destroy) X(enet_host_flush) X(enet_host_service) X(enet_initialize) X(enet_packet_create) X(enet_packet_destroy) X(enet_peer_disconnect_later) X(enet_peer_disconnect_now) X(enet_peer_send) X(enet_peer_timeout) X(enet_socket_bind) X(enet_socket_create) X(enet_socket_destroy) X(enet_socket_receive) X(enet_socket_send) X(enet_socket_set_option) X(enet_time_get)
struct EnetApi {
  TOBIK_ENET_FUNCTIONS(TOBIK_LAZY_POINTER)
};

// Null when the library cannot be bound, which callers that may run before a successful open have
// to test.
const EnetApi* Enet() {
  return BindLazily<EnetApi>({"libenet.so.7"}, [](EnetApi& api, LazyBinder& binder) {
    TOBIK_ENET_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

constexpr size_t kMaxLinks = 64;
constexpr size_t kMaxDatagram = 1500;
constexpr size_t kMaxQueuedDatagrams = 64;

// The state behind the functions here. links maps a link number to its peer, and the peer's data
// field holds the number in return; the two have to change together. Link numbers start at 1
// because 0 means no link, and they are not reset on closing, so an old number does not come to
// mean a new link.
struct Transport {
  bool initialised = false;
  ENetHost* host = nullptr;
  ENetSocket listener = ENET_SOCKET_NULL;
  NetLink nextLink = 1;
  std::unordered_map<NetLink, ENetPeer*> links;
  std::deque<NetEvent> datagrams;
  uint32_t listenerRead_ms = 0;
};
Transport T;

NetAddress AddressOf(const ENetAddress& a) { return {a.host, a.port}; }
ENetAddress EnetAddressOf(const NetAddress& a) {
  ENetAddress e;
  e.host = a.host;
  e.port = a.port;
  return e;
}

bool IsDatagram(const uint8_t* data, size_t size) {
  return size >= sizeof kNetMagic && std::memcmp(data, kNetMagic, sizeof kNetMagic) == 0;
}

void QueueDatagram(const ENetAddress& from, const uint8_t* data, size_t size) {
  if (T.datagrams.size() >= kMaxQueuedDatagrams) return;  // a flood is dropped
  NetEvent e;
  e.kind = NetEventKind::Datagram;
  e.from = AddressOf(from);
  e.data.assign(data, data + size);
  T.datagrams.push_back(std::move(e));
}

// Raw datagrams on the endpoint (answers to queries) never reach ENet.
int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
  if (!IsDatagram(host->receivedData, host->receivedDataLength)) return 0;
  // A datagram over the limit is dropped but still kept from ENet, by returning 1.
  if (host->receivedDataLength <= kMaxDatagram)
    QueueDatagram(host->receivedAddress, host->receivedData, host->receivedDataLength);
  return 1;
}

// Queries are few: a program polling in a tight loop does not pay a
// system call for them every time.
void ReadListener() {
  if (T.listener == ENET_SOCKET_NULL) return;
  uint32_t now = Enet()->enet_time_get();
  // Unsigned subtraction holds when the clock wraps: from 0xFFFFFFFE to 2 is 4 ms, still too soon.
  if (now - T.listenerRead_ms < 5) return;
  T.listenerRead_ms = now;
  uint8_t buffer[kMaxDatagram];
  // At most 32 datagrams a call, so steady traffic cannot hold the poll here; the rest wait in the
  // socket.
  for (int i = 0; i < 32; ++i) {
    ENetAddress from;
    ENetBuffer b{.data = buffer, .dataLength = sizeof buffer};
    int n = Enet()->enet_socket_receive(T.listener, &from, &b, 1);
    if (n <= 0) return;
    if (IsDatagram(buffer, size_t(n))) QueueDatagram(from, buffer, size_t(n));
  }
}

NetLink LinkOf(ENetPeer* peer) { return NetLink(reinterpret_cast<uintptr_t>(peer->data)); }

}  // namespace

bool PlatformNetOpen(uint16_t sharedPort) {
  if (T.host) return true;
  if (!Enet()) return false;
  // ENet is initialised once and stays so after PlatformNetClose; PlatformNetResolve shares the
  // flag.
  if (!T.initialised) {
    if (Enet()->enet_initialize() != 0) return false;
    T.initialised = true;
  }
  ENetAddress any{.host = ENET_HOST_ANY, .port = 0};
  T.host = Enet()->enet_host_create(&any, kMaxLinks, 2, 0, 0);
  if (!T.host) return false;
  T.host->maximumPacketSize = kNetMaxPacket;
  T.host->maximumWaitingData = 2 * kNetMaxPacket;
  T.host->intercept = Intercept;
  Enet()->enet_socket_set_option(T.host->socket, ENET_SOCKOPT_BROADCAST, 1);
  T.listener = Enet()->enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  if (T.listener != ENET_SOCKET_NULL) {
    // Address reuse must be set before the bind, or a second runtime could not share the port.
    // Without non-blocking mode ReadListener would hang when no query waits.
    Enet()->enet_socket_set_option(T.listener, ENET_SOCKOPT_REUSEADDR, 1);
    Enet()->enet_socket_set_option(T.listener, ENET_SOCKOPT_NONBLOCK, 1);
    ENetAddress shared{.host = ENET_HOST_ANY, .port = sharedPort};
    // Without the shared port the transport still opens: links work, but queries sent to that port
    // are not heard.
    if (Enet()->enet_socket_bind(T.listener, &shared) != 0) {
      Enet()->enet_socket_destroy(T.listener);
      T.listener = ENET_SOCKET_NULL;
    }
  }
  return true;
}

void PlatformNetClose() {
  if (T.host) {
    // The other sides are told while the host still exists. The program gets no Unlinked events
    // for these links.
    for (auto& [link, peer] : T.links) Enet()->enet_peer_disconnect_now(peer, 0);
    Enet()->enet_host_flush(T.host);
    Enet()->enet_host_destroy(T.host);
    T.host = nullptr;
  }
  if (T.listener != ENET_SOCKET_NULL) Enet()->enet_socket_destroy(T.listener);
  T.listener = ENET_SOCKET_NULL;
  T.links.clear();
  T.datagrams.clear();
}

bool PlatformNetIsOpen() { return T.host != nullptr; }

// Gives one event at a time, queued datagrams first, and true when there was one. ENet is first
// asked without waiting; only when that and the queue bring nothing does it wait, up to wait_ms.
bool PlatformNetPoll(NetEvent& event, uint32_t wait_ms) {
  if (!T.host) return false;
  ReadListener();
  for (;;) {
    if (!T.datagrams.empty()) {
      event = std::move(T.datagrams.front());
      T.datagrams.pop_front();
      return true;
    }
    ENetEvent e;
    int got = Enet()->enet_host_service(T.host, &e, 0);
    if (got <= 0) {
      // Intercept may have queued a datagram during the call, though ENet reports no event for it.
      if (!T.datagrams.empty()) continue;
      if (wait_ms == 0) return false;
      got = Enet()->enet_host_service(T.host, &e, wait_ms);
      // The wait is spent once, so events that are skipped below do not start it anew.
      wait_ms = 0;
      ReadListener();
      if (got <= 0) {
        if (!T.datagrams.empty()) continue;
        return false;
      }
    }
    event = NetEvent();
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        NetLink link = LinkOf(e.peer);
        if (link == 0) {  // opened by the other side
          link = T.nextLink++;
          e.peer->data = reinterpret_cast<void*>(uintptr_t(link));
          T.links[link] = e.peer;
        }
        // A peer that stops answering is given up after 2 to 5 seconds; the 0 keeps ENet's own
        // retry limit.
        Enet()->enet_peer_timeout(e.peer, 0, 2000, 5000);
        event.kind = NetEventKind::Linked;
        event.link = link;
        event.from = AddressOf(e.peer->address);
        return true;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        NetLink link = LinkOf(e.peer);
        // ENet uses its peers again, so a number left here would pass for that of the next
        // connection.
        e.peer->data = nullptr;
        // No number is left when the program itself unlinked, and it gets no event for that.
        if (link == 0) continue;
        T.links.erase(link);
        event.kind = NetEventKind::Unlinked;
        event.link = link;
        event.from = AddressOf(e.peer->address);
        return true;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        NetLink link = LinkOf(e.peer);
        // Late messages after PlatformNetUnlink are dropped; the packet has to be destroyed on
        // either path.
        if (link == 0) {
          Enet()->enet_packet_destroy(e.packet);
          continue;
        }
        event.kind = NetEventKind::Message;
        event.link = link;
        event.from = AddressOf(e.peer->address);
        event.data.assign(e.packet->data, e.packet->data + e.packet->dataLength);
        Enet()->enet_packet_destroy(e.packet);
        return true;
      }
      default:
        continue;
    }
  }
}

// Returns the number before the connection stands; Linked follows when it does, Unlinked when the
// attempt fails. 0 means the transport is closed or no peer is free.
NetLink PlatformNetLink(const NetAddress& to) {
  if (!T.host) return 0;
  ENetAddress a = EnetAddressOf(to);
  ENetPeer* peer = Enet()->enet_host_connect(T.host, &a, 2, 0);
  if (!peer) return 0;
  NetLink link = T.nextLink++;
  peer->data = reinterpret_cast<void*>(uintptr_t(link));
  T.links[link] = peer;
  return link;
}

void PlatformNetSend(NetLink link, const std::vector<uint8_t>& data, bool reliable) {
  auto it = T.links.find(link);
  if (it == T.links.end() || data.empty() || data.size() > kNetMaxPacket) return;
  ENetPacket* p = Enet()->enet_packet_create(data.data(), data.size(),
                                     reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  if (!p) return;
  // ENet owns the packet only after a successful send; a refused one must be destroyed here.
  if (Enet()->enet_peer_send(it->second, reliable ? 0 : 1, p) != 0) Enet()->enet_packet_destroy(p);
}

void PlatformNetUnlink(NetLink link, bool now) {
  auto it = T.links.find(link);
  if (it == T.links.end()) return;
  ENetPeer* peer = it->second;
  T.links.erase(it);
  // Cleared first, so that what ENet still reports for this peer is ignored by PlatformNetPoll.
  // The gentle way sends queued packets before it disconnects, which needs further polling.
  peer->data = nullptr;
  if (now)
    Enet()->enet_peer_disconnect_now(peer, 0);
  else
    Enet()->enet_peer_disconnect_later(peer, 0);
}

void PlatformNetFlush() {
  if (T.host) Enet()->enet_host_flush(T.host);
}

void PlatformNetSendDatagram(const NetAddress& to, const std::vector<uint8_t>& data) {
  if (!T.host || data.empty()) return;
  ENetAddress a = EnetAddressOf(to);
  ENetBuffer b{.data = const_cast<uint8_t*>(data.data()), .dataLength = data.size()};
  // Sent from the endpoint's socket, so that answers come back to it and reach Intercept. The data
  // must already begin with kNetMagic to be told from ENet's traffic.
  Enet()->enet_socket_send(T.host->socket, &a, &b, 1);
}

std::vector<NetAddress> PlatformNetBroadcastAddresses(uint16_t port) {
  // The local network, and this machine's loopback network, where several
  // runtimes of one machine hear each other.
  if (!Enet()) return {};
  ENetAddress loop;
  Enet()->enet_address_set_host_ip(&loop, "127.255.255.255");
  return {{ENET_HOST_BROADCAST, port}, {loop.host, port}};
}

bool PlatformNetResolve(const std::string& name, NetAddress& out) {
  if (!Enet()) return false;
  if (!T.initialised && Enet()->enet_initialize() == 0) T.initialised = true;
  ENetAddress a{};
  if (Enet()->enet_address_set_host(&a, name.c_str()) != 0) return false;
  // Only the host is filled in; the caller's port stays.
  out.host = a.host;
  return true;
}

bool PlatformNetLocalAddress(std::string& out) {
  char name[512] = {};
  if (gethostname(name, sizeof name - 1) != 0) return false;
  NetAddress a;
  if (!PlatformNetResolve(name, a)) return false;
  ENetAddress e = EnetAddressOf(a);
  char text[64];
  if (Enet()->enet_address_get_host_ip(&e, text, sizeof text) != 0) return false;
  out = text;
  return true;
}

uint32_t PlatformNetClock_ms() { return Enet() ? Enet()->enet_time_get() : 0; }

void PlatformNetRandom(uint8_t* out, size_t count) {
  std::random_device r;
  for (size_t i = 0; i < count; ++i) out[i] = uint8_t(r());
}

}  // namespace tobik
