#include <gtest/gtest.h>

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

uint32_t SectionOffset(const std::vector<uint8_t>& f, int s) {
  uint32_t off = ReadU32(&f[8]);
  for (int i = 0; i < s; ++i) off += ReadU32(&f[16 + 32 * i]);
  return off;
}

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
    auto f = SampleFile();
    c.spoil(f);
    ProgramImage image;
    ProgramError error;
    EXPECT_FALSE(OpenProgramImage(f.data(), f.size(), image, error)) << c.what;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": " << error.message;
    EXPECT_NE(error.message.find("byte offset"), std::string::npos) << c.what << ": " << error.message;
  }
}

TEST(ProgramImage, EveryTruncationIsRejected) {
  auto f = SampleFile();
  for (size_t n = 0; n < f.size(); ++n) {
    std::vector<uint8_t> cut(f.begin(), f.begin() + long(n));
    ProgramImage image;
    ProgramError error;
    EXPECT_FALSE(OpenProgramImage(cut.data(), cut.size(), image, error)) << "size " << n;
  }
}

TEST(ProgramImage, SectionsAreFoundByPosition) {
  auto f = SampleFile();
  auto renamed = f;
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
