// Error diffusion of many rows at once. A pixel needs the error of the
// pixel before it in its row and of the two above-right of it in the row
// before, so row after row is one long chain of lookups. Sixteen (or
// eight) rows are taken together instead, each two pixels behind the one
// before it: the pixels of a step depend only on earlier steps, and go
// through the arithmetic and the table lookup side by side. Every pixel
// reads the same errors as row by row, so the pictures are the same.
// The rows' pixels are first laid out in the order the steps take them,
// and the nearest colour comes with its index from one table: a vector
// gather each is slow, the one left is the table lookup.
#include <cstring>
#include <vector>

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

// Each cell of the nearest colour table as its colour and index in one
// word: blue | green << 8 | red << 16 | index << 24.
const uint32_t* NearestEntries() {
  static const uint32_t* table = [] {
    static uint32_t t[kNearestColourCells];
    const uint8_t* nearest = NearestColours();
    for (size_t cell = 0; cell < kNearestColourCells; ++cell) {
      const Rgb& c = StandardPalette[nearest[cell]];
      t[cell] = c.b | uint32_t(c.g) << 8 | uint32_t(c.r) << 16 | uint32_t(nearest[cell]) << 24;
    }
    return t;
  }();
  return table;
}

// The pixels of kRows rows in the order the steps take them: at step t,
// row r's pixel t - 2 r at lanes[t * kRows + r], as blue | green << 8 |
// red << 16. Entries of rows not on a pixel at a step are never written
// (and stay zero).
template <int kRows>
void InterleaveRows(const uint8_t* first, ptrdiff_t stride, int32_t width, uint32_t* lanes) {
  for (int r = 0; r < kRows; ++r) {
    const uint8_t* p = first + r * stride;
    uint32_t* to = lanes + ptrdiff_t(kLag * r) * kRows + r;
    int32_t x = 0;
    for (; x + 1 < width; ++x, p += 3, to += kRows) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      *to = v & 0xFFFFFF;
    }
    *to = p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  }
}

// Rows r = 8 g + k (vector g, lane k) of `lanes` (InterleaveRows);
// `errors` as RowDither keeps them (column x at 3 x, zero columns on both
// sides), left holding the errors of the last of the rows. The vectors of
// a step depend only on earlier steps.
template <int kVectors>
__attribute__((target("avx2"))) void CollapseRowGroup(const uint32_t* lanes, int32_t width, int32_t* errors,
                                                      uint8_t* out) {
  constexpr int kRows = kLanes * kVectors;
  const uint32_t* entries = NearestEntries();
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
  __m256i lagged[kVectors];
  for (int g = 0; g < kVectors; ++g)
    lagged[g] = _mm256_mullo_epi32(_mm256_add_epi32(lane, _mm256_set1_epi32(kLanes * g)), _mm256_set1_epi32(kLag));
  // Each row's errors of the last two steps; rows not on a pixel hold 0,
  // as the columns outside the row do.
  __m256i last[kVectors][3], before[kVectors][3];
  for (int g = 0; g < kVectors; ++g)
    for (int c = 0; c < 3; ++c) last[g][c] = before[g][c] = zero;
  alignas(32) int32_t indices[kRows];
  const int32_t steps = width + kLag * (kRows - 1);
  for (int32_t t = 0; t < steps; ++t, lanes += kRows) {
    // Row 0 takes the row before from `errors`, every other row from the
    // row before it: its pixel two steps ago (this column) and one step
    // ago (the next). Moved up a lane, a vector's last row lands in the
    // first lane of the next.
    bool inRow = t < width;
    __m256i colIn[3], rightIn[3], shiftedBefore[kVectors][3], shiftedLast[kVectors][3];
    for (int c = 0; c < 3; ++c) {
      colIn[c] = _mm256_set1_epi32(inRow ? errors[3 * t + c] : 0);
      rightIn[c] = _mm256_set1_epi32(inRow ? errors[3 * t + 3 + c] : 0);
      for (int g = 0; g < kVectors; ++g) {
        shiftedBefore[g][c] = _mm256_permutevar8x32_epi32(before[g][c], up);
        shiftedLast[g][c] = _mm256_permutevar8x32_epi32(last[g][c], up);
      }
    }
    for (int g = 0; g < kVectors; ++g) {
      __m256i x = _mm256_sub_epi32(_mm256_set1_epi32(t), lagged[g]);
      __m256i on = _mm256_and_si256(_mm256_cmpgt_epi32(x, _mm256_set1_epi32(-1)), _mm256_cmpgt_epi32(widthV, x));
      __m256i px = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes + kLanes * g));
      __m256i special = _mm256_or_si256(_mm256_cmpeq_epi32(px, clearBgr), _mm256_cmpeq_epi32(px, shadowBgr));
      __m256i v[3];
      for (int c = 0; c < 3; ++c) {
        __m256i col = _mm256_blend_epi32(shiftedBefore[g][c], g == 0 ? colIn[c] : shiftedBefore[g - 1][c], 1);
        __m256i right = _mm256_blend_epi32(shiftedLast[g][c], g == 0 ? rightIn[c] : shiftedLast[g - 1][c], 1);
        __m256i sum = _mm256_add_epi32(_mm256_add_epi32(last[g][c], col), right);
        __m256i five = _mm256_add_epi32(_mm256_slli_epi32(sum, 2), sum);
        // Division by 8 toward zero.
        __m256i eighth =
            _mm256_srai_epi32(_mm256_add_epi32(five, _mm256_and_si256(_mm256_srai_epi32(five, 31), seven)), 3);
        __m256i channel = _mm256_and_si256(_mm256_srli_epi32(px, 8 * c), byte);
        v[c] = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(channel, eighth), zero), top);
      }
      __m256i cell = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(v[0], 2), 12),
                                                     _mm256_slli_epi32(_mm256_srli_epi32(v[1], 2), 6)),
                                     _mm256_srli_epi32(v[2], 2));
      __m256i chosen = _mm256_i32gather_epi32(reinterpret_cast<const int*>(entries), cell, 4);
      // The special colours give 0 or 1 by their red, as row by row.
      __m256i specialIndex = _mm256_blendv_epi8(_mm256_set1_epi32(kShadowIndex), _mm256_set1_epi32(kTransparentIndex),
                                                _mm256_cmpeq_epi32(_mm256_srli_epi32(px, 16), clearRed));
      __m256i index = _mm256_blendv_epi8(_mm256_srli_epi32(chosen, 24), specialIndex, special);
      __m256i keep = _mm256_andnot_si256(special, on);
      for (int c = 0; c < 3; ++c) {
        __m256i e = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(chosen, 8 * c), byte), v[c]);
        before[g][c] = last[g][c];
        last[g][c] = _mm256_and_si256(e, keep);
      }
      _mm256_store_si256(reinterpret_cast<__m256i*>(indices + kLanes * g), index);
    }
    if (t >= kLag * (kRows - 1) && t < width) {
      for (int r = 0; r < kRows; ++r) out[r * ptrdiff_t(width) + t - kLag * r] = uint8_t(indices[r]);
    } else {
      for (int r = 0; r < kRows; ++r)
        if (t - kLag * r >= 0 && t - kLag * r < width) out[r * ptrdiff_t(width) + t - kLag * r] = uint8_t(indices[r]);
    }
    // The last row's errors go back to `errors` for the rows after it.
    int32_t lastX = t - kLag * (kRows - 1);
    if (lastX >= 0)
      for (int c = 0; c < 3; ++c) errors[3 * lastX + c] = _mm256_extract_epi32(last[kVectors - 1][c], kLanes - 1);
  }
}

template <int kVectors>
void CollapseRowGroups(const uint8_t* bottom, ptrdiff_t stride, int32_t width, int32_t rows, int32_t& y,
                       int32_t* errors, uint8_t* out) {
  constexpr int kRows = kLanes * kVectors;
  if (rows - y < kRows) return;
  std::vector<uint32_t> lanes(size_t(width + kLag * (kRows - 1)) * kRows + kLanes);
  // Aligned for the loads of whole vectors.
  uint32_t* aligned = lanes.data() + (-(reinterpret_cast<uintptr_t>(lanes.data()) / 4)) % kLanes;
  for (; y + kRows <= rows; y += kRows) {
    InterleaveRows<kRows>(bottom + y * stride, stride, width, aligned);
    CollapseRowGroup<kVectors>(aligned, width, errors, out + ptrdiff_t(y) * width);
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
  // What is left below eight rows goes row by row.
  if (HasAvx2() && width_ > 0) {
    CollapseRowGroups<2>(bottom, stride, width_, rows, y, errors_.data() + 3, out);
    CollapseRowGroups<1>(bottom, stride, width_, rows, y, errors_.data() + 3, out);
  }
#endif
  for (; y < rows; ++y) CollapseBgr(bottom + y * stride, out + ptrdiff_t(y) * width_);
}

}  // namespace tobik
