/*
 * Splits command lines into words, joins words into a line and reads language numbers from text.
 * Fixed lines pin the quoting rule; lists of awkward words then go through the joiner and back
 * through the splitter, so that test shows that the two agree rather than what the joined line
 * looks like.
 */
#include <gtest/gtest.h>

#include "engine/command_line.h"
#include "host/startup.h"  // ParseLanguageSetting

namespace tobik {
namespace {

TEST(CommandLine, Words) {
  const std::string line = "prog.exe  one \"two words\" say\"\"hi\"\" \"a \"\"q\"\" b\"\tlast";
  const char* words[] = {"prog.exe", "one", "two words", "say\"hi\"", "a \"q\" b", "last", ""};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(CommandLineWord(line, k), words[k]) << k;
  EXPECT_EQ(CommandLineWord(line, -1), "");
  // A NUL does not begin a new word, so this three-byte string has nothing at index 1.
  EXPECT_EQ(CommandLineWord(std::string("a\0b", 3), 1), "");
  // All of them at once, by the same rule.
  EXPECT_EQ(CommandLineWords(line), std::vector<std::string>(words, words + 6));
  // A pair of quotes standing alone is one literal quote, not an empty word.
  EXPECT_EQ(CommandLineWords("sh -c \"\" x"), (std::vector<std::string>{"sh", "-c", "\"", "x"}));
  EXPECT_EQ(CommandLineWords(std::string(" \t", 2)), std::vector<std::string>{});
}

TEST(CommandLine, JoinedWordsSplitBackTheSame) {
  // Quotes next to the quotes that group a word, words of quotes only,
  // and an empty word at the end.
  const std::vector<std::vector<std::string>> cases = {
      {"prog", "plain", "two words", "quo\"te", "tab\there", "line\nbreak"},
      {"prog", "\"", "\"\"", "\" a", "a \"", "\" \"", "\"\"\" x", "\x01"},
      {"prog", "\xE9t\xE9 \x80", ""},
      {""},
  };
  for (const auto& words : cases) {
    std::string line = JoinCommandLine(words);
    for (size_t k = 0; k < words.size(); ++k) EXPECT_EQ(CommandLineWord(line, int32_t(k)), words[k]) << line;
    EXPECT_EQ(CommandLineWord(line, int32_t(words.size())), "") << line;
  }
}

TEST(LanguageSetting, Values) {
  uint32_t id;
  EXPECT_TRUE(ParseLanguageSetting("7", id));
  EXPECT_EQ(id, 7u);
  EXPECT_TRUE(ParseLanguageSetting("0x405", id));
  EXPECT_EQ(id, 0x405u);
  EXPECT_FALSE(ParseLanguageSetting("german", id));
  EXPECT_FALSE(ParseLanguageSetting("-1", id));
  EXPECT_FALSE(ParseLanguageSetting("", id));
}

}  // namespace
}  // namespace tobik
