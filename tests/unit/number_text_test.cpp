/*
 * Checks the conversion between numbers and text in both directions: formatting to at most 15
 * significant digits, and lenient parsing of what a user may type. The decimal separator depends
 * on the selected language, which is global state, so each test resets the languages and selects
 * one before converting anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "base/languages.h"
#include "engine/number_text.h"

namespace tobik {
namespace {

// Holds the English text only; the expected text for another language is derived from it.
struct FormatCase {
  double value;
  const char* english;
};

TEST(FormatNumber, FifteenDigitsAndExponents) {
  ResetLanguages();
  SelectLanguage(kRowEnglish);
  // Plain digits are used from 0.001 up to below 1e15, and an exponent outside that. Rounding to
  // 15 digits hides binary noise, so 0.1 + 0.2 gives "0.3". NaN and negative zero both give "0".
  const FormatCase cases[] = {
      {0, "0"},
      {1.5, "1.5"},
      {100, "100"},
      {1e14, "100000000000000"},
      {1e15, "1e15"},
      {1.234567890123456e15, "1.23456789012346e15"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.001, "0.001"},
      {0.0001, "1e-4"},
      {-2.5e-7, "-2.5e-7"},
      {1e300, "1e300"},
      {HUGE_VAL, "1#INF"},
      {std::nan(""), "0"},
      {-0.0, "0"},
      {123456789012345678.0, "1.23456789012346e17"},
      {0.1 + 0.2, "0.3"},
      {1e-300, "1e-300"},
      {4.9e-324, "4.94065645841247e-324"},
      {1.7976931348623157e308, "1.79769313486232e308"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(FormatNumber(c.value), c.english) << "value " << c.value;
  // Every other language writes "," where English writes ".".
  SelectLanguage(FindLanguageRow(5));
  for (const FormatCase& c : cases) {
    std::string comma = c.english;
    for (char& ch : comma)
      if (ch == '.') ch = ',';
    EXPECT_EQ(FormatNumber(c.value), comma) << "value " << c.value;
  }
  ResetLanguages();
}

// Whole numbers below 10^15 are their decimal digits, sign included.
TEST(FormatNumber, WholeNumbersAreTheirDigits) {
  ResetLanguages();
  SelectLanguage(kRowEnglish);
  std::mt19937_64 random(46);
  for (int k = 0; k < 300000; ++k) {
    // Shifts of 14 to 63 bits spread the values over all lengths from 50 bits down to 1. 50 bits
    // reach about 1.126e15, hence the skip on the next line.
    int64_t v = int64_t(random() >> (14 + random() % 50));
    if (v >= 1000000000000000) continue;
    if (k % 2) v = -v;
    ASSERT_EQ(FormatNumber(double(v)), std::to_string(v));
  }
  // The neighbours of each power of ten are where the digit count changes; in the last round only
  // 999999999999999 is below the limit.
  for (int64_t p = 10; p <= 1000000000000000; p *= 10)
    for (int64_t v : {p - 1, p, p + 1}) {
      if (v >= 1000000000000000) continue;
      EXPECT_EQ(FormatNumber(double(v)), std::to_string(v));
      EXPECT_EQ(FormatNumber(double(-v)), std::to_string(-v));
    }
  EXPECT_EQ(FormatNumber(999999999999999.0), "999999999999999");
  EXPECT_EQ(FormatNumber(-1e15), "-1e15");
}

TEST(FormatNumber, DecimalSeparatorFollowsLanguage) {
  ResetLanguages();
  SelectLanguage(3);  // German
  EXPECT_EQ(FormatNumber(1.5), "1,5");
  EXPECT_EQ(FormatNumber(-2.5e-7), "-2,5e-7");
  SelectLanguage(kRowEnglish);
  EXPECT_EQ(FormatNumber(1.5), "1.5");
}

TEST(ParseNumber, Forms) {
  ResetLanguages();
  SelectLanguage(FindLanguageRow(5));  // "." and "," are read in every language
  struct Case {
    const char* text;
    double value;
  };
  // Signs may repeat and cancel, "$" starts hexadecimal and "%" binary digits, and spaces may
  // stand between the parts. Reading stops at the first character that does not fit: "12abc" is
  // 12, "1e" is 1, and "%2" is 0 because 2 is no binary digit. Too large a value becomes infinity,
  // too small a one 0.
  const Case cases[] = {
      {"  -12,5", -12.5}, {"--3", 3},       {"$ff", 255},    {"-$10", 16},  {"%101", 5},
      {"1.5e3", 1500},    {"2 e -2", 0.02}, {"12abc", 12},   {"", 0},       {"+ 7", 7},
      {"$ 1F", 31},       {"%2", 0},        {"1e", 1},       {".5", 0.5},   {"-1e400", -HUGE_VAL},
      {"1e-400", 0},      {"0.1", 0.1},     {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << "text \"" << c.text << "\"";
  EXPECT_EQ(ParseNumber("1#INF"), HUGE_VAL);
  EXPECT_EQ(ParseNumber("#INF"), HUGE_VAL);
  EXPECT_EQ(ParseNumber("-1#INF"), HUGE_VAL);  // no sign on the infinity
  // Only "1" or nothing before "#INF" makes an infinity; otherwise the number ends at the "#".
  EXPECT_EQ(ParseNumber("2#INF"), 2);
  // -0 equals 0 in a comparison, so the sign bit has to be tested directly.
  EXPECT_TRUE(std::signbit(ParseNumber("-0")));
  ResetLanguages();
}

}  // namespace
}  // namespace tobik
