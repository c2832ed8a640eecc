// Image files of other programs (PNG, Windows bitmaps) in and out, for the
// tools and screenshots. Images here have their top row first, as files
// and screens have them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tobik {

struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first
};

// The largest image taken in (either side), so that a header cannot ask
// for gigabytes.
constexpr int32_t kMaxImageSide = 16384;

// A PNG or a Windows bitmap (by its signature); false with the reason.
bool DecodeImageFile(const uint8_t* data, size_t size, RgbaImage& out, std::string& error);
bool DecodePng(const uint8_t* data, size_t size, RgbaImage& out, std::string& error);

// Palette indices of an image: alpha below 128 and the transparent colour
// exactly are index 0, the shadow colour exactly is 1, every other colour
// its nearest entry.
std::vector<uint8_t> PaletteIndicesOf(const RgbaImage& image);

// An 8-bit PNG of palette indices, top row first; with `transparentZero`
// index 0 is fully transparent, else it has the palette's colour.
bool EncodeIndexedPng(const uint8_t* indices, int32_t width, int32_t height, bool transparentZero,
                      std::vector<uint8_t>& png);

// An 8-bit RGB PNG, top row first.
bool EncodeRgbPng(const uint8_t* rgb, int32_t width, int32_t height, std::vector<uint8_t>& png);

}  // namespace tobik
