// Fuzz target: any bytes as packets from other runtimes of a network game,
// met as host, as member, while joining and outside a game. Nothing may
// crash, read or write outside a buffer, or grow past its bound.
#include <cstdlib>

#include "net_packet_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tobik::ReplayNetInput(data, size);
  if (!tobik::ReplayBoundsHold()) std::abort();
  return 0;
}
