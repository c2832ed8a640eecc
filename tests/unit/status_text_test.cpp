/*
 * Checks how FitWords cuts a text to a given room, measured by a width function the caller passes
 * in, here a count of UTF-8 characters.
 */
#include <gtest/gtest.h>

#include "platform/common/status_text.h"

namespace tobik {
namespace {

// Widths in characters: a UTF-8 sequence is one.
int32_t Characters(std::string_view s) {
  int32_t n = 0;
  // Bytes of the form 10xxxxxx continue a sequence and add nothing.
  for (char c : s) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

TEST(StatusText, CutAfterAWholeWordNeverInsideOne) {
  struct Case {
    const char* text;
    int32_t room;
    const char* shown;
  };
  // The ellipsis takes one place: "Score 10 of" needs 12. A first word too long for the room is
  // cut inside all the same.
  const Case cases[] = {
      {"Score 10 of 10", 14, "Score 10 of 10"},
      {"Score 10 of 10", 13, "Score 10 of…"},
      {"Score 10 of 10", 11, "Score 10…"},
      {"Mouse on square 3, 4. Arrows walk", 20, "Mouse on square 3,…"},
      {"Two  spaces here", 12, "Two  spaces…"},
      {"Two  spaces here", 10, "Two…"},
      {"Unbreakable", 5, "Unbr…"},
      {"Žluťoučký kůň", 6, "Žluťo…"},
      {"Žluťoučký kůň", 12, "Žluťoučký…"},
      {"word", 0, ""},
      {"word", 1, "…"},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FitWords(c.text, c.room, Characters), c.shown) << c.text << " in " << c.room;
}

}  // namespace
}  // namespace tobik
