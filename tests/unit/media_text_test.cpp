// Media values of the text form: what images become, and what bad media
// say.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "program/program_image.h"
#include "test_support.h"
#include "tools/media_records.h"

namespace tobik {
namespace {

// A file that cannot be opened gives an empty vector, so the comparison with the decoded pixels
// fails instead of passing unnoticed.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::string kMedia = std::string(TOBIK_TEST_DIR) + "/programs/graphics/media/";

// Record k of a media section of an assembled file.
std::vector<uint8_t> RecordOf(const std::vector<uint8_t>& file, int section, size_t k) {
  ProgramImage image;
  ProgramError error;
  EXPECT_TRUE(OpenProgramImage(file.data(), file.size(), image, error)) << error.message;
  const auto& r = image.records[section];
  // A record has no length of its own here: it ends where the next one starts, and the last one
  // ends with its section. The index k must be below the number of records.
  uint32_t end = k + 1 < r.size() ? r[k + 1] : image.sections[section].offset + image.sections[section].size;
  return std::vector<uint8_t>(image.At(r[k]), image.At(end));
}

// The program text comes from memory; the path serves for messages and as the base for media
// names. It lies one folder above kMedia, so "media/ball.png" in the text leads back into kMedia.
std::vector<uint8_t> AssembleIn(const std::string& text) {
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(AssembleProgram(text, kMedia + "../test.tobs", file, error)) << error;
  return file;
}

// The indices the image files must become were worked out from the
// palette's rules by the script that made them (media/make_media.py).
TEST(MediaText, ImagesBecomeTheirPaletteIndices) {
  // The numbers after "sprite" are phases, directions, rest phases, delay, level and steps, in
  // that order.
  auto file = AssembleIn(
      "global\n  icon ball = file \"media/ball.png\"\n  picture sky = file \"media/sky.png\"\n"
      "  sprite hero = sprite 2 3 1 110 5 8.5 file \"media/hero.png\"\nmain\n  code\n    return\n");
  std::vector<uint8_t> pixels;
  auto ball = RecordOf(file, kSecPicture, 0);
  ASSERT_TRUE(IconPixels(ball.data(), ball.size(), pixels));
  EXPECT_EQ(pixels, ReadFile(kMedia + "ball.indices"));
  int32_t width, height;
  auto sky = RecordOf(file, kSecBackgrnd, 0);
  ASSERT_TRUE(PicturePixels(sky.data(), sky.size(), width, height, pixels));
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 10);
  EXPECT_EQ(pixels, ReadFile(kMedia + "sky.indices"));
  SpriteLook look;
  auto hero = RecordOf(file, kSecSprite, 0);
  ASSERT_TRUE(SpriteSheet(hero.data(), hero.size(), look, pixels));
  EXPECT_EQ(pixels, ReadFile(kMedia + "hero.indices"));
  // The text gives no picture size. 5 x 4 is one picture, cut from the sheet by its 2 phases and 3
  // directions.
  EXPECT_EQ(look.width, 5);
  EXPECT_EQ(look.height, 4);
  EXPECT_EQ(look.phases, 2u);
  EXPECT_EQ(look.directions, 3u);
  EXPECT_EQ(look.delay, 110u);
  EXPECT_EQ(look.level, 5u);
  EXPECT_EQ(look.steps, 8.5);
}

TEST(MediaText, WindowsBitmapsBecomeTheirPaletteIndices) {
  auto file = AssembleIn("global\n  picture a = file \"media/tiles24.bmp\"\n  picture b = file \"media/tiles8.bmp\"\n"
                         "main\n  code\n    return\n");
  std::vector<uint8_t> pixels;
  int32_t width, height;
  // Records keep the order of declaration, so k is 0 for picture a and 1 for picture b.
  for (auto [k, name] : {std::pair<size_t, const char*>{0, "tiles24"}, {1, "tiles8"}}) {
    auto record = RecordOf(file, kSecBackgrnd, k);
    ASSERT_TRUE(PicturePixels(record.data(), record.size(), width, height, pixels)) << name;
    EXPECT_EQ(pixels, ReadFile(kMedia + name + ".indices")) << name;
  }
}

TEST(MediaText, FilledMediaAndMaps) {
  // Icon b is declared second so that its index differs from 0; a map that ignored "$b" and took
  // the first icon would show up below.
  auto file = AssembleIn(
      "global\n  icon a = fill 7\n  icon b = fill 9\n  picture p = fill 223 3x2\n  map m = map 3 2 fill $b\n"
      "main\n  code\n    return\n");
  std::vector<uint8_t> pixels;
  auto b = RecordOf(file, kSecPicture, 1);
  ASSERT_TRUE(IconPixels(b.data(), b.size(), pixels));
  // An icon is 32 x 32 pixels with one palette index each, which makes 1024 bytes.
  EXPECT_EQ(pixels, std::vector<uint8_t>(1024, 9));
  int32_t width, height;
  auto p = RecordOf(file, kSecBackgrnd, 0);
  ASSERT_TRUE(PicturePixels(p.data(), p.size(), width, height, pixels));
  EXPECT_EQ(pixels, std::vector<uint8_t>(6, 223));
  uint32_t icon;
  auto m = RecordOf(file, kSecMap, 0);
  ASSERT_TRUE(UniformMap(m.data(), m.size(), width, height, icon));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(icon, 1u);  // b's place in the icon table
  // The record has 8 bytes ahead of the squares, then 8 for each of the 3 x 2 squares: 56 in all.
  EXPECT_EQ(m.size(), 8u + 6 * 8);
}

TEST(MediaText, BadMediaNameTheLineAndStopTheAssembler) {
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // assembler opens it. It lies beside bad.tobs because the case names it without a folder.
  std::ofstream(kMedia + "../not_an_image.txt") << "hello";
  struct Case {
    const char* line;
    const char* message;
  };
  // Each case fails for one reason, and the message is only a part of the full error. For the
  // sprite, sky.png is 40 x 10 pixels and neither side divides by 3. For the icon filled with 300,
  // the value is beyond the 256 palette indices.
  const Case cases[] = {
      {"icon a = file \"media/missing.png\"", "cannot open"},
      {"icon a = file \"media/sky.png\"", "an icon is 32 x 32 pixels, this image 40 x 10"},
      {"icon a = file \"not_an_image.txt\"", "neither a PNG nor a Windows bitmap"},
      {"icon a = fill 300", "from 0 to 255"},
      {"icon a = bytes \"AAAA\"", "no record of their kind"},
      {"icon a = bytes \"AAAAAAAAAAA=\"", "more than one record"},
      {"icon a = bytes \"A\"", "not base64"},
      {"picture p = fill 2 0x5", "WIDTHxHEIGHT"},
      {"map m = map 3 3 fill $nothing", "\"nothing\" is no icon declared before"},
      {"sprite s = sprite 3 1 1 55 1 8 file \"media/sky.png\"", "cannot be cut into 3 phases"},
      {"sound s = fill 2", "a value of sound is file \"FILE\" or bytes"},
      {"sound s = file \"media/ball.png\"", "neither a WAV file nor an MPEG audio stream"},
      {"music m = file \"media/ball.png\"", "neither a standard MIDI nor an RMID file"},
  };
  for (const Case& c : cases) {
    std::string text = std::string("global\n  ") + c.line + "\nmain\n  code\n    return\n";
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_FALSE(AssembleProgram(text, kMedia + "../bad.tobs", file, error)) << c.line;
    EXPECT_NE(error.find("bad.tobs:2:"), std::string::npos) << c.line << ": " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.line << ": " << error;
  }
  // Removes the file made above, so that a run leaves the media folders as they were.
  std::remove((kMedia + "../not_an_image.txt").c_str());
}

}  // namespace
}  // namespace tobik
