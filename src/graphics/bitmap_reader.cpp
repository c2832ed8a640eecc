#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/bitmap_files.h"
#include "graphics/expanded_image.h"
#include "graphics/palette.h"
#include "graphics/true_colour.h"
#include "program/program_image.h"

namespace tobik {

namespace {

enum : uint32_t { kPlain = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };
constexpr uint64_t kRlePixelsPerByte = 128;

struct BitmapLayout {
  int32_t width, height;
  bool topDown;  // a negative height in the file
  uint32_t bits, compression;
  uint32_t colours;  // entries of the colour table, up to 8 bits
  const uint8_t* table;
  uint32_t masks[3];  // red, green, blue of 16- and 32-bit pixels
  const uint8_t* pixels;
  size_t pixelBytes;  // from the pixels to the end of the bitmap
  size_t stride;      // of a plain row, padded to 4 bytes
};

bool Contiguous(uint32_t mask) { return (mask & (mask + (mask & -mask))) == 0; }

// The bitmap's headers, checked against its bytes before anything is made
// of them; false with the reason. A bitmap inside other data takes the
// bytes its size field says; a file of its own takes all of them (writers
// that leave the field 0 are common).
bool ReadLayout(const uint8_t* file, size_t size, bool sizeFromHeader, BitmapLayout& b, std::string& why) {
  auto fail = [&](std::string what) {
    why = std::move(what);
    return false;
  };
  if (size < kBitmapFileHeaderSize + kBitmapInfoHeaderSize || file[0] != 'B' || file[1] != 'M')
    return fail("no bitmap header");
  uint32_t fileSize = ReadU32(file + 2);
  if (!sizeFromHeader) fileSize = uint32_t(std::min<size_t>(size, UINT32_MAX));
  if (fileSize < kBitmapFileHeaderSize + kBitmapInfoHeaderSize || fileSize > size)
    return fail("its size field says " + std::to_string(fileSize) + " bytes");
  const uint8_t* info = file + kBitmapFileHeaderSize;
  size_t infoBytes = fileSize - kBitmapFileHeaderSize;
  uint32_t headerSize = ReadU32(info);
  if (headerSize < kBitmapInfoHeaderSize || headerSize > infoBytes) return fail("unknown header size");
  int32_t width = int32_t(ReadU32(info + 4)), height = int32_t(ReadU32(info + 8));
  if (width < 1 || height == 0 || height == INT32_MIN || ReadU16(info + 12) != 1)
    return fail("a size of " + std::to_string(width) + " x " + std::to_string(height) + " or planes other than 1");
  // Rows stored top first (a negative height) are as valid as bottom first.
  b.topDown = height < 0;
  b.width = width;
  b.height = b.topDown ? -height : height;
  if (b.width > kMaxPictureSide || b.height > kMaxPictureSide || int64_t(b.width) * b.height > INT32_MAX)
    return fail("a size of " + std::to_string(b.width) + " x " + std::to_string(b.height) + " pixels (1 to " +
                std::to_string(kMaxPictureSide) + " a side are taken)");
  b.bits = ReadU16(info + 14);
  b.compression = ReadU32(info + 16);
  uint32_t used = ReadU32(info + 32);
  if (b.bits != 1 && b.bits != 4 && b.bits != 8 && b.bits != 16 && b.bits != 24 && b.bits != 32)
    return fail(std::to_string(b.bits) + " bits per pixel");
  bool rle = b.compression == kRle8 || b.compression == kRle4;
  bool fits = b.compression == kPlain || (b.compression == kRle8 && b.bits == 8) ||
              (b.compression == kRle4 && b.bits == 4) ||
              (b.compression == kBitFields && (b.bits == 16 || b.bits == 32));
  // Encoded rows always come bottom first.
  if (!fits || (rle && b.topDown))
    return fail("compression " + std::to_string(b.compression) + " with " + std::to_string(b.bits) + " bits" +
                (fits ? " and rows top first" : ""));
  size_t tableAt = headerSize;
  if (b.compression == kBitFields) {
    // The three masks follow a 40-byte header and are part of longer ones.
    if (headerSize == kBitmapInfoHeaderSize) tableAt += 12;
    else if (headerSize < 52) return fail("colour masks missing");
    if (tableAt > infoBytes) return fail("colour masks cut off");
    for (int i = 0; i < 3; ++i) {
      b.masks[i] = ReadU32(info + 40 + 4 * i);
      if (!Contiguous(b.masks[i])) return fail("a colour mask of bits apart");
    }
  } else if (b.bits == 16) {
    b.masks[0] = 0x7C00, b.masks[1] = 0x03E0, b.masks[2] = 0x001F;
  } else {
    b.masks[0] = 0xFF0000, b.masks[1] = 0x00FF00, b.masks[2] = 0x0000FF;
  }
  // Colours used 0 means all; true colour has no table.
  b.colours = b.bits <= 8 ? (used ? used : 1u << b.bits) : 0;
  if (b.colours > 256) return fail(std::to_string(used) + " colours");
  if (tableAt + 4 * size_t(b.colours) > infoBytes) return fail("colour table cut off");
  b.table = info + tableAt;
  // The pixels start where the file header says, unless that points into
  // the headers; then right after the colour table.
  size_t packed = kBitmapFileHeaderSize + tableAt + 4 * size_t(b.colours);
  uint32_t offset = ReadU32(file + 10);
  size_t at = offset >= packed && offset <= fileSize ? offset : packed;
  b.pixels = file + at;
  b.pixelBytes = fileSize - at;
  b.stride = size_t((uint64_t(b.width) * b.bits + 31) / 32 * 4);
  if (!rle) {
    if (uint64_t(b.stride) * uint64_t(b.height) > b.pixelBytes) return fail("pixels cut off");
    return true;
  }
  // Two bytes of an encoded run paint at most 255 pixels, and no other code
  // paints more per byte; only skips (delta, end of line, end of bitmap)
  // pass over pixels without paint. A picture larger than its stream can
  // paint is a header's claim, not an image, and is refused before
  // anything is allocated for it.
  if (uint64_t(b.width) * uint64_t(b.height) > kRlePixelsPerByte * uint64_t(b.pixelBytes))
    return fail("more pixels than the runs can hold");
  return true;
}

// Runs into one index per pixel, rows bottom first; pixels the stream
// skips stay 0 (and 0 in `painted`, where painted ones become 1), and
// pixels beyond a row's end are dropped. False when a code is cut off; a
// stream may end without end-of-bitmap.
bool ExpandRle(const uint8_t* in, size_t n, int32_t width, int32_t height, bool four, uint8_t* out,
               uint8_t* painted = nullptr) {
  size_t i = 0;
  int64_t x = 0, y = 0;
  while (y < height && i + 2 <= n) {
    uint8_t count = in[i], value = in[i + 1];
    i += 2;
    uint8_t* row = out + size_t(y) * size_t(width);
    if (count > 0) {
      int64_t end = std::min<int64_t>(x + count, width);
      if (painted && x < end) std::memset(painted + size_t(y) * size_t(width) + x, 1, size_t(end - x));
      if (!four) {
        if (x < end) std::memset(row + x, value, size_t(end - x));
      } else {
        for (int64_t k = 0; x + k < end; ++k) row[x + k] = k % 2 == 0 ? value >> 4 : value & 15;
      }
      x += count;
    } else if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta
      if (i + 2 > n) return false;
      x += in[i];
      y += in[i + 1];
      i += 2;
    } else {  // absolute run, padded to a whole word
      size_t bytes = four ? (size_t(value) + 1) / 2 : value;
      if (i + bytes > n) return false;
      int64_t end = std::min<int64_t>(x + value, width);
      if (painted && x < end) std::memset(painted + size_t(y) * size_t(width) + x, 1, size_t(end - x));
      for (int64_t k = 0; k < value && x + k < width; ++k)
        row[x + k] = !four ? in[i + size_t(k)] : k % 2 == 0 ? in[i + size_t(k) / 2] >> 4 : in[i + size_t(k) / 2] & 15;
      x += value;
      i += (bytes + 1) & ~size_t(1);
    }
  }
  return true;
}

// One file row of up to 8 bits as one index per pixel.
void UnpackRow(const uint8_t* row, int32_t width, uint32_t bits, uint8_t* out) {
  if (bits == 8) {
    std::memcpy(out, row, size_t(width));
  } else if (bits == 4) {
    for (int32_t x = 0; x < width; ++x) out[x] = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
  } else {
    for (int32_t x = 0; x < width; ++x) out[x] = row[x / 8] >> (7 - x % 8) & 1;
  }
}

// A field of a 16- or 32-bit pixel widened to 8 bits by repeating its
// bits: a 5-bit c becomes (c * 8) + (c div 4).
struct Field {
  int shift = 0, bits = 0;
  explicit Field(uint32_t mask) {
    if (mask) shift = __builtin_ctz(mask), bits = __builtin_popcount(mask);
  }
  uint8_t Of(uint32_t v) const {
    if (bits == 0) return 0;
    uint32_t c = v >> shift & ((uint64_t(1) << bits) - 1);
    if (bits >= 8) return uint8_t(c >> (bits - 8));
    uint32_t out = c << (8 - bits);
    for (int have = bits; have < 8; have += bits) out |= out >> bits;
    return uint8_t(out);
  }
};

Picture IndexedPicture(const BitmapLayout& b) {
  BuildImportColourMap(b.table, b.colours, b.bits);
  std::vector<uint8_t> expanded;  // the whole image of a run-length stream
  if (b.compression != kPlain) {
    expanded.assign(size_t(b.width) * size_t(b.height), 0);
    if (!ExpandRle(b.pixels, b.pixelBytes, b.width, b.height, b.compression == kRle4, expanded.data()))
      return Picture();
  }
  Picture picture = Picture::New(b.width, b.height);
  uint8_t* out = picture.MutablePixels();
  std::vector<uint8_t> indices(size_t(b.width));
  auto indexRow = [&](int32_t y) -> const uint8_t* {
    if (!expanded.empty()) return expanded.data() + size_t(y) * size_t(b.width);
    UnpackRow(b.pixels + b.stride * size_t(b.topDown ? b.height - 1 - y : y), b.width, b.bits, indices.data());
    return indices.data();
  };
  if (b.bits < 8) {
    for (int32_t y = 0; y < b.height; ++y, out += b.width) {
      const uint8_t* row = indexRow(y);
      for (int32_t x = 0; x < b.width; ++x) out[x] = ImportColourMap[row[x]];
    }
    return picture;
  }
  // 8 bits: the table's colours are diffused; indices beyond the table are
  // black, as the colour map makes them.
  uint8_t entries[256][kExpandedBytes] = {};
  for (uint32_t c = 0; c < b.colours; ++c) ExpandBgrRow(b.table + 4 * c, 1, entries[c]);
  std::vector<uint8_t> row5(size_t(b.width) * kExpandedBytes);
  RowDither dither(b.width);
  for (int32_t y = 0; y < b.height; ++y, out += b.width) {
    const uint8_t* row = indexRow(y);
    for (int32_t x = 0; x < b.width; ++x)
      std::memcpy(&row5[size_t(x) * kExpandedBytes], entries[row[x]], kExpandedBytes);
    dither.Collapse(row5.data(), out);
  }
  return picture;
}

Picture TrueColourPicture(const BitmapLayout& b) {
  ptrdiff_t stride = ptrdiff_t(b.stride);
  const uint8_t* bottom = b.topDown ? b.pixels + b.stride * size_t(b.height - 1) : b.pixels;
  if (b.topDown) stride = -stride;
  if (b.bits == 24) return PictureOfBgrRows(bottom, stride, b.width, b.height);
  if (b.bits == 16 && b.compression == kPlain) return PictureOf555Rows(bottom, stride, b.width, b.height);
  Field red(b.masks[0]), green(b.masks[1]), blue(b.masks[2]);
  Picture picture = Picture::New(b.width, b.height);
  uint8_t* out = picture.MutablePixels();
  std::vector<uint8_t> bgr(size_t(b.width) * 3);
  RowDither dither(b.width);
  for (int32_t y = 0; y < b.height; ++y, out += b.width) {
    const uint8_t* row = bottom + y * stride;
    for (int32_t x = 0; x < b.width; ++x) {
      uint32_t v = b.bits == 16 ? ReadU16(row + 2 * x) : ReadU32(row + 4 * x);
      bgr[3 * size_t(x)] = blue.Of(v), bgr[3 * size_t(x) + 1] = green.Of(v), bgr[3 * size_t(x) + 2] = red.Of(v);
    }
    dither.CollapseBgr(bgr.data(), out);
  }
  return picture;
}

}  // namespace

bool PictureOfBitmap(const uint8_t* file, size_t size, Picture& picture) {
  BitmapLayout b;
  std::string why;
  if (!ReadLayout(file, size, true, b, why)) return false;
  Picture result = b.bits <= 8 ? IndexedPicture(b) : TrueColourPicture(b);
  if (result.IsEmpty()) return false;
  picture = result;
  return true;
}

bool RgbaOfBitmap(const uint8_t* file, size_t size, RgbaImage& out, std::string& error) {
  BitmapLayout b;
  if (!ReadLayout(file, size, false, b, error)) {
    error = "bad bitmap: " + error;
    return false;
  }
  if (b.width > kMaxImageSide || b.height > kMaxImageSide) {
    error = "image of " + std::to_string(b.width) + " x " + std::to_string(b.height) + " pixels (1 to " +
            std::to_string(kMaxImageSide) + " a side are taken)";
    return false;
  }
  size_t count = size_t(b.width) * size_t(b.height);
  out.width = b.width;
  out.height = b.height;
  out.rgba.assign(count * 4, 0);
  // Rows of the file, bottom first unless stored top first; the image's
  // rows top first.
  auto outRow = [&](int32_t fileRow) {
    int32_t y = b.topDown ? fileRow : b.height - 1 - fileRow;
    return &out.rgba[size_t(y) * size_t(b.width) * 4];
  };
  if (b.bits <= 8) {
    std::vector<uint8_t> indices(b.compression == kPlain ? size_t(b.width) : count), painted;
    if (b.compression != kPlain) {
      painted.assign(count, 0);
      if (!ExpandRle(b.pixels, b.pixelBytes, b.width, b.height, b.compression == kRle4, indices.data(), painted.data())) {
        error = "bad bitmap: a run cut off";
        return false;
      }
    }
    for (int32_t row = 0; row < b.height; ++row) {
      const uint8_t* index = indices.data();
      if (b.compression == kPlain) UnpackRow(b.pixels + b.stride * size_t(row), b.width, b.bits, indices.data());
      else index += size_t(row) * size_t(b.width);
      uint8_t* p = outRow(row);
      for (int32_t x = 0; x < b.width; ++x, p += 4) {
        // What runs skip is left clear; indices past the table are black.
        if (!painted.empty() && !painted[size_t(row) * size_t(b.width) + size_t(x)]) continue;
        if (index[x] < b.colours) {
          const uint8_t* c = b.table + 4 * index[x];
          p[0] = c[2], p[1] = c[1], p[2] = c[0];
        }
        p[3] = 255;
      }
    }
    return true;
  }
  Field red(b.masks[0]), green(b.masks[1]), blue(b.masks[2]);
  for (int32_t row = 0; row < b.height; ++row) {
    const uint8_t* r = b.pixels + b.stride * size_t(row);
    uint8_t* p = outRow(row);
    for (int32_t x = 0; x < b.width; ++x, p += 4) {
      if (b.bits == 24) {
        p[0] = r[3 * x + 2], p[1] = r[3 * x + 1], p[2] = r[3 * x];
      } else {
        uint32_t v = b.bits == 16 ? ReadU16(r + 2 * x) : ReadU32(r + 4 * x);
        p[0] = red.Of(v), p[1] = green.Of(v), p[2] = blue.Of(v);
      }
      p[3] = 255;
    }
  }
  return true;
}

bool ReadBitmap(ByteSource& source, Picture& picture, int64_t& end) {
  uint8_t head[kBitmapFileHeaderSize];
  if (!source.ReadAt(0, head, sizeof head) || head[0] != 'B' || head[1] != 'M') return false;
  uint32_t fileSize = ReadU32(head + 2);
  if (fileSize < kBitmapFileHeaderSize + kBitmapInfoHeaderSize || fileSize > source.Size()) return false;
  bool ok;
  if (const uint8_t* whole = source.Contiguous()) {
    ok = PictureOfBitmap(whole, fileSize, picture);
  } else {
    std::vector<uint8_t> file(fileSize);
    ok = source.ReadAt(0, file.data(), file.size()) && PictureOfBitmap(file.data(), file.size(), picture);
  }
  if (ok) end = fileSize;
  return ok;
}

}  // namespace tobik
