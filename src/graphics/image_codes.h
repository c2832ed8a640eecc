// The codes of compressed images, shared by their encoder and decoder.
#pragma once
#include <cstddef>
#include <cstdint>

namespace tobik::image_codes {

// Codes as a control word holds them, first bit in bit 0: 1 0 0 is 1,
// 1 0 1 a b c is 5 + 8v.
constexpr uint32_t kLeftOne = 1, kLeftMany = 5, kAboveOne = 3, kAboveMany = 7;
constexpr uint32_t kTwoLeft = kLeftMany | 1 << 3, kAboveRight = kAboveMany | 1 << 3;
constexpr unsigned kLongRun = 22;  // the run of v = 0

inline size_t RowLengthOf(int32_t pixelCount, int32_t rowLength) {
  return size_t(rowLength > 1 && rowLength <= pixelCount ? rowLength : pixelCount);
}

}  // namespace tobik::image_codes
