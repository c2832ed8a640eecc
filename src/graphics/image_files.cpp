#include "graphics/image_files.h"

#include <png.h>

#include <cstring>

#include "base/byte_order.h"
#include "graphics/palette.h"
#include "platform/common/lazy_library.h"

namespace tobik {

namespace {


bool SizeAllowed(int64_t w, int64_t h, std::string& error) {
  if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide) {
    error = "image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels (1 to " +
            std::to_string(kMaxImageSide) + " a side are taken)";
    return false;
  }
  return true;
}

// The value of a bit mask's field scaled to 0 ... 255.
uint8_t MaskedChannel(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  int shift = __builtin_ctz(mask);
  uint32_t max = mask >> shift;
  return uint8_t(((v & mask) >> shift) * 255 / max);
}

}  // namespace

// libpng is bound when a program first reads or writes a PNG image.
#define TOBIK_PNG_FUNCTIONS(X) X(png_image_begin_read_from_memory) X(png_image_finish_read) X(png_image_free) X(png_image_write_to_memory)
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
    if (error.empty()) error = "the PNG claims more pixels than its data can hold";
    p->png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  out.width = int32_t(image.width);
  out.height = int32_t(image.height);
  out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!p->png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    error = std::string("the PNG cannot be read (") + image.message + ")";
    p->png_image_free(&image);
    return false;
  }
  return true;
}

bool DecodeBmp(const uint8_t* data, size_t size, RgbaImage& out, std::string& error) {
  auto fail = [&](const std::string& what) {
    error = "bad bitmap: " + what;
    return false;
  };
  if (size < 14 + 40 || data[0] != 'B' || data[1] != 'M') return fail("no bitmap header");
  uint32_t pixelOffset = ReadU32(data + 10);
  const uint8_t* h = data + 14;
  uint32_t headerSize = ReadU32(h);
  if (headerSize < 40 || 14 + uint64_t(headerSize) > size) return fail("unknown header size");
  int64_t width = int32_t(ReadU32(h + 4));
  int64_t height = int32_t(ReadU32(h + 8));
  uint16_t bits = ReadU16(h + 14);
  uint32_t compression = ReadU32(h + 16);
  uint32_t used = ReadU32(h + 32);
  bool topDown = height < 0;
  if (topDown) height = -height;
  if (!SizeAllowed(width, height, error)) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return fail(std::to_string(bits) + " bits per pixel");
  // Colour masks: after the header, or inside a version 4 or 5 header.
  uint32_t masks[3] = {0, 0, 0};
  const uint8_t* after = h + headerSize;
  if (compression == 3) {
    const uint8_t* m = headerSize >= 52 ? h + 40 : after;
    if (m + 12 > data + size) return fail("colour masks cut off");
    for (int i = 0; i < 3; ++i) masks[i] = ReadU32(m + 4 * i);
    if (headerSize < 52) after += 12;
  } else if (bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  }
  bool rle = compression == 1 || compression == 2;
  if (compression > 3 || (compression == 1 && bits != 8) || (compression == 2 && bits != 4) ||
      (compression == 3 && bits != 16 && bits != 32))
    return fail("compression " + std::to_string(compression) + " with " + std::to_string(bits) + " bits");
  // The colour table.
  uint32_t colours = bits <= 8 ? (used ? used : 1u << bits) : 0;
  if (colours > 256) return fail(std::to_string(used) + " colours");
  if (after + 4 * uint64_t(colours) > data + size) return fail("colour table cut off");
  const uint8_t* table = after;
  if (pixelOffset >= size) return fail("pixels past the end of the file");
  const uint8_t* pixels = data + pixelOffset;
  size_t available = size - pixelOffset;
  uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
  if (!rle && stride * uint64_t(height) > available) return fail("pixels cut off");
  // A bound for compressed pixels, generous for runs and skipped areas.
  if (rle && uint64_t(width) * uint64_t(height) > 1024 * uint64_t(available) + 65536)
    return fail("more pixels than the runs can hold");
  out.width = int32_t(width);
  out.height = int32_t(height);
  out.rgba.assign(size_t(width) * size_t(height) * 4, 0);
  auto put = [&](int64_t x, int64_t row, uint32_t index) {
    // Rows come bottom first unless the height was negative.
    int64_t y = topDown ? row : height - 1 - row;
    uint8_t* p = &out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    if (index < colours) {
      p[0] = table[4 * index + 2], p[1] = table[4 * index + 1], p[2] = table[4 * index];
    }
    p[3] = 255;
  };
  if (rle) {
    // Runs and absolute stretches, rows from the bottom; what they leave
    // out stays transparent.
    size_t i = 0;
    int64_t x = 0, row = 0;
    while (i + 1 < available && row < height) {
      uint8_t n = pixels[i], c = pixels[i + 1];
      i += 2;
      if (n > 0) {
        for (int k = 0; k < n && x < width; ++k, ++x)
          put(x, row, bits == 8 ? c : (k % 2 == 0 ? c >> 4 : c & 15));
      } else if (c == 0) {
        x = 0, ++row;
      } else if (c == 1) {
        break;
      } else if (c == 2) {
        if (i + 1 >= available) break;
        x += pixels[i], row += pixels[i + 1];
        i += 2;
      } else {
        size_t bytes = bits == 8 ? c : (size_t(c) + 1) / 2;
        if (i + bytes > available) return fail("run cut off");
        for (int k = 0; k < c && x < width; ++k, ++x)
          put(x, row, bits == 8 ? pixels[i + size_t(k)] : (k % 2 == 0 ? pixels[i + size_t(k) / 2] >> 4 : pixels[i + size_t(k) / 2] & 15));
        i += (bytes + 1) & ~size_t(1);
      }
    }
    return true;
  }
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* r = pixels + stride * uint64_t(row);
    for (int64_t x = 0; x < width; ++x) {
      if (bits <= 8) {
        uint32_t bit = uint32_t(x) * bits;
        uint32_t index = (r[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        put(x, row, index);
        continue;
      }
      int64_t y = topDown ? row : height - 1 - row;
      uint8_t* p = &out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
      if (bits == 24) {
        p[0] = r[3 * x + 2], p[1] = r[3 * x + 1], p[2] = r[3 * x];
      } else if (bits == 32 && compression == 0) {
        p[0] = r[4 * x + 2], p[1] = r[4 * x + 1], p[2] = r[4 * x];
      } else {
        uint32_t v = bits == 16 ? ReadU16(r + 2 * x) : ReadU32(r + 4 * x);
        p[0] = MaskedChannel(v, masks[0]), p[1] = MaskedChannel(v, masks[1]), p[2] = MaskedChannel(v, masks[2]);
      }
      p[3] = 255;
    }
  }
  return true;
}

bool DecodeImageFile(const uint8_t* data, size_t size, RgbaImage& out, std::string& error) {
  if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0) return DecodePng(data, size, out, error);
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, out, error);
  error = "neither a PNG nor a Windows bitmap";
  return false;
}

std::vector<uint8_t> PaletteIndicesOf(const RgbaImage& image) {
  const Rgb& shadow = StandardPalette[kShadowIndex];
  const Rgb& clear = StandardPalette[kTransparentIndex];
  std::vector<uint8_t> indices(size_t(image.width) * size_t(image.height));
  for (size_t i = 0; i < indices.size(); ++i) {
    const uint8_t* p = &image.rgba[4 * i];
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
  return WritePng(image, rgb, width * 3, nullptr, png);
}

}  // namespace tobik
