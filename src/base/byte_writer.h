// Little-endian numbers appended to a byte vector, as the file formats the
// runtime writes lay them out.
#pragma once
#include <cstdint>
#include <vector>

namespace tobik {

inline void PutLe16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}

inline void PutLe32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

}  // namespace tobik
