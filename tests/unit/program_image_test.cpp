/*
 * Writes a small valid program file, then damages or enlarges it and checks that the reader either
 * returns the written values or refuses with a message naming the place. The helpers patch raw
 * bytes, so they repeat the layout: the header size at byte 8, the descriptor count at byte 12,
 * and from byte 16 one 32-byte descriptor per section, starting with the section's size and its
 * count. A change to that layout in the writer or reader must be carried over to these offsets.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>

#include "program/program_image.h"
#include "test_support.h"
#include "tools/program_writer.h"

namespace tobik {
namespace {

std::vector<uint8_t> SampleFile() {
  ProgramWriter w;
  w.blockLanguages = {9, 5};
  w.texts = {{"hello", "ahoj"}, {"", "jen cesky"}};
  w.reals = {1.5, -2};
  w.bools = {1, 0, 7};
  ProgItem root;
  // The root refers to record 0 of the program section by section and index.
  root.elementId = 47;
  root.dataSection = kSecProgram;
  root.dataIndex = 0;
  w.trees[1].push_back(root);
  ProgItem code;
  code.elementId = 47;
  code.flags = kFlagHasChildren;
  w.trees[2].push_back(code);
  ProgItem print;
  print.elementId = 577;
  w.trees[2].push_back(print);
  w.media[0].push_back({3, 0, 0, 0, 1, 2, 3});                       // icon: 3 bytes
  w.media[1].push_back({1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0});  // 1 x 1 map
  return w.Write();
}

// Adds up where section s begins: the header size, then the sizes of the sections before it. For s
// = 2 that is the header plus sections 0 and 1. Sections lie end to end, so a changed size moves
// all later ones; call this before spoiling a size.
uint32_t SectionOffset(const std::vector<uint8_t>& f, int s) {
  uint32_t off = ReadU32(&f[8]);
  for (int i = 0; i < s; ++i) off += ReadU32(&f[16 + 32 * i]);
  return off;
}

// Stores the low byte first whatever the host's byte order: 15 becomes 0F 00 00 00. The four bytes
// must already exist, as the vector is not grown.
void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
}

TEST(ProgramImage, ReadsAWrittenFile) {
  auto f = SampleFile();
  ProgramImage image;
  ProgramError error;
  ASSERT_TRUE(OpenProgramImage(f.data(), f.size(), image, error)) << error.message;
  EXPECT_EQ(image.Count(kSecText), 2u);
  ASSERT_EQ(image.textBlocks.size(), 2u);
  EXPECT_EQ(image.textBlocks[1].language, 5u);
  EXPECT_EQ(image.trees[2].size(), 2u);
  EXPECT_EQ(image.trees[2][1].elementId, 577);
  // Reals take 8 bytes each, so offset + 8 is the second one.
  EXPECT_EQ(ReadF64(image.At(image.sections[kSecReal].offset + 8)), -2);
  EXPECT_EQ(image.records[kSecMap].size(), 1u);
  EXPECT_GE(f.size(), 500u);
}

// Every way a file can lie about itself ends in a clear error, never a read
// outside the file.
TEST(ProgramImage, RejectsMalformedFiles) {
  struct Case {
    const char* what;
    void (*spoil)(std::vector<uint8_t>&);
    const char* message;
  };
  // Each entry spoils one thing in an otherwise valid file, so the expected message points at the
  // check under test. Several counts are just one too high: 3 reals where two were written, 4
  // bools for three, 4 icon bytes for three. The text length 0xFFFFFFF0 is so near 2^32 that
  // adding it to a position of 16 or more would wrap round in 32 bits and seem to fit.
  const Case cases[] = {
      {"too small", [](std::vector<uint8_t>& f) { f.resize(499); }, "at least 500"},
      {"wrong magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }, "\"TOB\" or \"REL\""},
      {"wrong version", [](std::vector<uint8_t>& f) { f[3] = 2; }, "format version 2"},
      {"few descriptors", [](std::vector<uint8_t>& f) { PutU32(f, 12, 15); }, "section descriptors"},
      {"header too large", [](std::vector<uint8_t>& f) { PutU32(f, 8, 0x7FFFFFFF); }, "header size"},
      {"section past the end", [](std::vector<uint8_t>& f) { PutU32(f, 16 + 32 * kSecMusic, 1u << 30); },
       "section MUSIC"},
      {"tree count too large", [](std::vector<uint8_t>& f) { PutU32(f, 16 + 32 * kSecProgram + 4, 3); },
       "section PROGRAM"},
      {"text count too large", [](std::vector<uint8_t>& f) { PutU32(f, 16 + 32 * kSecText + 4, 1000000); },
       "section TEXT"},
      {"text blocks too many", [](std::vector<uint8_t>& f) { PutU32(f, 16 + 32 * kSecText + 20, 3); },
       "section TEXT"},
      {"text length too large", [](std::vector<uint8_t>& f) { PutU32(f, SectionOffset(f, kSecText) + 8, 0xFFFFFFF0); },
       "section TEXT, record 0"},
      {"real count too large", [](std::vector<uint8_t>& f) { PutU32(f, 16 + 32 * kSecReal + 4, 3); }, "section REAL"},
      {"bool count too large", [](std::vector<uint8_t>& f) { PutU32(f, 16 + 32 * kSecBool + 4, 4); }, "section BOOL"},
      {"icon bytes too many", [](std::vector<uint8_t>& f) { PutU32(f, SectionOffset(f, kSecPicture), 4); },
       "section PICTURE, record 0"},
      {"map too wide", [](std::vector<uint8_t>& f) { PutU32(f, SectionOffset(f, kSecMap), 0xFFFFFFFF); },
       "section MAP, record 0"},
      {"sprite count", [](std::vector<uint8_t>& f) { PutU32(f, 16 + 32 * kSecSprite + 4, 1); }, "section SPRITE"},
      {"sound count", [](std::vector<uint8_t>& f) { PutU32(f, 16 + 32 * kSecSound + 4, 1); }, "section SOUND"},
  };
  for (const Case& c : cases) {
    // A fresh file for each case keeps one case's damage out of the next.
    auto f = SampleFile();
    c.spoil(f);
    ProgramImage image;
    ProgramError error;
    EXPECT_FALSE(OpenProgramImage(f.data(), f.size(), image, error)) << c.what;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": " << error.message;
    EXPECT_NE(error.message.find("byte offset"), std::string::npos) << c.what << ": " << error.message;
  }
}

// A record whose byte count is 2^31 or more, its bytes all there: values
// count their sizes in signed 32 bits, so the reader refuses it. The file
// lies in memory that is reserved, not touched (only its ends are written).
TEST(ProgramImage, RefusesRecordsOf2GBOrMore) {
  struct Case {
    const char* what;
    int section;                  // kSecPicture ... kSecMusic
    std::vector<uint8_t> header;  // the record up to its bytes
    size_t countAt;               // where in it the byte count lies
  };
  std::vector<uint8_t> sprite(36, 0);
  sprite[0] = sprite[4] = sprite[8] = 1;  // 1 phase, 1 direction, 1 rest phase
  sprite[12] = sprite[14] = 1;            // 1 x 1 pixels
  const Case cases[] = {
      {"icon", kSecPicture, {0, 0, 0, 0}, 0},
      {"picture", kSecBackgrnd, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}, 8},
      {"sprite picture", kSecSprite, sprite, 32},
      {"sound", kSecSound, {0, 0, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 1, 8}, 0},
      {"music", kSecMusic, {0, 0, 0, 0}, 0},
  };
  // Read as signed 32 bits, 2^31 turns into the lowest negative number and 0xFFFFF000 into -4096,
  // so both ends of the refused range are tried.
  for (uint64_t count : {uint64_t(1) << 31, uint64_t(0xFFFFF000)}) {
    for (const Case& c : cases) {
      ProgramWriter w;
      w.media[c.section - kSecPicture].push_back(c.header);
      std::vector<uint8_t> small = w.Write();
      // The file again with `count` zero bytes after the record's header.
      size_t split = SectionOffset(small, c.section) + c.header.size();
      size_t size = small.size() + size_t(count);
      // Anonymous pages read as zero and take real memory only once written, so the gap of 2 to 4
      // GB costs almost nothing. A failed mapping returns MAP_FAILED, not null.
      void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      ASSERT_NE(memory, MAP_FAILED);
      auto* f = static_cast<uint8_t*>(memory);
      std::memcpy(f, small.data(), split);
      // What followed the record's header moves up by count, leaving the zeros in between as the
      // record's bytes.
      std::memcpy(f + split + count, small.data() + split, small.size() - split);
      // The section size has to grow together with the record's own count; otherwise the reader
      // could refuse the file for not fitting and the 2^31 rule would go untested. The larger
      // count leaves 4096 below 2^32, enough for the few bytes already in the section, so the sum
      // does not wrap.
      uint32_t sectionSize = ReadU32(f + 16 + 32 * c.section) + uint32_t(count);
      for (int i = 0; i < 4; ++i) {
        f[16 + 32 * c.section + i] = uint8_t(sectionSize >> (8 * i));
        f[split - c.header.size() + c.countAt + i] = uint8_t(count >> (8 * i));
      }
      ProgramImage image;
      ProgramError error;
      bool opened = OpenProgramImage(f, size, image, error);
      // The mapping goes before the checks, so nothing after this may look into the file through
      // image; only the flag and the message text are used.
      munmap(memory, size);
      EXPECT_FALSE(opened) << c.what << " of " << count << " bytes";
      EXPECT_NE(error.message.find("2^31"), std::string::npos) << c.what << ": " << error.message;
      EXPECT_NE(error.message.find(std::string("section ") + kSectionNames[c.section] + ", record 0"),
                std::string::npos)
          << c.what << ": " << error.message;
    }
  }
}

TEST(ProgramImage, EveryTruncationIsRejected) {
  auto f = SampleFile();
  for (size_t n = 0; n < f.size(); ++n) {
    // The copy holds exactly n bytes, so a read beyond the cut leaves the vector instead of
    // finding the old contents. At n = 0 data() may be null, and the size has to be checked before
    // any read.
    std::vector<uint8_t> cut(f.begin(), f.begin() + long(n));
    ProgramImage image;
    ProgramError error;
    EXPECT_FALSE(OpenProgramImage(cut.data(), cut.size(), image, error)) << "size " << n;
  }
}

TEST(ProgramImage, SectionsAreFoundByPosition) {
  auto f = SampleFile();
  auto renamed = f;
  // Overwrites the 8-byte name inside each descriptor with the same text, so a lookup by name
  // could no longer tell the sections apart.
  for (int s = 0; s < kSectionCount; ++s) std::memcpy(&renamed[16 + 32 * s + 8], "XXXXXXXX", 8);
  ProgramImage a, b;
  ProgramError error;
  ASSERT_TRUE(OpenProgramImage(f.data(), f.size(), a, error));
  ASSERT_TRUE(OpenProgramImage(renamed.data(), renamed.size(), b, error));
  EXPECT_EQ(a.textBlocks[1].records, b.textBlocks[1].records);
  EXPECT_EQ(a.trees[2][1].elementId, b.trees[2][1].elementId);
}

}  // namespace
}  // namespace tobik
