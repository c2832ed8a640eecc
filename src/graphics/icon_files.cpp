/*
 * Converts icons to and from the bytes of Windows icon files and derives a monochrome cursor from
 * an icon. Reading runs from the directory to the pixels: ReadIcon loads the directory,
 * ChooseIconImage picks one entry, the image's own header may correct its bit depth, and
 * DecodeIconImage maps the pixels to palette indices. The in-memory and input-file readers both go
 * through ReadIcon. ImageBytes fixes the layout that choosing, loading and decoding must agree on.
 */
#include "base/byte_writer.h"
#include "graphics/icon_files.h"

#include <algorithm>
#include <cstring>

#include "system/input_source.h"
#include "graphics/palette.h"
#include "program/program_image.h"
#include "system/files.h"

namespace tobik {

namespace {

// Bits per pixel of an entry: 4 or 8 by its colour count, unless its
// header says 24 or 32 (true colour, no colour table).
uint32_t EntryBits(const IconImageEntry& e) {
  if (e.trueColourBits) return e.trueColourBits;
  return e.colours == 16 ? 4 : 8;
}

// Header, colour table, pixel rows and mask rows, each row padded to four bytes. For 32 x 32 at 8
// bits that is 40 + 1024 + 32 * 32 + 4 * 32 = 2216; for 16 x 16 at 4 bits, 40 + 64 + 8 * 16 + 4 *
// 16 = 296.
uint64_t ImageBytes(const IconImageEntry& e) {
  uint64_t side = e.width, bits = EntryBits(e);
  uint64_t rowBytes = (side * bits / 8 + 3) / 4 * 4;
  uint64_t maskRow = (side / 8 + 3) / 4 * 4;
  uint64_t table = bits <= 8 ? 4 * (uint64_t(1) << bits) : 0;
  return 40 + table + rowBytes * side + maskRow * side;
}

}  // namespace

std::vector<uint8_t> IconFileOf(const Icon& icon) {
  std::vector<uint8_t> f;
  f.reserve(kIconFileSize);
  PutLe16(f, 0);
  PutLe16(f, 1);
  PutLe16(f, 1);
  f.insert(f.end(), {32, 32, 0, 0});
  PutLe16(f, 0);
  PutLe16(f, 0);
  // The image's length, then its offset: 22 is the 6-byte header plus one 16-byte directory entry.
  PutLe32(f, 2216);
  PutLe32(f, 22);
  PutLe32(f, 40);
  PutLe32(f, 32);
  // The height counts the colour rows and the mask rows together, hence twice 32.
  PutLe32(f, 64);
  PutLe16(f, 1);
  PutLe16(f, 8);
  PutLe32(f, 0);
  PutLe32(f, 1024);
  for (int i = 0; i < 4; ++i) PutLe32(f, 0);
  f.insert(f.end(), 4, 0);  // colour 0 all zero
  for (int i = 1; i < 256; ++i) f.insert(f.end(), StandardBitmapInfo.colours[i], StandardBitmapInfo.colours[i] + 4);
  const uint8_t* pixels = icon.Pixels();
  f.insert(f.end(), pixels, pixels + kIconPixels);
  for (int y = 0; y < 32; ++y)
    for (int b = 0; b < 4; ++b) {
      // The leftmost pixel takes the high bit: x = 10 gives b = 1, k = 2 and bit 0x20. Four bytes
      // a row need no padding.
      uint8_t m = 0;
      for (int k = 0; k < 8; ++k)
        if (pixels[y * 32 + b * 8 + k] == kTransparentIndex) m |= uint8_t(0x80 >> k);
      f.push_back(m);
    }
  return f;
}

bool ChooseIconImage(const uint8_t* bytes, size_t size, IconImageEntry& chosen, uint64_t& end) {
  if (size < 6 || ReadU16(bytes) != 0 || ReadU16(bytes + 2) != 1) return false;
  uint32_t count = ReadU16(bytes + 4);
  if (count < 1 || count > 255 || 6 + 16 * uint64_t(count) > size) return false;
  std::vector<IconImageEntry> entries;
  end = 6 + 16 * uint64_t(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* d = bytes + 6 + 16 * i;
    IconImageEntry e{d[0], d[1], d[2], ReadU32(d + 8), ReadU32(d + 12)};
    // Every entry counts here, even one that cannot be chosen. The sum is 64-bit because two
    // 32-bit fields can exceed 32 bits.
    end = std::max<uint64_t>(end, uint64_t(e.offset) + e.size);
    entries.push_back(e);
  }
  // Size outranks colour count, and the first match in directory order wins. A colour count of 0
  // stands for 256, which a byte cannot hold.
  for (uint8_t side : {32, 16})
    for (uint8_t colours : {0, 16})
      for (const IconImageEntry& e : entries)
        if (e.width == side && e.height == side && e.colours == colours) {
          chosen = e;
          // The directory's own size serves only for the end; loading and decoding use the
          // computed one.
          chosen.size = uint32_t(ImageBytes(e));
          return true;
        }
  return false;
}

bool DecodeIconImage(const uint8_t* image, size_t size, const IconImageEntry& e, Icon& icon) {
  int side = e.width;  // 32 or 16
  uint32_t bits = EntryBits(e);
  uint32_t colours = bits <= 8 ? 1u << bits : 0;
  uint64_t rowBytes = (uint64_t(side) * bits / 8 + 3) / 4 * 4;
  uint64_t maskRow = (uint64_t(side) / 8 + 3) / 4 * 4;
  // The size test comes first: ImageBytes is at least 40, so passing it makes the header readable.
  if (ImageBytes(e) > size || ReadU32(image) < 40) return false;
  const uint8_t* table = image + 40;
  const uint8_t* pixelsIn = table + 4 * colours;
  const uint8_t* mask = pixelsIn + rowBytes * side;
  if (colours) BuildImportColourMap(table, 0, bits);
  Icon result = Icon::New();
  uint8_t* pixels = result.MutablePixels();
  // Rows bottom first, as the icon's own.
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const uint8_t* row = pixelsIn + rowBytes * y;
      uint8_t p;
      bool seeThrough = false;  // by its alpha
      if (bits >= 24) {
        // Pixels are stored blue, green, red, then alpha at 32 bits; alpha 127 is see-through, 128
        // is not.
        const uint8_t* q = row + x * (bits / 8);
        p = ImportColourIndex(q[2], q[1], q[0]);
        seeThrough = bits == 32 && q[3] < 128;
      } else {
        // At 4 bits the left pixel of a pair is the high half: x = 5 reads the low half of row[2].
        uint8_t c = bits == 8 ? row[x] : (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15);
        p = ImportColourMap[c];
      }
      if (side == 32) {
        bool clear = seeThrough || (bits != 32 && (mask[maskRow * y + x / 8] >> (7 - x % 8) & 1));
        pixels[y * 32 + x] = clear ? kTransparentIndex : p;
      } else {
        // Each pixel fills a 2 x 2 block: x = 3, y = 5 goes to columns 6 and 7 of rows 10 and 11.
        // Neither mask nor alpha is applied at this size.
        for (int k = 0; k < 4; ++k) pixels[(2 * y + k / 2) * 32 + 2 * x + k % 2] = p;
      }
    }
  icon = result;
  return true;
}

bool ReadIcon(ByteSource& source, Icon& icon, int64_t& end) {
  uint8_t header[6];
  if (!source.ReadAt(0, header, 6)) return false;
  // The count is still unchecked here; ChooseIconImage rejects 0 and anything above 255.
  std::vector<uint8_t> head(6 + 16 * size_t(ReadU16(header + 4)));
  IconImageEntry e;
  uint64_t furthest = 0;
  if (!source.ReadAt(0, head.data(), head.size()) || !ChooseIconImage(head.data(), head.size(), e, furthest))
    return false;
  // Icons written today hold 32-bit images (colours and alpha) under the
  // colour count of 256-colour ones, and may hold PNG images: the image's
  // own header tells.
  uint8_t imageHeader[40];
  if (!source.ReadAt(e.offset, imageHeader, 40) || std::memcmp(imageHeader, "\x89PNG", 4) == 0) return false;
  uint16_t bits = ReadU16(imageHeader + 14);
  if (bits == 24 || bits == 32) {
    e.trueColourBits = bits;
    // The size was computed for 4 or 8 bits. At 32 x 32 and 32 bits it grows from 2216 to 4264;
    // without this DecodeIconImage would refuse the short buffer.
    e.size = uint32_t(ImageBytes(e));
  }
  std::vector<uint8_t> image(e.size);
  if (!source.ReadAt(e.offset, image.data(), image.size()) || !DecodeIconImage(image.data(), image.size(), e, icon))
    return false;
  // Behind the furthest image, even one that lies beyond the file.
  end = int64_t(std::min<uint64_t>(furthest, uint64_t(INT64_MAX)));
  return true;
}

bool IconOfFile(const uint8_t* bytes, size_t size, Icon& icon, uint64_t& end) {
  MemorySource source(bytes, size);
  int64_t at = 0;
  if (!ReadIcon(source, icon, at)) return false;
  end = uint64_t(at);
  return true;
}

// A failed read yields the default icon, so callers get no separate sign of failure.
Icon ReadIconFile() {
  Icon icon;
  if (!ReadFromInputFile([&](ByteSource& source, int64_t& end) { return ReadIcon(source, icon, end); })) return Icon();
  return icon;
}

void WriteIconFile(const Icon& icon) {
  std::vector<uint8_t> file = IconFileOf(icon);
  WriteBlock(file.data(), int32_t(file.size()));
}

CursorImage CursorImageOf(const Icon& icon) {
  CursorImage c;
  // AND 1 with XOR 0 leaves the screen as it is, so pixels matching no range below stay
  // transparent.
  std::memset(c.andPlane, 0xFF, sizeof c.andPlane);
  std::memset(c.xorPlane, 0, sizeof c.xorPlane);
  // The centre remains the hot spot when no pixel lies in the hot-spot range.
  c.hotX = c.hotY = 16;
  const uint8_t* pixels = icon.Pixels();
  // Bottom row to top row, left to right: the last pixel of 50 ... 211 met
  // (topmost, then rightmost) is the hot spot.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t p = pixels[y * 32 + x];
      int top = 31 - y;
      // AND 0 gives white with XOR 1 and black with XOR 0; AND 1 with XOR 1 inverts the screen.
      // Indices 63 to 127 alternate in threes: 68 to 70 turn white, 71 to 73 black.
      bool andBit = true, xorBit = false;
      if (p >= kWhiteIndex && p <= 217) andBit = false, xorBit = true;
      else if (p >= 218 && p <= kBlackIndex) andBit = false;
      else if (p >= 1 && p <= 62) xorBit = true;
      else if (p >= 63 && p <= 127) andBit = false, xorBit = (p - 2) % 6 < 3;
      // Icon rows run bottom first and cursor rows top first, so y = 0 lands in bytes 124 to 127.
      int byte = top * 4 + x / 8;
      uint8_t bit = uint8_t(0x80 >> (x % 8));
      if (!andBit) c.andPlane[byte] &= uint8_t(~bit);
      if (xorBit) c.xorPlane[byte] |= bit;
      if (p >= 50 && p <= 211) c.hotX = x, c.hotY = top;
    }
  return c;
}

}  // namespace tobik
