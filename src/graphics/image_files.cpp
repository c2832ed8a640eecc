/*
 * Turns PNG and bitmap files into top-first RGBA pixels, reduces those to palette indices, and
 * writes indices or RGB pixels as PNG in memory. Decoding picks a reader by signature and reports
 * failure through a reason string, while the encoders only return false. Both encoders fill a
 * png_image and hand it to WritePng, and PNG work in either direction gets libpng's functions from
 * Png(), whose result must be tested for null first.
 */
#include "graphics/image_files.h"

#include <png.h>

#include <cstring>

#include "graphics/bitmap_files.h"
#include "graphics/palette.h"
#include "platform/common/lazy_library.h"

namespace tobik {

namespace {


// Sides are 64-bit so that libpng's unsigned 32-bit ones keep their value; error is written only
// on refusal.
bool SizeAllowed(int64_t w, int64_t h, std::string& error) {
  if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) {
    error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels (1 to " +
            std::to_string(kMaxImageSide) + " a side are taken)";
    return false;
  }
  return true;
}

}  // namespace

// libpng is bound when a program first reads or writes a PNG image.
#define TOBIK_PNG_FUNCTIONS(X) X(png_image_begin_read_from_memory) X(png_image_finish_read) X(png_image_free) X(png_image_write_to_memory)
// The same list declares these pointers and binds them in Png(), so the two cannot drift apart.
struct PngApi {
  TOBIK_PNG_FUNCTIONS(TOBIK_LAZY_POINTER)
};

const PngApi* Png() {
  return BindLazily<PngApi>({"libpng16.so.16"}, [](PngApi& api, LazyBinder& binder) {
    TOBIK_PNG_FUNCTIONS(TOBIK_LAZY_BIND)
  });
}

// The compressed size first, then the image into a buffer of that size.
bool WritePng(png_image& image, const void* pixels, int32_t stride, const void* colormap, std::vector<uint8_t>& png) {
  const PngApi* p = Png();
  if (!p) return false;
  png_alloc_size_t bytes = 0;
  if (!p->png_image_write_to_memory(&image, nullptr, &bytes, 0, pixels, stride, colormap)) return false;
  png.resize(bytes);
  if (!p->png_image_write_to_memory(&image, png.data(), &bytes, 0, pixels, stride, colormap)) return false;
  // The second call sets bytes to the count really written, so any excess is trimmed.
  png.resize(bytes);
  return true;
}

bool DecodePng(const uint8_t* data, size_t size, RgbaImage& out, std::string& error) {
  const PngApi* p = Png();
  if (!p) {
    error = "PNG images cannot be read here (libpng is missing)";
    return false;
  }
  png_image image;
  // libpng needs the opaque pointer null and the version set before the first call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!p->png_image_begin_read_from_memory(&image, data, size)) {
    error = std::string("not a readable PNG (") + image.message + ")";
    return false;
  }
  // Deflate packs at most about 1032 bytes into one, and a pixel takes at
  // least a bit: a size beyond that is a header's claim, not an image.
  if (!SizeAllowed(image.width, image.height, error) ||
      uint64_t(image.width) * image.height > 8 * 1032 * uint64_t(size)) {
    // SizeAllowed has already worded its own refusal. Otherwise the data bound failed: 100 bytes
    // allow 825,600 pixels, so 1000 x 1000 is refused.
    if (error.empty()) error = "the PNG claims more pixels than its data can hold";
    p->png_image_free(&image);
    return false;
  }
  // Must precede PNG_IMAGE_SIZE, which derives the bytes per pixel from the format; 16384 a side
  // gives 2^30 bytes, within its 32-bit arithmetic.
  image.format = PNG_FORMAT_RGBA;
  out.width = int32_t(image.width);
  out.height = int32_t(image.height);
  out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  // Stride 0 means tightly packed rows, top first. On success libpng releases its own read state.
  if (!p->png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    error = std::string("the PNG cannot be read (") + image.message + ")";
    p->png_image_free(&image);
    return false;
  }
  return true;
}

bool DecodeImageFile(const uint8_t* data, size_t size, RgbaImage& out, std::string& error) {
  if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) return DecodePng(data, size, out, error);
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return RgbaOfBitmap(data, size, out, error);
  error = "neither a PNG nor a Windows bitmap";
  return false;
}

std::vector<uint8_t> PaletteIndicesOf(const RgbaImage& image) {
  const Rgb& shadow = StandardPalette[kShadowIndex];
  const Rgb& clear = StandardPalette[kTransparentIndex];
  std::vector<uint8_t> indices(size_t(image.width) * size_t(image.height));
  for (size_t i = 0; i < indices.size(); ++i) {
    const uint8_t* p = &image.rgba[4 * i];
    // Transparency is tested first, so a shadow-coloured pixel with alpha 127 becomes transparent,
    // but with alpha 128 stays shadow.
    if (p[3] < 128 || (p[0] == clear.r && p[1] == clear.g && p[2] == clear.b)) indices[i] = kTransparentIndex;
    else if (p[0] == shadow.r && p[1] == shadow.g && p[2] == shadow.b) indices[i] = kShadowIndex;
    else indices[i] = NearestIndexOf(p[0], p[1], p[2]);
  }
  return indices;
}

bool EncodeIndexedPng(const uint8_t* indices, int32_t width, int32_t height, bool transparentZero,
                      std::vector<uint8_t>& png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = kPaletteSize;
  // Four bytes an entry, in the R, G, B, A order that the format above names.
  uint8_t colormap[kPaletteSize * 4];
  for (int i = 0; i < kPaletteSize; ++i) {
    colormap[4 * i] = StandardPalette[i].r;
    colormap[4 * i + 1] = StandardPalette[i].g;
    colormap[4 * i + 2] = StandardPalette[i].b;
    colormap[4 * i + 3] = transparentZero && i == kTransparentIndex ? 0 : 255;
  }
  return WritePng(image, indices, width, colormap, png);
}

bool EncodeRgbPng(const uint8_t* rgb, int32_t width, int32_t height, std::vector<uint8_t>& png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(width);
  image.height = uint32_t(height);
  image.format = PNG_FORMAT_RGB;
  // The stride counts components, hence three a pixel; a positive one means top row first.
  return WritePng(image, rgb, width * 3, nullptr, png);
}

}  // namespace tobik
