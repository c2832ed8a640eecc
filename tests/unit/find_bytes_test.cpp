#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "base/find_bytes.h"

namespace tobik {
namespace {

// Each position in turn.
int64_t FindNaive(const std::string& hay, const std::string& needle) {
  for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
    if (hay.compare(i, needle.size(), needle) == 0) return int64_t(i);
  return -1;
}

// Searches copies in blocks of exactly their size, so that the address
// sanitizer sees any read past either.
int64_t FindInExactCopies(const std::string& hay, const std::string& needle) {
  std::unique_ptr<char[]> h(new char[hay.size()]), n(new char[needle.size()]);
  std::memcpy(h.get(), hay.data(), hay.size());
  std::memcpy(n.get(), needle.data(), needle.size());
  return FindBytes(h.get(), hay.size(), n.get(), needle.size());
}

TEST(FindBytes, EdgeCases) {
  const std::string x14(14, 'x'), a40(40, 'a');
  struct Case {
    std::string hay, needle;
    int64_t at;
  };
  const Case cases[] = {
      {"", "", 0},
      {"abc", "", 0},
      {"", "a", -1},
      {"ab", "abc", -1},                        // longer than the haystack
      {"abc", "abc", 0},                        // the whole haystack
      {"xyz", "z", 2},                          // one byte, at the end
      {"xyz", "q", -1},
      {a40 + "abd", "abd", 40},                 // at the very end, after the wide steps
      {x14 + "abcd" + x14, "abcd", 14},         // across a 16-byte boundary
      {std::string(15, 'a') + "b", "ab", 14},   // its last byte the sixteenth
      {"abxdabxdabxdabxdabxdabcd", "abcd", 20}, // first and last bytes match before
      {std::string("a\0b\0c", 5), std::string("\0c", 2), 3},
      {std::string("a\0b\0c", 5), std::string(1, '\0'), 1},
      {"\xff\xfe\xff\xff", "\xff\xff", 2},
      {"Abc abc", "abc", 4},                    // case counts
  };
  for (const Case& c : cases) EXPECT_EQ(FindInExactCopies(c.hay, c.needle), c.at) << c.hay << " / " << c.needle;
  // A needle as long as the haystack around the width of one step.
  for (size_t n : {15, 16, 17, 31, 32, 33}) {
    std::string hay(n, 'a');
    hay[n - 1] = 'b';
    EXPECT_EQ(FindInExactCopies(hay, hay), 0) << n;
    std::string other = hay;
    other[n / 2] = 'c';
    EXPECT_EQ(FindInExactCopies(hay, other), -1) << n;
  }
}

// Random haystacks over few bytes (many partial matches), needles both
// random and cut out of the haystack.
TEST(FindBytes, AgreesWithEveryPositionInTurn) {
  std::mt19937 random(12345);
  const char alphabet[] = {'a', 'b', '\0', '\xff'};
  auto pick = [&](uint32_t n) { return uint32_t(random() % n); };
  for (int round = 0; round < 20000; ++round) {
    uint32_t letters = 2 + pick(3);
    std::string hay(pick(100), 'a');
    for (char& c : hay) c = alphabet[pick(letters)];
    std::string needle;
    if (pick(2) && !hay.empty()) {
      uint32_t start = pick(uint32_t(hay.size()));
      needle = hay.substr(start, 1 + pick(uint32_t(hay.size() - start)));
    } else {
      needle.resize(pick(9));
      for (char& c : needle) c = alphabet[pick(letters)];
    }
    ASSERT_EQ(FindInExactCopies(hay, needle), FindNaive(hay, needle)) << round;
  }
}

}  // namespace
}  // namespace tobik
