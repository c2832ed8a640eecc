// The head of a sprite record in the program file, before its pictures:
// the one description of its layout, for the loader, the readers and the
// program writer.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/byte_order.h"

namespace tobik {

struct SpriteRecordHead {
  uint32_t phases = 1, directions = 1, restPhases = 1;
  uint16_t width = 32, height = 32;  // of every picture
  uint32_t delay = 55, level = 1000;
  double steps = 8;
};
// The pictures follow, phases of the first direction first, each as its
// byte count and compressed pixels.
constexpr size_t kSpriteRecordHeadBytes = 32;

inline SpriteRecordHead ReadSpriteRecordHead(const uint8_t* r) {
  SpriteRecordHead h;
  h.phases = ReadU32(r);
  h.directions = ReadU32(r + 4);
  h.restPhases = ReadU32(r + 8);
  h.width = ReadU16(r + 12);
  h.height = ReadU16(r + 14);
  h.delay = ReadU32(r + 16);
  h.level = ReadU32(r + 20);
  uint64_t bits = ReadU64(r + 24);
  std::memcpy(&h.steps, &bits, 8);
  return h;
}

inline void PutSpriteRecordHead(std::vector<uint8_t>& out, const SpriteRecordHead& h) {
  PutLe32(out, h.phases);
  PutLe32(out, h.directions);
  PutLe32(out, h.restPhases);
  PutLe16(out, h.width);
  PutLe16(out, h.height);
  PutLe32(out, h.delay);
  PutLe32(out, h.level);
  uint64_t bits;
  std::memcpy(&bits, &h.steps, 8);
  PutLe32(out, uint32_t(bits));
  PutLe32(out, uint32_t(bits >> 32));
}

}  // namespace tobik
