// Error diffusion of many rows at once. A pixel needs the error of the
// pixel before it in its row and of the two above-right of it in the row
// before, so row after row is one long chain of lookups. Eight rows are
// taken together instead, each two pixels behind the one before it: the
// eight pixels of a step depend only on earlier steps, and go through the
// arithmetic and the table lookups side by side. Every pixel reads the
// same errors as row by row, so the pictures are the same.
#include <cstring>

#include "graphics/expanded_image.h"
#include "graphics/palette.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tobik {

bool DitherMayUseAvx2 = true;

namespace {

#if defined(__x86_64__)
constexpr int kLanes = 8;
constexpr int kLag = 2;  // pixels each row runs behind the one before it

// Palette colours as blue | green << 8 | red << 16.
const uint32_t* PackedPalette() {
  static const auto table = [] {
    struct {
      uint32_t c[kPaletteSize];
    } t;
    for (int i = 0; i < kPaletteSize; ++i)
      t.c[i] = StandardPalette[i].b | uint32_t(StandardPalette[i].g) << 8 | uint32_t(StandardPalette[i].r) << 16;
    return t;
  }();
  return table.c;
}

// Rows `first`, first + stride, ... (eight); `errors` as RowDither keeps
// them (column x at 3 x, zero columns on both sides), left holding the
// errors of the last of the eight. Reads four bytes at every pixel.
__attribute__((target("avx2"))) void CollapseEightRows(const uint8_t* first, ptrdiff_t stride, int32_t width,
                                                       int32_t* errors, uint8_t* out) {
  const uint8_t* nearest = NearestColours();
  const uint32_t* palette = PackedPalette();
  const Rgb& clear = StandardPalette[kTransparentIndex];
  const Rgb& shadow = StandardPalette[kShadowIndex];
  const __m256i clearBgr = _mm256_set1_epi32(int32_t(clear.b | clear.g << 8 | clear.r << 16));
  const __m256i shadowBgr = _mm256_set1_epi32(int32_t(shadow.b | shadow.g << 8 | shadow.r << 16));
  const __m256i clearRed = _mm256_set1_epi32(clear.r);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i up = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i seven = _mm256_set1_epi32(7);
  const __m256i top = _mm256_set1_epi32(255);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i widthV = _mm256_set1_epi32(width);
  // Lane k reads row k at pixel t - 2k: offset k (stride - 6) + 3 t.
  const __m256i rowOffset = _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(stride - 3 * kLag)));
  const __m256i lagged = _mm256_mullo_epi32(lane, _mm256_set1_epi32(kLag));
  // Each lane's errors of the last two steps; lanes not on a pixel hold 0,
  // as the columns outside the row do.
  __m256i last[3] = {zero, zero, zero}, before[3] = {zero, zero, zero};
  int32_t indices[kLanes], lastRow[3][kLanes];
  const int32_t steps = width + kLag * (kLanes - 1);
  for (int32_t t = 0; t < steps; ++t) {
    __m256i x = _mm256_sub_epi32(_mm256_set1_epi32(t), lagged);
    __m256i on = _mm256_and_si256(_mm256_cmpgt_epi32(x, _mm256_set1_epi32(-1)), _mm256_cmpgt_epi32(widthV, x));
    __m256i px = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(first),
                                             _mm256_add_epi32(rowOffset, _mm256_set1_epi32(3 * t)), on, 1);
    px = _mm256_and_si256(px, _mm256_set1_epi32(0xFFFFFF));
    __m256i special = _mm256_or_si256(_mm256_cmpeq_epi32(px, clearBgr), _mm256_cmpeq_epi32(px, shadowBgr));
    // Lane 0 takes the row before from `errors`, every other lane from the
    // lane before it: its pixel two steps ago (this column) and one step
    // ago (the next).
    bool inRow = t < width;
    __m256i v[3];
    for (int c = 0; c < 3; ++c) {
      __m256i col = _mm256_permutevar8x32_epi32(before[c], up);
      __m256i right = _mm256_permutevar8x32_epi32(last[c], up);
      col = _mm256_blend_epi32(col, _mm256_set1_epi32(inRow ? errors[3 * t + c] : 0), 1);
      right = _mm256_blend_epi32(right, _mm256_set1_epi32(inRow ? errors[3 * t + 3 + c] : 0), 1);
      __m256i sum = _mm256_add_epi32(_mm256_add_epi32(last[c], col), right);
      __m256i five = _mm256_add_epi32(_mm256_slli_epi32(sum, 2), sum);
      // Division by 8 toward zero.
      __m256i eighth = _mm256_srai_epi32(_mm256_add_epi32(five, _mm256_and_si256(_mm256_srai_epi32(five, 31), seven)), 3);
      __m256i channel = _mm256_and_si256(_mm256_srli_epi32(px, 8 * c), byte);
      v[c] = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(channel, eighth), zero), top);
    }
    __m256i cell = _mm256_or_si256(
        _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(v[0], 2), 12), _mm256_slli_epi32(_mm256_srli_epi32(v[1], 2), 6)),
        _mm256_srli_epi32(v[2], 2));
    // Four table bytes from the aligned word that holds the cell's byte.
    __m256i word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(nearest),
                                          _mm256_andnot_si256(_mm256_set1_epi32(3), cell), 1);
    __m256i index = _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_slli_epi32(_mm256_and_si256(cell, _mm256_set1_epi32(3)), 3)), byte);
    __m256i chosen = _mm256_i32gather_epi32(reinterpret_cast<const int*>(palette), index, 4);
    // The special colours give 0 or 1 by their red, as row by row.
    __m256i specialIndex = _mm256_blendv_epi8(_mm256_set1_epi32(kShadowIndex), _mm256_set1_epi32(kTransparentIndex),
                                              _mm256_cmpeq_epi32(_mm256_srli_epi32(px, 16), clearRed));
    index = _mm256_blendv_epi8(index, specialIndex, special);
    __m256i keep = _mm256_andnot_si256(special, on);
    for (int c = 0; c < 3; ++c) {
      __m256i e = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(chosen, 8 * c), byte), v[c]);
      before[c] = last[c];
      last[c] = _mm256_and_si256(e, keep);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(indices), index);
    if (t >= kLag * (kLanes - 1) && t < width) {
      for (int k = 0; k < kLanes; ++k) out[k * ptrdiff_t(width) + t - kLag * k] = uint8_t(indices[k]);
    } else {
      for (int k = 0; k < kLanes; ++k)
        if (t - kLag * k >= 0 && t - kLag * k < width) out[k * ptrdiff_t(width) + t - kLag * k] = uint8_t(indices[k]);
    }
    // The last row's errors go back to `errors` for the rows after it.
    int32_t lastX = t - kLag * (kLanes - 1);
    if (lastX >= 0) {
      for (int c = 0; c < 3; ++c) _mm256_storeu_si256(reinterpret_cast<__m256i*>(lastRow[c]), last[c]);
      for (int c = 0; c < 3; ++c) errors[3 * lastX + c] = lastRow[c][kLanes - 1];
    }
  }
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && DitherMayUseAvx2;
}
#endif

}  // namespace

void RowDither::CollapseBgrRows(const uint8_t* bottom, ptrdiff_t stride, int32_t rows, uint8_t* out) {
  int32_t y = 0;
#if defined(__x86_64__)
  // Four bytes are read at every pixel: the last row stays with the row
  // by row path, so that those reads never pass the end of the rows.
  if (HasAvx2() && width_ > 0 && stride >= ptrdiff_t(width_) * 3)
    for (; y + kLanes < rows; y += kLanes)
      CollapseEightRows(bottom + y * stride, stride, width_, errors_.data() + 3, out + ptrdiff_t(y) * width_);
#endif
  for (; y < rows; ++y) CollapseBgr(bottom + y * stride, out + ptrdiff_t(y) * width_);
}

}  // namespace tobik
