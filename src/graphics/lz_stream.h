// A bit-tag LZ stream: literals and back references of 2 to 279 bytes at
// distances below 8192, tagged by bits of 16-bit control words that lie
// between the data bytes. The nearest-colour table is stored so.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tobik {

// Decodes into out; returns the bytes written. Stops at the end marker,
// at the end of the stream, at a reference before the start, or when out
// is full.
size_t DecodeLzStream(const uint8_t* stream, size_t size, uint8_t* out, size_t capacity);

// The stream of the data, end marker included.
std::vector<uint8_t> EncodeLzStream(const uint8_t* data, size_t size);

}  // namespace tobik
