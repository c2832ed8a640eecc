// The bit-tag LZ stream: streams worked out by hand, round trips of the
// kinds of data it holds, and broken streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/lz_stream.h"
#include "graphics/palette.h"
#include "test_support.h"

namespace tobik {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kGuard = 64;
constexpr uint8_t kFill = 0xEE;

// Decodes into capacity bytes from a copy of the stream in a block of its
// own size; fails when anything after the capacity changed. Returns the
// bytes written.
Bytes Decode(const Bytes& stream, size_t capacity) {
  Bytes in(stream);
  Bytes out(capacity + kGuard, kFill);
  size_t n = DecodeLzStream(in.data(), in.size(), out.data(), capacity);
  EXPECT_LE(n, capacity);
  EXPECT_EQ(Bytes(out.begin() + ptrdiff_t(capacity), out.end()), Bytes(kGuard, kFill)) << "written past the capacity";
  out.resize(std::min(n, capacity));
  return out;
}

Bytes Encode(const Bytes& data) { return EncodeLzStream(data.data(), data.size()); }

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string Repeat(const std::string& s, int n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}

TEST(LzStream, StreamsWorkedOutByHand) {
  struct Case {
    const char* what;
    Bytes stream;
    Bytes data;
  };
  const Case cases[] = {
      // Bits 000 | 1 1 0 1 | 1 1 1 1 0 1 | 1 1 1 1 0: three literals; length
      // 3, high part 0, low 3; the length byte 5 (30), high 0, low 1; the
      // end marker.
      {"literals, a short match, a length from its byte, the end",
       {0xD8, 0xF7, 'a', 'b', 'c', 3, 5, 1, 0x01, 0x00, 255},
       Text("abcabc" + std::string(30, 'c'))},
      // 00 | 1 1110 1 (254: 279 bytes, distance 2) | 0 | 100 (2 bytes, no
      // high part) | 1 1 then eleven 1s (24 bytes), 0000 (high part 1),
      // low 28 | 1 1110 255.
      {"a two-byte match, the longest length code, a high part",
       {0xBC, 0xF2, 'a', 'b', 254, 2, 'c', 1, 0xFF, 0xE1, 28, 0x01, 0x00, 255},
       Text(Repeat("ab", 140) + "a" + "ccc" + Repeat("ab", 12))},
      {"a reference before the start", {0x01, 0x00, 1}, {}},
      {"a distance beyond what is written", test::ControlWordStream("L7 100 B2"), {7}},
      {"no end marker", test::ControlWordStream("L7 L8"), {7, 8}},
      {"a literal without its byte", test::ControlWordStream("L7 0"), {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Decode(c.stream, c.data.size() + 100), c.data);
    // Nothing is read after the end marker.
    Bytes longer = c.stream;
    longer.insert(longer.end(), {0x00, 0x00, 'z', 'z'});
    if (c.stream.back() == 255) {
      EXPECT_EQ(Decode(longer, c.data.size() + 100), c.data);
    }
    // A full buffer stops the decoding, in a match too.
    for (size_t capacity : {size_t(0), c.data.size() / 2, c.data.size()})
      EXPECT_EQ(Decode(c.stream, capacity), Bytes(c.data.begin(), c.data.begin() + ptrdiff_t(capacity)));
  }
}

TEST(LzStream, HighPartsOfTheDistance) {
  // "abc", x repeated by matches of 279 at distance 1, then a match of 3
  // that reaches back to "abc": its distance is the length so far.
  struct Case {
    int high;
    int matches;  // of 279 x, after one literal x
    const char* code;
  };
  const Case cases[] = {{2, 2, "0 001"},      {3, 3, "0 010 0"},     {6, 6, "0 011 1"},       {7, 7, "0 100 0 0"},
                        {13, 12, "0 101 1 0"}, {14, 13, "0 101 1 1 0"}, {31, 29, "0 111 1 1 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.high);
    size_t distance = 4 + 279 * size_t(c.matches);
    ASSERT_EQ(int(distance >> 8), c.high);
    std::string tokens = "L97 L98 L99 L120";
    for (int i = 0; i < c.matches; ++i) tokens += " 1 1110 B254 1 B1";
    tokens += " 1 10 " + std::string(c.code) + " B" + std::to_string(distance & 255) + " 1 1110 B255";
    Bytes data = Text("abc" + std::string(distance - 3, 'x') + "abc");
    EXPECT_EQ(Decode(test::ControlWordStream(tokens), data.size() + 10), data);
  }
}

// The nearest palette entry of each colour of a 64 x 64 x 64 cube, by
// the smallest sum of channel differences: long runs along red, repeats
// one green and one blue step back.
Bytes NearestColourCells() {
  BuildStandardPalette();
  Bytes cells(64 * 64 * 64);
  for (int b = 0; b < 64; ++b)
    for (int g = 0; g < 64; ++g)
      for (int r = 0; r < 64; ++r) {
        int best = 2, bestDistance = 1 << 30;
        for (int i = 2; i < kLogicalColours; ++i) {
          const Rgb& c = StandardPalette[i];
          int d = std::abs(c.r - (4 * r + 2)) + std::abs(c.g - (4 * g + 2)) + std::abs(c.b - (4 * b + 2));
          if (d < bestDistance) best = i, bestDistance = d;
        }
        cells[size_t(b * 4096 + g * 64 + r)] = uint8_t(best);
      }
  return cells;
}

struct Sample {
  std::string what;
  Bytes data;
};

std::vector<Sample> Samples() {
  std::mt19937 random(11);
  auto randomBytes = [&](size_t n) {
    Bytes b(n);
    for (uint8_t& v : b) v = uint8_t(random());
    return b;
  };
  std::vector<Sample> samples;
  samples.push_back({"nothing", {}});
  samples.push_back({"one byte", {42}});
  samples.push_back({"two bytes", {42, 42}});
  samples.push_back({"noise", randomBytes(100000)});
  samples.push_back({"one byte a million times", Bytes(1000000, 9)});

  Bytes runs;
  while (runs.size() < 300000) runs.insert(runs.end(), 1 + random() % 2000, uint8_t(random()));
  samples.push_back({"runs", runs});

  std::string text;
  const char* words[] = {"colour ", "table ", "nearest ", "palette ", "index ", "\n", "shade ", "of "};
  for (int i = 0; i < 20000; ++i) text += words[random() % 8];
  samples.push_back({"text", Text(text)});

  // Pairs that come again only 300 bytes on: too far for a two-byte match.
  Bytes pairs = randomBytes(300);
  for (size_t i = 300; i < 30000; ++i) {
    uint8_t v = i % 3 == 0 ? uint8_t(random()) : pairs[i - 300];
    pairs.push_back(v);
  }
  samples.push_back({"pairs too far apart", pairs});

  // Copies of every length class from distances of every high part.
  Bytes copies = randomBytes(8192);
  for (size_t high = 0; high < 32; ++high)
    for (size_t length : {2, 3, 6, 7, 8, 24, 25, 26, 100, 279, 280, 600}) {
      size_t distance = high * 256 + (high * 37 + 11) % 256;
      if (length == 2 && distance > 255) continue;
      for (size_t i = 0; i < length; ++i) {
        uint8_t v = copies[copies.size() - distance];
        copies.push_back(v);
      }
      Bytes gap = randomBytes(16);
      copies.insert(copies.end(), gap.begin(), gap.end());
    }
  samples.push_back({"copies of every length and distance", copies});
  samples.push_back({"a nearest-colour table", NearestColourCells()});
  return samples;
}

TEST(LzStream, RoundTrips) {
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.what);
    Bytes stream = Encode(s.data);
    EXPECT_EQ(Decode(stream, s.data.size()), s.data);
    // The end marker stops it, however large the buffer.
    EXPECT_EQ(Decode(stream, s.data.size() + 1000), s.data);
    // Literals cost nine bits, anything else less.
    EXPECT_LE(stream.size(), s.data.size() + s.data.size() / 8 + 5);
    // Data of long runs shrinks to a fraction.
    if (s.what == "runs" || s.what == "a nearest-colour table") {
      EXPECT_LT(stream.size(), s.data.size() / 5);
    }
  }
}

TEST(LzStream, BrokenStreamsStayInsideTheirBuffers) {
  std::mt19937 random(5);
  Bytes data;
  while (data.size() < 4000) {
    if (random() % 2) data.insert(data.end(), 1 + random() % 300, uint8_t(random() % 4));
    else for (int i = 0; i < 20; ++i) data.push_back(uint8_t(random()));
  }
  Bytes stream = Encode(data);
  // A cut stream gives a beginning of the data.
  for (size_t cut = 0; cut < stream.size(); ++cut) {
    Bytes decoded = Decode(Bytes(stream.begin(), stream.begin() + ptrdiff_t(cut)), data.size());
    ASSERT_TRUE(std::equal(decoded.begin(), decoded.end(), data.begin())) << cut;
  }
  for (int i = 0; i < 5000; ++i) {
    Bytes broken = stream;
    broken[random() % broken.size()] ^= uint8_t(1 << random() % 8);
    Decode(broken, data.size());
  }
  for (int i = 0; i < 3000; ++i) {
    Bytes junk(random() % 400);
    for (uint8_t& b : junk) b = uint8_t(random());
    Decode(junk, random() % 2000);
  }
}

}  // namespace
}  // namespace tobik
