/* The peer of the network benchmark: two plain programs on ENet that pass
   one message back and forth without guarantee, as two runtimes do.
     enet_pingpong pong PORT            answers every message until a 0 byte
     enet_pingpong ping PORT N SIZE     N round trips; prints messages a second */
#include <enet/enet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

static void Send(ENetHost* host, ENetPeer* peer, const unsigned char* data, size_t size) {
  enet_peer_send(peer, 1, enet_packet_create(data, size, ENET_PACKET_FLAG_UNSEQUENCED));
  enet_host_flush(host);
}

int main(int argc, char** argv) {
  if (argc < 3 || enet_initialize() != 0) return 2;
  int pong = strcmp(argv[1], "pong") == 0;
  ENetAddress address = {ENET_HOST_ANY, (enet_uint16)atoi(argv[2])};
  ENetHost* host = enet_host_create(pong ? &address : NULL, 4, 2, 0, 0);
  if (!host) return 2;
  ENetEvent e;
  if (pong) {
    for (;;) {
      if (enet_host_service(host, &e, 0) <= 0) continue;
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      int stop = e.packet->dataLength > 0 && e.packet->data[e.packet->dataLength - 1] == 0;
      Send(host, e.peer, e.packet->data, e.packet->dataLength);
      enet_packet_destroy(e.packet);
      if (stop) break;
    }
    for (int i = 0; i < 50; ++i) enet_host_service(host, &e, 10);
  } else {
    int n = atoi(argv[3]);
    size_t size = (size_t)atoi(argv[4]);
    unsigned char* msg = calloc(size, 1);
    enet_address_set_host_ip(&address, "127.0.0.1");
    ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
    while (enet_host_service(host, &e, 1000) > 0 && e.type != ENET_EVENT_TYPE_CONNECT) {}
    double start = 0;
    for (int i = -100; i <= n; ++i) {
      if (i == 0) start = Now();
      msg[size - 1] = i == n ? 0 : 1;
      Send(host, peer, msg, size);
      double sent = Now();
      for (;;) {
        if (enet_host_service(host, &e, 0) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE) {
          enet_packet_destroy(e.packet);
          break;
        }
        if (Now() - sent > 0.2) {  /* lost: again */
          Send(host, peer, msg, size);
          sent = Now();
        }
      }
    }
    double elapsed = Now() - start;
    printf("%.0f\n", 2.0 * n / elapsed);
    enet_peer_disconnect_now(peer, 0);
  }
  enet_host_destroy(host);
  enet_deinitialize();
  return 0;
}
