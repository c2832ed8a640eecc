/*
 * Checks which language's version of a program text is read when an image holds several language
 * blocks. TextsFile writes an image from a table with a row per text and a column per block;
 * ReadAll selects a language, opens the image and takes the texts in order through cursors. The
 * cases play the selected language against its fallbacks, English and the other blocks.
 */
#include <gtest/gtest.h>

#include "engine/text_choice.h"
#include "tools/program_writer.h"

namespace tobik {
namespace {

std::vector<uint8_t> TextsFile(const std::vector<uint32_t>& languages, const std::vector<std::vector<std::string>>& texts,
                               bool scrambled = false) {
  ProgramWriter w;
  w.blockLanguages = languages;
  w.texts = texts;
  w.scrambled = scrambled;
  return w.Write();
}

std::vector<std::string> ReadAll(const std::vector<uint8_t>& f, uint32_t language) {
  ResetLanguages();
  SelectLanguage(FindLanguageRow(language));
  ProgramImage image;
  ProgramError error;
  EXPECT_TRUE(OpenProgramImage(f.data(), f.size(), image, error)) << error.message;
  TextCursors cursors;
  // ReadNextText gets no index: the cursors carry the place, so the texts have to be taken one
  // after another from the first.
  ResetTextCursors(image, cursors);
  std::vector<std::string> out;
  for (uint32_t k = 0; k < image.Count(kSecText); ++k) {
    Text t = ReadNextText(image, cursors);
    // An empty text is let off the number check: k is then compared with itself.
    EXPECT_EQ(t.Length() ? t.SourceIndex() : int32_t(k), int32_t(k));
    out.emplace_back(t.View());
  }
  return out;
}

TEST(TextChoice, OrderCurrentFallbackEnglishTable) {
  // Blocks: German, English, Czech, Slovak.
  auto f = TextsFile({7, 9, 5, 27}, {{"de", "en", "cs", "sk"}, {"", "en", "", "sk"}, {"de", "", "", ""}, {"", "", "", ""}});
  using V = std::vector<std::string>;
  EXPECT_EQ(ReadAll(f, 5), (V{"cs", "sk", "de", ""}));   // Czech falls back to Slovak first
  EXPECT_EQ(ReadAll(f, 27), (V{"sk", "sk", "de", ""}));
  EXPECT_EQ(ReadAll(f, 21), (V{"cs", "en", "de", ""}));  // Polish: Czech, then English
  EXPECT_EQ(ReadAll(f, 7), (V{"de", "en", "de", ""}));
  EXPECT_EQ(ReadAll(f, 25), (V{"en", "en", "de", ""}));  // Russian has no block
}

TEST(TextChoice, EnglishBeforeAnAbsentFallback) {
  // Czech and its fallback Slovak have no block here, so English is taken; the second text is
  // empty there and comes from the German block.
  auto f = TextsFile({9, 7}, {{"english", "deutsch"}, {"", "nur"}});
  EXPECT_EQ(ReadAll(f, 5), (std::vector<std::string>{"english", "nur"}));
}

TEST(TextChoice, NeutralOnlyGivesEmptyTexts) {
  auto f = TextsFile({0}, {{"a"}, {"b"}});
  EXPECT_EQ(ReadAll(f, 9), (std::vector<std::string>{"", ""}));
}

TEST(TextChoice, LaterBlockOfTheSameLanguageWins) {
  // The earlier block is not consulted even where the later one is empty.
  auto f = TextsFile({9, 9}, {{"first", "second"}, {"only", ""}});
  EXPECT_EQ(ReadAll(f, 9), (std::vector<std::string>{"second", ""}));
}

TEST(TextChoice, ScrambledAndPlainReadTheSame) {
  // The explicit length keeps the zero byte and stops before the z: the text is the bytes 00 01 FF
  // 20.
  std::vector<std::vector<std::string>> texts = {{std::string("\x00\x01\xff z", 4)}, {"abc"}};
  EXPECT_EQ(ReadAll(TextsFile({9}, texts, true), 9), ReadAll(TextsFile({9}, texts, false), 9));
  auto scrambled = TextsFile({9}, texts, true);
  EXPECT_EQ(scrambled[0], 'R');
  EXPECT_EQ(ReadAll(scrambled, 9)[0], std::string("\x00\x01\xff z", 4));
}

}  // namespace
}  // namespace tobik
