/*
 * Converts sprites to and from sprite files: a header starting with TSPR, a colour table of four
 * bytes per entry, then the pixels of all pictures in one run, raw or compressed. ReadSprite
 * checks the header and sizes, unpacks the pixels and translates their colours through
 * ImportColourMap. SpriteFileOf goes the other way and always writes the standard palette and
 * compressed pixels. ReadSpriteFile and WriteSpriteFile tie the two to the program's input and
 * output files.
 */
#include "graphics/sprite_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/image_codec.h"
#include "system/input_source.h"
#include "graphics/palette.h"
#include "program/program_image.h"
#include "system/files.h"

namespace tobik {

namespace {

struct SpriteHeader {
  int32_t phases, directions, rest, width, height, delay, level;
  double steps;
  int32_t colours, compression;
};

bool ParseHeader(const uint8_t* h, SpriteHeader& s) {
  if (std::memcmp(h, "TSPR", 4) != 0) return false;
  s.phases = int32_t(ReadU32(h + 4));
  s.directions = int32_t(ReadU32(h + 8));
  s.rest = int32_t(ReadU32(h + 12));
  s.width = ReadU16(h + 16);
  s.height = ReadU16(h + 18);
  s.delay = int32_t(ReadU32(h + 20));
  s.level = int32_t(ReadU32(h + 24));
  s.steps = ReadF64(h + 28);
  s.colours = ReadU16(h + 36);
  s.compression = ReadU16(h + 38);
  // Resting and walking phases are limited to 1024 each, so 2048 phases are accepted just with a
  // rest of 1024. A NaN in steps fails its comparisons and is rejected too.
  return s.phases >= 1 && s.phases <= 2048 && s.directions >= 1 && s.directions <= 1024 && s.rest >= 1 &&
         s.rest <= 1024 && s.rest <= s.phases && s.phases - s.rest <= 1024 && s.width >= 1 && s.width <= 32768 &&
         s.height >= 1 && s.height <= 32768 &&
         s.delay >= 0 && s.delay <= kMaxSpriteDelay_ms && s.steps >= 0 && s.steps <= kMaxSpriteSteps && s.colours >= 10 &&
         s.colours <= 256 && (s.compression == 0 || s.compression == 1);
}

// The most pixels a compressed stream can give per byte: a run of 22 in
// six bits.
constexpr uint64_t kPixelsPerStreamByte = 30;

}  // namespace

bool ReadSprite(ByteSource& source, Sprite& sprite, int64_t& end) {
  uint8_t h[kSpriteFileHeader];
  SpriteHeader s;
  if (!source.ReadAt(0, h, sizeof h) || !ParseHeader(h, s)) return false;
  int64_t at = kSpriteFileHeader;
  std::vector<uint8_t> table(size_t(s.colours) * 4);
  if (!source.ReadAt(at, table.data(), table.size())) return false;
  at += int64_t(table.size());
  // Entry 0 is transparent, and entry 1 shadow when the table is a
  // palette of ours.
  const Rgb& clear = StandardPalette[kTransparentIndex];
  // The table holds blue, green, red. Whatever the file stored in these entries is replaced before
  // the colour map is built from it.
  table[0] = clear.b, table[1] = clear.g, table[2] = clear.r;
  if (s.colours >= kLogicalColours) {
    const Rgb& shadow = StandardPalette[kShadowIndex];
    table[4] = shadow.b, table[5] = shadow.g, table[6] = shadow.r;
  }
  uint64_t perPicture = uint64_t(s.width) * uint64_t(s.height);
  uint64_t count = uint64_t(s.phases) * uint64_t(s.directions);
  // The header limits keep this product within 2^51, so it cannot wrap. The INT32_MAX test then
  // makes the later int32_t casts of total exact.
  uint64_t total = perPicture * count;
  if (total > uint64_t(INT32_MAX)) return false;
  std::vector<uint8_t> pixels;
  if (s.compression == 1) {
    uint8_t length[4];
    if (!source.ReadAt(at, length, 4)) return false;
    at += 4;
    uint32_t n = ReadU32(length);
    // Tested before the pixel buffer is allocated, so a short stream cannot claim a huge picture.
    // 22 pixels in six bits are 29.3 per byte, rounded up to 30: 100 bytes allow at most 3064
    // pixels.
    if (!FitsIn(at, n, source.Size()) || total > kPixelsPerStreamByte * n + 64) return false;
    std::vector<uint8_t> stream(n);
    if (!source.ReadAt(at, stream.data(), n)) return false;
    at += n;
    pixels.assign(size_t(total), 0);
    DecompressImage(pixels.data(), stream.data(), n, int32_t(total), s.width);
  } else {
    if (!FitsIn(at, size_t(total), source.Size())) return false;
    pixels.resize(size_t(total));
    if (!source.ReadAt(at, pixels.data(), pixels.size())) return false;
    at += int64_t(total);
  }
  // Must run before the copying loop below, which reads the shared ImportColourMap for each pixel.
  BuildImportColourMap(table.data(), uint32_t(s.colours), 8);
  Sprite result = Sprite::New(s.phases, s.directions);
  SpriteData& d = result.Mutable();
  d.restPhases = s.rest;
  d.delay = s.delay;
  d.level = s.level;
  d.steps = s.steps;
  const uint8_t* p = pixels.data();
  // Pictures follow in record order, all phases of one direction together: with 2 phases, picture
  // 3 is phase 1 of direction 1.
  for (uint64_t i = 0; i < count; ++i, p += perPicture) {
    Picture picture = Picture::New(s.width, s.height);
    uint8_t* out = picture.MutablePixels();
    for (uint64_t k = 0; k < perPicture; ++k) out[k] = ImportColourMap[p[k]];
    d.pictures[i] = picture;
  }
  // The caller's sprite and end are set here at last, so a failed read leaves both as they were.
  sprite = result;
  end = at;
  return true;
}

std::vector<uint8_t> SpriteFileOf(const Sprite& sprite) {
  const SpriteData& d = sprite.Data();
  // Every picture takes the first one's size, cut or filled with
  // transparent pixels.
  int32_t w = std::min(d.pictures[0].Width(), 65535), h = std::min(d.pictures[0].Height(), 65535);
  uint64_t perPicture = uint64_t(w) * uint64_t(h), count = uint64_t(sprite.PictureCount());
  // An empty vector means failure; a finished file has at least its header.
  if (perPicture * count > uint64_t(INT32_MAX)) return {};
  std::vector<uint8_t> pixels(size_t(perPicture * count), kTransparentIndex);
  for (uint64_t i = 0; i < count; ++i) {
    const Picture& p = d.pictures[i];
    // The copy takes the common part, but each side steps by its own width: a 40-wide picture cut
    // to 32 gives 32 bytes per row and still advances 40.
    int32_t cw = std::min(w, p.Width()), ch = std::min(h, p.Height());
    for (int32_t y = 0; y < ch; ++y)
      std::memcpy(&pixels[size_t(i * perPicture) + size_t(y) * size_t(w)], p.Pixels() + size_t(y) * size_t(p.Width()),
                  size_t(cw));
  }
  std::vector<uint8_t> f(kSpriteFileHeader);
  // Both helpers look up f's storage at each call, so put32 still works after the vector has
  // grown.
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
  std::memcpy(&f[0], "TSPR", 4);
  put32(4, uint32_t(d.phases));
  put32(8, uint32_t(d.directions));
  put32(12, uint32_t(d.restPhases));
  put16(16, uint16_t(w));
  put16(18, uint16_t(h));
  put32(20, uint32_t(d.delay));
  put32(24, uint32_t(d.level));
  std::memcpy(&f[28], &d.steps, 8);
  put16(36, kLogicalColours);
  put16(38, 1);
  for (int i = 0; i < kLogicalColours; ++i) f.insert(f.end(), StandardBitmapInfo.colours[i], StandardBitmapInfo.colours[i] + 4);
  // The compressed length is known only afterwards, so its four bytes are reserved, the worst-case
  // room is added behind them, and the file is cut to size once the length is filled in.
  size_t lengthAt = f.size();
  f.resize(lengthAt + 4 + CompressedImageBound(int32_t(pixels.size())));
  size_t n = CompressImage(&f[lengthAt + 4], pixels.data(), int32_t(pixels.size()), w);
  put32(lengthAt, uint32_t(n));
  f.resize(lengthAt + 4 + n);
  return f;
}

bool ReadSpriteFile(Sprite& sprite) {
  return ReadFromInputFile([&](ByteSource& source, int64_t& end) { return ReadSprite(source, sprite, end); });
}

void WriteSpriteFile(const Sprite& sprite) {
  std::vector<uint8_t> file = SpriteFileOf(sprite);
  if (file.empty()) {
    Files.fileError = true;
    return;
  }
  WriteBlock(file.data(), int32_t(file.size()));
}

}  // namespace tobik
