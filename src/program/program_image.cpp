/*
 * Checks a program file held in memory and builds an index to it. The header and section table
 * come first and fix where each section lies; the readers then walk the records through a
 * bounds-checked cursor, which also words the errors. Tree records are copied out, while texts and
 * media records are kept as file offsets into the caller's bytes. The readers rely on section
 * bounds that are already checked, and the first failure stops the rest.
 */
#include "program/program_image.h"

#include <cstring>

namespace tobik {

// Indexed by SectionIndex for the error messages, so the order must follow that enum. The names
// stored in the file are copied but not compared with these.
const char* const kSectionNames[kSectionCount] = {
    "IMPORT", "CLASS", "GLOBAL", "LOCAL", "PROGRAM", "STRUC", "REAL", "TEXT",
    "BOOL", "PICTURE", "MAP", "BACKGRND", "SPRITE", "SOUND", "MUSIC", "PALETTE"};

// Built from single bytes, so it works at any alignment and on any host byte order. The casts come
// before the shifts because a byte of 0x80 or more, shifted by 24 as an int, would not fit.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
double ReadF64(const uint8_t* p) {
  uint64_t bits = uint64_t(ReadU32(p)) | uint64_t(ReadU32(p + 4)) << 32;
  double d;
  // Copies the bits, since reading them through a cast pointer would break the aliasing rules.
  std::memcpy(&d, &bits, 8);
  return d;
}

namespace {

// a * b * c, or UINT64_MAX when that does not fit in 64 bits: a size that
// large never fits in a file.
uint64_t SizeOf(uint64_t a, uint64_t b, uint64_t c = 1) {
  // Width and height of 2^31 - 1 with 8 bytes a square come to about 2^65. That overflows, and the
  // UINT64_MAX returned then fails Need in any section.
  uint64_t ab, abc;
  if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &abc)) return UINT64_MAX;
  return abc;
}

// Walks the records of one section; every read is checked against the end
// of the section, which itself lies inside the file.
class SectionReader {
 public:
  SectionReader(const ProgramImage& image, int section, ProgramError& error)
      : image_(image), section_(section), error_(error),
        pos_(image.sections[section].offset),
        end_(uint64_t(image.sections[section].offset) + image.sections[section].size) {}

  uint64_t pos() const { return pos_; }
  // Cannot wrap: the position moves forward only after Need has agreed, and back only over a word
  // just read.
  uint64_t Left() const { return end_ - pos_; }
  // A number below 0 leaves the record out of the message.
  void SetRecord(int64_t record) { record_ = record; }

  bool Need(uint64_t bytes, const char* what) {
    // Compares with what is left instead of adding to the position, because a count of UINT64_MAX
    // would wrap the sum and pass.
    if (bytes <= Left()) return true;
    return Fail(what);
  }
  bool U32(uint32_t& v, const char* what) {
    if (!Need(4, what)) return false;
    v = ReadU32(image_.At(uint32_t(pos_)));
    pos_ += 4;
    return true;
  }
  // A byte count or a side: values keep their sizes in signed 32 bits, so
  // 2^31 and more cannot be held.
  bool Size(uint32_t& v, const char* what) {
    if (!U32(v, what)) return false;
    if (v <= uint32_t(INT32_MAX)) return true;
    // Steps back so that the message gives the offset of the size word itself.
    pos_ -= 4;
    return Fail("a size of 2^31 or more");
  }
  bool Skip(uint64_t bytes, const char* what) {
    if (!Need(bytes, what)) return false;
    pos_ += bytes;
    return true;
  }
  bool Fail(const char* what) {
    // Reports the current position, so a check has to fail before the cursor moves on. A typical
    // message is "section TEXT, record 3, byte offset 900: text length is cut off".
    error_.message = std::string("section ") + kSectionNames[section_] +
                     (record_ >= 0 ? ", record " + std::to_string(record_) : std::string()) +
                     ", byte offset " + std::to_string(pos_) + ": " + what;
    return false;
  }

 private:
  const ProgramImage& image_;
  int section_;
  ProgramError& error_;
  uint64_t pos_;
  uint64_t end_;
  int64_t record_ = -1;
};

bool FailHeader(ProgramError& error, uint32_t offset, const std::string& what) {
  error.message = "header, byte offset " + std::to_string(offset) + ": " + what;
  return false;
}

bool ReadTrees(ProgramImage& image, ProgramError& error) {
  // The three tree sections are neighbours, 2 to 4, so subtracting kSecGlobal gives the index 0 to
  // 2 into `trees`.
  for (int s = kSecGlobal; s <= kSecProgram; ++s) {
    const SectionInfo& info = image.sections[s];
    SectionReader r(image, s, error);
    // Tested before the resize, so a huge count in the file cannot ask for a huge allocation. 100
    // records need 3200 bytes.
    if (!r.Need(SizeOf(info.count, sizeof(ProgItem)), "the records run past the end of the section"))
      return false;
    auto& tree = image.trees[s - kSecGlobal];
    tree.resize(info.count);
    const uint8_t* p = image.At(info.offset);
    for (uint32_t i = 0; i < info.count; ++i, p += 32) {
      ProgItem& it = tree[i];
      it.flags = ReadU32(p);
      // A stored 0xFFFFFFFF becomes -1 in the signed fields.
      it.refSection = int32_t(ReadU32(p + 4));
      it.refIndex = int32_t(ReadU32(p + 8));
      it.dataSection = int32_t(ReadU32(p + 12));
      it.dataIndex = int32_t(ReadU32(p + 16));
      it.icon = int32_t(ReadU32(p + 20));
      it.name = int32_t(ReadU32(p + 24));
      it.elementId = int32_t(ReadU32(p + 28));
    }
  }
  return true;
}

bool ReadTexts(ProgramImage& image, ProgramError& error) {
  const SectionInfo& info = image.sections[kSecText];
  // The second extra word is the number of language blocks. Two blocks of 10 texts need at least 2
  // * (8 + 40) = 96 bytes, which is tested before anything is resized.
  uint32_t blocks = info.extra[1];
  SectionReader r(image, kSecText, error);
  // Each block holds every text; a text costs at least its 4-byte length.
  if (blocks > 0 && !r.Need(SizeOf(blocks, 8 + uint64_t(info.count) * 4),
                            "the language blocks cannot fit in the section"))
    return false;
  // With no blocks the test above does not bound the count, so it is held to the file's size here.
  if (blocks == 0 && info.count > image.size)
    return r.Fail("more texts than the file has bytes, and no language block");
  image.textBlocks.resize(blocks);
  for (uint32_t b = 0; b < blocks; ++b) {
    TextBlock& block = image.textBlocks[b];
    // A block header belongs to no record, so its errors must not carry the last text number of
    // the block before.
    r.SetRecord(-1);
    if (!r.U32(block.language, "language block header is cut off") ||
        !r.U32(block.codePage, "language block header is cut off"))
      return false;
    block.records.resize(info.count);
    for (uint32_t k = 0; k < info.count; ++k) {
      r.SetRecord(k);
      // Fits in 32 bits because OpenProgramImage refuses files above 4 GB.
      block.records[k] = uint32_t(r.pos());
      uint32_t length;
      if (!r.Size(length, "text length is cut off") ||
          !r.Skip(length, "text runs past the end of the section"))
        return false;
    }
  }
  return true;
}

// Walks the `count` records of a media section, each at least `minBytes`
// long; `readOne` consumes one record.
template <class ReadOne>
bool ReadRecords(ProgramImage& image, int s, uint32_t minBytes, ProgramError& error, ReadOne readOne) {
  SectionReader r(image, s, error);
  uint32_t count = image.sections[s].count;
  // `minBytes` bounds the count before the resize: 1000 maps claimed in a 100-byte section fail
  // here, as they need 8000.
  if (!r.Need(SizeOf(count, minBytes), "more records than the section can hold")) return false;
  auto& recs = image.records[s];
  recs.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    r.SetRecord(i);
    // Noted before `readOne` moves the cursor. The next record starts where `readOne` stops, so it
    // must consume its record to the last byte.
    recs[i] = uint32_t(r.pos());
    if (!readOne(r)) return false;
  }
  return true;
}

// Byte-counted records: u32 n, then n bytes.
bool ReadCounted(ProgramImage& image, int s, ProgramError& error) {
  return ReadRecords(image, s, 4, error, [](SectionReader& r) {
    uint32_t n;
    return r.Size(n, "record byte count is cut off") && r.Skip(n, "record runs past the end of the section");
  });
}

bool ReadMaps(ProgramImage& image, ProgramError& error) {
  return ReadRecords(image, kSecMap, 8, error, [](SectionReader& r) {
    uint32_t w, h;
    // The && order matters, as both sides must be read before they are multiplied. A 10 by 5 map
    // skips 400 bytes after its two size words.
    return r.Size(w, "map size is cut off") && r.Size(h, "map size is cut off") &&
           r.Skip(SizeOf(w, h, 8), "map squares run past the end of the section");
  });
}

bool ReadPictures(ProgramImage& image, ProgramError& error) {
  return ReadRecords(image, kSecBackgrnd, 12, error, [](SectionReader& r) {
    uint32_t w, h, n;
    if (!r.Size(w, "picture header is cut off") || !r.Size(h, "picture header is cut off") ||
        !r.Size(n, "picture header is cut off"))
      return false;
    // No picture is made larger; a size of 0 stands for the empty picture.
    if (w > kMaxStoredPictureSide || h > kMaxStoredPictureSide) return r.Fail("picture larger than 32768 pixels a side");
    // The stored count alone gives the length of the pixels; it is not compared with the width and
    // height.
    return r.Skip(n, "picture pixels run past the end of the section");
  });
}

bool ReadSprites(ProgramImage& image, ProgramError& error) {
  return ReadRecords(image, kSecSprite, 32, error, [&image](SectionReader& r) {
    if (!r.Need(32, "sprite header is cut off")) return false;
    // Stays at the start of the record while the cursor moves on, so the head's fields can be read
    // at fixed offsets.
    const uint8_t* p = image.At(uint32_t(r.pos()));
    uint32_t phases, directions;
    // After Need(32) these cannot run short, hence the empty texts. They can still fail for a size
    // of 2^31 or more, which brings its own message.
    if (!r.Size(phases, "") || !r.Size(directions, "")) return false;
    // Sprite pictures are pictures: no side above theirs.
    if (ReadU16(p + 12) > kMaxStoredPictureSide || ReadU16(p + 14) > kMaxStoredPictureSide)
      return r.Fail("sprite picture larger than 32768 pixels a side");
    uint64_t pictures = SizeOf(phases, directions);
    // Passes the other 24 of the 32 head bytes, already covered by Need.
    r.Skip(24, "");
    // Each picture has at least its 4-byte count, which bounds the loop: 8 phases in 4 directions
    // need 128 bytes or more.
    if (!r.Need(SizeOf(pictures, 4), "sprite pictures run past the end of the section")) return false;
    for (uint64_t k = 0; k < pictures; ++k) {
      uint32_t n;
      if (!r.Size(n, "sprite picture byte count is cut off") ||
          !r.Skip(n, "sprite picture runs past the end of the section"))
        return false;
    }
    return true;
  });
}

bool ReadSounds(ProgramImage& image, ProgramError& error) {
  return ReadRecords(image, kSecSound, 12, error, [&image](SectionReader& r) {
    if (!r.Need(12, "sound header is cut off")) return false;
    const uint8_t* p = image.At(uint32_t(r.pos()));
    uint32_t n;
    if (!r.Size(n, "")) return false;
    uint16_t tag = ReadU16(p + 8);
    r.Skip(8, "");
    // Checks the data without moving, so that the format header at their start can still be read
    // from the current position.
    if (!r.Need(n, "sound data run past the end of the section")) return false;
    if (tag != 1) {
      if (n < 18) return r.Fail("compressed sound lacks its 18-byte format header");
      // The last two bytes of the format header count further format bytes. With n = 50, a value
      // of 32 just fits (18 + 32) and 33 fails.
      uint32_t extra = ReadU16(image.At(uint32_t(r.pos())) + 16);
      if (18 + uint64_t(extra) > n) return r.Fail("compressed sound format bytes run past its data");
    }
    return r.Skip(n, "");
  });
}

}  // namespace

bool OpenProgramImage(const uint8_t* data, size_t size, ProgramImage& image, ProgramError& error) {
  // Clears what an earlier file left behind. After a failure the image may be partly filled, so it
  // may be used only when the result is true.
  image = ProgramImage();
  error.message.clear();
  if (data == nullptr || size < kProgramMinSize)
    return FailHeader(error, 0, "the program file has " + std::to_string(size) +
                                    " bytes; at least 500 are needed");
  if (size > 0xFFFFFFFFu) return FailHeader(error, 0, "the program file is larger than 4 GB");
  bool plain = std::memcmp(data, "TOB", 3) == 0;
  bool scrambled = std::memcmp(data, "REL", 3) == 0;
  if (!plain && !scrambled) return FailHeader(error, 0, "the file does not start with \"TOB\" or \"REL\"");
  if (data[3] != 1)
    return FailHeader(error, 3, "format version " + std::to_string(data[3]) + " (only version 1 is known)");
  image.start = data;
  image.size = uint32_t(size);
  image.scrambled = scrambled;
  image.headerSize = ReadU32(data + 8);
  uint32_t descriptors = ReadU32(data + 12);
  // More than 16 descriptors are accepted; the surplus ones count towards the header size but are
  // not read.
  if (descriptors < kSectionCount)
    return FailHeader(error, 12, std::to_string(descriptors) + " section descriptors (16 are needed)");
  // This also covers the descriptor reads below: 16 descriptors end at byte 528, beyond the
  // 500-byte minimum tested above.
  if (uint64_t(image.headerSize) < 16 + uint64_t(descriptors) * 32 || image.headerSize > size)
    return FailHeader(error, 8, "header size " + std::to_string(image.headerSize) +
                                    " does not fit the descriptors and the file");
  // Sections store no offset of their own; they lie back to back after the header. With a 528-byte
  // header and sizes of 100 and 40, the third section starts at 668.
  uint64_t offset = image.headerSize;
  for (int s = 0; s < kSectionCount; ++s) {
    SectionInfo& info = image.sections[s];
    const uint8_t* d = data + 16 + 32 * s;
    info.size = ReadU32(d);
    info.count = ReadU32(d + 4);
    std::memcpy(info.name, d + 8, 8);
    for (int k = 0; k < 4; ++k) info.extra[k] = ReadU32(d + 16 + 4 * k);
    info.offset = uint32_t(offset);
    if (offset + info.size > size) {
      error.message = std::string("section ") + kSectionNames[s] + ", byte offset " +
                      std::to_string(offset) + ": section size " + std::to_string(info.size) +
                      " runs past the end of the file (" + std::to_string(size) + " bytes)";
      return false;
    }
    offset += info.size;
  }
  // Numbers and logical values have a fixed size, so checking the count is enough. LoadProgram
  // reads them straight from the section.
  SectionReader reals(image, kSecReal, error);
  if (!reals.Need(SizeOf(image.Count(kSecReal), 8), "more numbers than the section holds")) return false;
  SectionReader bools(image, kSecBool, error);
  if (!bools.Need(image.Count(kSecBool), "more logical values than the section holds")) return false;
  // Each && stops at the first failure and keeps its message. Sections without a reader, such as
  // PALETTE, are checked only for lying inside the file.
  return ReadTrees(image, error) && ReadTexts(image, error) && ReadCounted(image, kSecPicture, error) &&
         ReadMaps(image, error) && ReadPictures(image, error) && ReadSprites(image, error) &&
         ReadSounds(image, error) && ReadCounted(image, kSecMusic, error);
}

}  // namespace tobik
