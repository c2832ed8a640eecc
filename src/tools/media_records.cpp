/*
 * Converts between pixel arrays with the top row first and the bytes of media records, and also
 * builds map, sound, music and empty records, checks raw bytes and codes base64. Images go through
 * Flipped and the image codec in both directions; PutCompressed and TakeCompressed are the two
 * sides of one block layout and must change together. The image readers succeed only if the last
 * block ends exactly at the end of the record. The functions share no state.
 */
#include "base/byte_order.h"
#include "tools/media_records.h"

#include <cstring>

#include "graphics/image_codec.h"
#include "program/program_image.h"
#include "program/sprite_record.h"

namespace tobik {

namespace {

// Flips rows between top-first and bottom-first.
std::vector<uint8_t> Flipped(const uint8_t* pixels, int32_t width, int32_t height) {
  std::vector<uint8_t> out(size_t(width) * size_t(height));
  // Row y lands in row height - 1 - y, so with 32 rows row 0 becomes row 31. Doing it twice
  // restores the order, which is why one function serves both writing and reading.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(&out[size_t(height - 1 - y) * size_t(width)], pixels + size_t(y) * size_t(width), size_t(width));
  return out;
}

// A compressed block: u32 length, then the stream.
void PutCompressed(std::vector<uint8_t>& record, const uint8_t* bottomFirst, int32_t width, int32_t height) {
  int32_t count = width * height;
  std::vector<uint8_t> stream(CompressedImageBound(count));
  // The buffer has the size CompressedImageBound gives, but just the n bytes CompressImage reports
  // go into the record. The length in front lets a reader find the next block.
  size_t n = CompressImage(stream.data(), bottomFirst, count, width);
  PutLe32(record, uint32_t(n));
  record.insert(record.end(), stream.begin(), stream.begin() + long(n));
}

// Decodes a compressed block at `p` (u32 length, stream) of w x h pixels,
// top row first; false when the block runs past `end`.
bool TakeCompressed(const uint8_t*& p, const uint8_t* end, int32_t width, int32_t height,
                    std::vector<uint8_t>& pixels) {
  if (end - p < 4) return false;
  uint32_t n = ReadU32(p);
  // Compares the bytes left with n instead of forming p + 4 + n, which could point far outside the
  // record for a large n. With 10 bytes left and n = 7, 6 < 7 and the block is refused.
  if (uint64_t(end - p - 4) < n) return false;
  // Pixels the stream leaves unwritten stay palette index 0.
  std::vector<uint8_t> bottomFirst(size_t(width) * size_t(height), 0);
  DecompressImage(bottomFirst.data(), p + 4, n, width * height, width);
  pixels = Flipped(bottomFirst.data(), width, height);
  // Moving p past the block lets the caller read the next frame or compare p with the end. On
  // failure p stays where it was.
  p += 4 + n;
  return true;
}

}  // namespace

std::vector<uint8_t> IconRecord(const uint8_t* pixels) {
  std::vector<uint8_t> record;
  // The temporary from Flipped lives until the call returns, so its data pointer is valid
  // throughout PutCompressed.
  PutCompressed(record, Flipped(pixels, 32, 32).data(), 32, 32);
  return record;
}

std::vector<uint8_t> PictureRecord(int32_t width, int32_t height, const uint8_t* pixels) {
  std::vector<uint8_t> record;
  PutLe32(record, uint32_t(width));
  PutLe32(record, uint32_t(height));
  PutCompressed(record, Flipped(pixels, width, height).data(), width, height);
  return record;
}

std::vector<uint8_t> MapRecord(int32_t width, int32_t height, uint32_t icon, uint32_t parameter) {
  std::vector<uint8_t> record;
  PutLe32(record, uint32_t(width));
  PutLe32(record, uint32_t(height));
  // The product is taken in 64 bits so that a large map does not overflow int32_t. A square takes
  // 8 bytes: a 2 x 3 map gives 8 + 6 * 8 = 56 bytes, the arithmetic UniformMap checks.
  for (int64_t i = 0; i < int64_t(width) * height; ++i) {
    PutLe32(record, icon);
    PutLe32(record, parameter);
  }
  return record;
}

// The sheet must hold width * phases by height * directions pixels, without padding between rows.
std::vector<uint8_t> SpriteRecord(const SpriteLook& look, const uint8_t* sheet) {
  std::vector<uint8_t> record;
  PutSpriteRecordHead(record, {.phases = look.phases,
                               .directions = look.directions,
                               .restPhases = look.restPhases,
                               .width = uint16_t(look.width),
                               .height = uint16_t(look.height),
                               .delay = look.delay,
                               .level = look.level,
                               .steps = look.steps});
  int32_t sheetWidth = look.width * int32_t(look.phases);
  std::vector<uint8_t> frame(size_t(look.width) * size_t(look.height));
  // Picture k is phase k % phases of direction k / phases.
  for (uint32_t d = 0; d < look.directions; ++d)
    for (uint32_t p = 0; p < look.phases; ++p) {
      // Copies one frame out of the sheet. With 32 x 32 frames and 4 phases the sheet is 128 wide,
      // so direction 1, phase 2 starts at 32 * 128 + 2 * 32 = 4160. Each frame overwrites the
      // whole buffer, so it can be reused.
      for (int32_t y = 0; y < look.height; ++y)
        std::memcpy(&frame[size_t(y) * size_t(look.width)],
                    sheet + (size_t(d) * size_t(look.height) + size_t(y)) * size_t(sheetWidth) + size_t(p) * size_t(look.width),
                    size_t(look.width));
      PutCompressed(record, Flipped(frame.data(), look.width, look.height).data(), look.width, look.height);
    }
  return record;
}

// Puts a 12-byte head before the block: size, rate, the format tag in two bytes with the low one
// first, then one byte each for channels and bits.
std::vector<uint8_t> SoundRecord(int32_t rate, int32_t formatTag, int32_t channels, int32_t bits,
                                 const std::vector<uint8_t>& block) {
  std::vector<uint8_t> record;
  PutLe32(record, uint32_t(block.size()));
  PutLe32(record, uint32_t(rate));
  record.push_back(uint8_t(formatTag));
  record.push_back(uint8_t(formatTag >> 8));
  record.push_back(uint8_t(channels));
  record.push_back(uint8_t(bits));
  record.insert(record.end(), block.begin(), block.end());
  return record;
}

std::vector<uint8_t> MusicRecord(const uint8_t* bytes, size_t size) {
  std::vector<uint8_t> record;
  PutLe32(record, uint32_t(size));
  record.insert(record.end(), bytes, bytes + size);
  return record;
}

// A section without a case here gives an empty vector.
std::vector<uint8_t> EmptyMediaRecord(int section) {
  std::vector<uint8_t> r;
  switch (section) {
    case kSecPicture:
    case kSecMusic: PutLe32(r, 0); break;
    case kSecMap: PutLe32(r, 0); PutLe32(r, 0); break;
    case kSecBackgrnd: PutLe32(r, 0); PutLe32(r, 0); PutLe32(r, 0); break;
    case kSecSprite: r.assign(32, 0); break;
    case kSecSound:
      // The same 12-byte head as in SoundRecord, with data size 0, rate 22050, format tag 1, one
      // channel and 16 bits.
      PutLe32(r, 0);
      PutLe32(r, 22050);
      r.insert(r.end(), {1, 0, 1, 16});
      break;
  }
  return r;
}

bool IsOneRecord(int section, const std::vector<uint8_t>& bytes, std::string& error) {
  // A program file of this record twice, read by the program file reader:
  // the second must start where the bytes end. The CLASS section before
  // them pads the file to its least size.
  size_t pad = kHeaderSize + 2 * bytes.size() < kProgramMinSize ? kProgramMinSize - kHeaderSize - 2 * bytes.size() : 0;
  std::vector<uint8_t> file(kHeaderSize + pad, 0);
  std::memcpy(file.data(), "TOB\x01", 4);
  // Writes byte by byte, low byte first, whatever the byte order of the host.
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put(8, kHeaderSize);
  put(12, kSectionCount);
  // The section table starts at offset 16 with 32 bytes per section: first the size in bytes, then
  // the record count. CLASS gets a size but keeps count 0, so its bytes are mere padding.
  put(16 + 32 * kSecClass, uint32_t(pad));
  put(16 + 32 * size_t(section), uint32_t(2 * bytes.size()));
  put(16 + 32 * size_t(section) + 4, 2);
  file.insert(file.end(), bytes.begin(), bytes.end());
  file.insert(file.end(), bytes.begin(), bytes.end());
  ProgramImage image;
  ProgramError perr;
  if (!OpenProgramImage(file.data(), file.size(), image, perr)) {
    // Keeps just the part after the last ": " of the reader's message, so "a: b: c" gives "c"; a
    // message without one is used whole.
    size_t colon = perr.message.rfind(": ");
    error = "the bytes are no record of their kind: " +
            (colon == std::string::npos ? perr.message : perr.message.substr(colon + 2));
    return false;
  }
  const auto& records = image.records[section];
  // If the bytes were two records of 10 bytes each, the second start would come 10 bytes after the
  // first instead of 20, and they are refused.
  if (records.size() != 2 || records[1] - records[0] != bytes.size()) {
    error = "the bytes hold more than one record";
    return false;
  }
  return true;
}

bool IconPixels(const uint8_t* record, size_t size, std::vector<uint8_t>& pixels) {
  const uint8_t* p = record;
  return TakeCompressed(p, record + size, 32, 32, pixels) && p == record + size;
}

bool PicturePixels(const uint8_t* record, size_t size, int32_t& width, int32_t& height,
                   std::vector<uint8_t>& pixels) {
  // Width, height and the block's length take 12 bytes, the least a picture record can have.
  if (size < 12) return false;
  uint32_t w = ReadU32(record), h = ReadU32(record + 4);
  // Tested while still unsigned, so a value with the top bit set is refused instead of turning
  // negative. The limit keeps width * height at 2^28 or less, within int32_t.
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  width = int32_t(w);
  height = int32_t(h);
  const uint8_t* p = record + 8;
  return TakeCompressed(p, record + size, width, height, pixels) && p == record + size;
}

bool SpriteSheet(const uint8_t* record, size_t size, SpriteLook& look, std::vector<uint8_t>& sheet) {
  if (size < kSpriteRecordHeadBytes) return false;
  SpriteRecordHead head = ReadSpriteRecordHead(record);
  // The look is filled before it is checked, so the caller's copy changes even when the result is
  // false.
  look.phases = head.phases;
  look.directions = head.directions;
  look.restPhases = head.restPhases;
  look.width = head.width;
  look.height = head.height;
  look.delay = head.delay;
  look.level = head.level;
  look.steps = head.steps;
  // The products are checked in 64 bits before the int32_t multiplication below, and neither side
  // of the sheet can exceed 16384.
  if (look.phases < 1 || look.directions < 1 || look.phases > 256 || look.directions > 256 || look.width < 1 ||
      look.height < 1 || uint64_t(look.width) * look.phases > 16384 || uint64_t(look.height) * look.directions > 16384)
    return false;
  int32_t sheetWidth = look.width * int32_t(look.phases);
  sheet.assign(size_t(sheetWidth) * size_t(look.height) * look.directions, 0);
  const uint8_t* p = record + kSpriteRecordHeadBytes;
  std::vector<uint8_t> frame;
  for (uint32_t d = 0; d < look.directions; ++d)
    for (uint32_t ph = 0; ph < look.phases; ++ph) {
      // Each call moves p on by one block, so frames must be read in the order SpriteRecord writes
      // them: the phases of direction 0, then those of direction 1.
      if (!TakeCompressed(p, record + size, look.width, look.height, frame)) return false;
      for (int32_t y = 0; y < look.height; ++y)
        std::memcpy(&sheet[(size_t(d) * size_t(look.height) + size_t(y)) * size_t(sheetWidth) + size_t(ph) * size_t(look.width)],
                    &frame[size_t(y) * size_t(look.width)], size_t(look.width));
    }
  return p == record + size;
}

bool UniformMap(const uint8_t* record, size_t size, int32_t& width, int32_t& height, uint32_t& icon) {
  if (size < 16) return false;
  uint32_t w = ReadU32(record), h = ReadU32(record + 4);
  // The number of squares the size allows must equal w * h with no bytes left over. For 56 bytes
  // that is 48 / 8 = 6, which fits 2 x 3.
  if (w < 1 || h < 1 || (size - 8) / 8 != uint64_t(w) * h || (size - 8) % 8) return false;
  icon = ReadU32(record + 8);
  // Starts at the first square, whose icon was just read, because its parameter must be 0 too.
  for (size_t i = 8; i < size; i += 8)
    if (ReadU32(record + i) != icon || ReadU32(record + i + 4) != 0) return false;
  width = int32_t(w);
  height = int32_t(h);
  return true;
}

namespace {
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
  std::string out;
  // Three bytes make 24 bits and four characters. Bytes missing at the end count as zero bits and
  // show as '=': the single byte 0x4D gives "TQ==".
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kBase64[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

bool DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (text.size() % 4) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t v = 0;
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + size_t(k)];
      // strchr also finds the closing null of the alphabet, so a null character must be kept from
      // it or it would count as digit 64.
      const char* at = c ? std::strchr(kBase64, c) : nullptr;
      // '=' is accepted just in the last two places of the last group. The shift still happens, so
      // the bits before it stay in position.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pad;
        v <<= 6;
        continue;
      }
      // The pad test refuses a character after '=', as in "TQ=A".
      if (!at || pad) return false;
      v = v << 6 | uint32_t(at - kBase64);
    }
    // "TQ==" makes v 0x4D0000 with pad 2, so one byte comes out. When a later group fails, bytes
    // keeps what was decoded before it.
    bytes.push_back(uint8_t(v >> 16));
    if (pad < 2) bytes.push_back(uint8_t(v >> 8));
    if (pad < 1) bytes.push_back(uint8_t(v));
  }
  return true;
}

}  // namespace tobik
