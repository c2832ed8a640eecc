// The image codec against streams written out by hand from its code
// table, round trips of many kinds of image, broken streams, and the
// decoder's fast paths against a plain reading of its rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/image_codec.h"
#include "test_support.h"

namespace tobik {
namespace {

using Bytes = std::vector<uint8_t>;
using test::ControlWordStream;

// This many bytes lie behind each output buffer and are compared after the call, so a write
// slightly too far fails the test even without a sanitizer.
constexpr size_t kGuard = 64;
// It also marks pixels the decoder left alone: tests of cut streams expect it from the stopping
// point on.
constexpr uint8_t kFill = 0xEE;

// The buffer holds what the bound promises plus the guard, so each test that compresses also tests
// the bound. The checks use EXPECT because gtest's ASSERT macros don't work in a function that
// returns a value.
Bytes Compress(const Bytes& pixels, int32_t row) {
  Bytes out(CompressedImageBound(int32_t(pixels.size())) + kGuard, kFill);
  size_t size = CompressImage(out.data(), pixels.data(), int32_t(pixels.size()), row);
  EXPECT_LE(size, CompressedImageBound(int32_t(pixels.size())));
  EXPECT_EQ(Bytes(out.end() - kGuard, out.end()), Bytes(kGuard, kFill)) << "written past the bound";
  out.resize(size);
  return out;
}

// Decodes into pixels that held kFill, from a copy of the stream in a
// block of its own size (the sanitizer sees a read past it); fails when
// anything after the pixels changed.
Bytes Decompress(const Bytes& stream, size_t count, int32_t row) {
  Bytes in(stream);
  Bytes out(count + kGuard, kFill);
  DecompressImage(out.data(), in.data(), in.size(), int32_t(count), row);
  // The guard starts at count, not where decoding stopped. Pixels that a short stream leaves out
  // keep kFill and go back to the caller to judge.
  EXPECT_EQ(Bytes(out.begin() + ptrdiff_t(count), out.end()), Bytes(kGuard, kFill)) << "written past the pixels";
  out.resize(count);
  return out;
}

// The end value is left out. Up to 256 values in a row all differ; beyond that the cast wraps to
// 0.
Bytes Sequence(int from, int to) {
  Bytes b;
  for (int v = from; v < to; ++v) b.push_back(uint8_t(v));
  return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// Gives the literals for the same range as Sequence, in the notation of ControlWordStream. The
// leading space lets the result be joined to other codes.
std::string Literals(int from, int to) {
  std::string s;
  for (int v = from; v < to; ++v) s += " L" + std::to_string(v);
  return s;
}

std::string Repeat(const std::string& s, int n) {
  std::string r;
  while (n-- > 0) r += " " + s;
  return r;
}

// Encoder and decoder are each held against the written stream, so a mistake they share can't pass
// as it could in a round trip.
TEST(ImageCodec, StreamsWrittenByHand) {
  struct Case {
    const char* what;
    Bytes pixels;
    int32_t row;
    // Bits stand in the order they are read, and the first goes into the lowest bit of a 16-bit
    // word stored low byte first. "L5 100 L9" is 0 1 0 0 0, which makes 0x02 0x00, and the bytes 5
    // and 9 follow the word.
    std::string codes;
    Bytes bytes;  // the stream byte for byte, where worked out by hand
  };
  // Where the first row counts codes, pixel 4 could start an above run of four, but only three
  // codes precede it and the row is 4, so the pixel two to the left is taken. Pixel 5, after four
  // codes, gets the above run of three. In the next case the 23 fives after the literal cost two
  // codes, 22 + 1, so L6 is the fourth code and 110 may follow.
  const Case cases[] = {
      {"two pixels equal and a third different", {5, 5, 9}, 3, "L5 100 L9", {0x02, 0x00, 5, 9}},
      {"the pixel two to the left", {1, 2, 1}, 3, "L1 L2 101100", {0x34, 0x00, 1, 2}},
      {"a run of the row above", {1, 2, 1, 2}, 2, "L1 L2 111010", {0x5C, 0x00, 1, 2}},
      {"the pixel above and to the right", {1, 2, 3, 4, 2}, 4, "L1 L2 L3 L4 111100", {0xF0, 0x00, 1, 2, 3, 4}},
      {"equal runs: the left one", {1, 2, 1, 1}, 3, "L1 L2 101100 100", {0x34, 0x01, 1, 2}},
      {"the longer run: above", {1, 2, 1, 1, 2}, 3, "L1 L2 101100 111010", {0x34, 0x17, 1, 2}},
      {"the first row is counted in codes, not pixels",
       {7, 7, 7, 1, 7, 7, 7, 1},
       4,
       "L7 101010 L1 101100 111110",
       {0x2A, 0xCD, 7, 1, 0x07, 0x00}},
      {"each code of a run counts", Join({Bytes(24, 5), {6, 5}}), 4, "L5 101000 100 L6 110", {}},
      {"sixteen literals fill one word", Sequence(0, 16), 16, Literals(0, 16), Join({{0, 0}, Sequence(0, 16)})},
      {"a literal after a full word starts the next",
       Sequence(0, 17),
       17,
       Literals(0, 17),
       Join({{0, 0}, Sequence(0, 16), {0, 0, 16}})},
      {"a code goes on into the next word",
       Join({Sequence(0, 14), {12, 99}}),
       16,
       Literals(0, 14) + " 101100 L99",
       Join({{0x00, 0x40}, Sequence(0, 14), {0x03, 0x00, 99}})},
      {"a short code near a word's end leaves the next word for later",
       Join({Sequence(0, 11), {10, 20, 21, 22}}),
       15,
       Literals(0, 11) + " 100 L20 L21 L22",
       Join({{0x00, 0x08}, Sequence(0, 11), {20, 21, 0x00, 0x00, 22}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = ControlWordStream(c.codes);
    // An empty list means no bytes were worked out. Where they were, this checks ControlWordStream
    // itself, which the other tests rely on.
    if (!c.bytes.empty()) {
      EXPECT_EQ(stream, c.bytes);
    }
    EXPECT_EQ(Compress(c.pixels, c.row), stream);
    EXPECT_EQ(Decompress(stream, c.pixels.size(), c.row), c.pixels);
  }
}

// The last three bits hold the length, lowest bit first, so 001 is 4. There, 000 means 22 and 100
// is no length at all, which is why a run of 1 has the short code 1x0. Runs of 8 to 21 are built
// from sevens: 21 is 7 + 7 + 7.
TEST(ImageCodec, RunsTakeTheCodeOfTwentyTwoThenSevensThenTheRest) {
  // x is the bit that tells a left run (0) from an above run (1).
  struct Case {
    int run;
    const char* codes;
  };
  const Case cases[] = {{1, "1x0"},
                        {2, "1x1 010"},
                        {3, "1x1 110"},
                        {4, "1x1 001"},
                        {5, "1x1 101"},
                        {6, "1x1 011"},
                        {7, "1x1 111"},
                        {8, "1x1 111 1x0"},
                        {9, "1x1 111 1x1 010"},
                        {21, "1x1 111 1x1 111 1x1 111"},
                        {22, "1x1 000"},
                        {23, "1x1 000 1x0"},
                        {24, "1x1 000 1x1 010"},
                        {30, "1x1 000 1x1 111 1x0"},
                        {44, "1x1 000 1x1 000"},
                        {45, "1x1 000 1x1 000 1x0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run);
    std::string left = c.codes, above = c.codes;
    std::replace(left.begin(), left.end(), 'x', '0');
    std::replace(above.begin(), above.end(), 'x', '1');

    // One row: a pixel, the run of it, a different pixel.
    Bytes pixels = Join({Bytes(size_t(c.run) + 1, 9), {200}});
    // The 200 ends the run at exactly c.run pixels. The row spans the whole image, so nothing lies
    // above and only left codes fit.
    Bytes stream = ControlWordStream("L9 " + left + " L200");
    EXPECT_EQ(Compress(pixels, int32_t(pixels.size())), stream);
    EXPECT_EQ(Decompress(stream, pixels.size(), int32_t(pixels.size())), pixels);

    // A row of literals, then the run under it.
    int width = c.run + 2;
    // The row is two wider than the run and its values all differ, so at the start of the run
    // neither pixel to the left matches and only the one above does. For a run of 1 the pixels are
    // 0 1 2 0 250.
    pixels = Join({Sequence(0, width), Sequence(0, c.run), {250}});
    stream = ControlWordStream(Literals(0, width) + " " + above + " L250");
    EXPECT_EQ(Compress(pixels, width), stream);
    EXPECT_EQ(Decompress(stream, pixels.size(), width), pixels);
  }
}

TEST(ImageCodec, OneColourIconIsALiteralAndLeftRuns) {
  Bytes icon(32 * 32, 77);
  // 1023 = 46 x 22 + 7 + 4.
  Bytes stream = ControlWordStream("L77" + Repeat("101000", 46) + " 101111 101001");
  // One bit for the literal and 48 codes of 6 bits make 289 bits, which need 19 words or 38 bytes;
  // the literal's byte is the 39th.
  EXPECT_EQ(stream.size(), 39u);
  EXPECT_EQ(Compress(icon, 32), stream);
  EXPECT_EQ(Decompress(stream, icon.size(), 32), icon);
}

// Images of several kinds; rows are width long.
Bytes MakeImage(const std::string& kind, int width, int height, uint32_t seed) {
  // The standard fixes the output of mt19937, and a plain remainder is used instead of a library
  // distribution, so the same arguments give the same image with every standard library.
  std::mt19937 random(seed);
  auto below = [&](uint32_t n) { return uint8_t(random() % n); };
  Bytes p(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Pixels are filled row by row, so the kind that copies from row y - 1 reads finished
      // values. A kind that matches no name leaves the image all 0.
      uint8_t& v = p[size_t(y) * size_t(width) + size_t(x)];
      if (kind == "one colour") v = 77;
      else if (kind == "noise") v = below(256);
      else if (kind == "three colours") v = "\x02\x28\xD4"[below(3)];
      else if (kind == "vertical stripes") v = uint8_t(2 + (x / 3) % 5 * 6);
      else if (kind == "horizontal stripes") v = uint8_t(212 + (y / 4) % 12);
      else if (kind == "rows repeating the row above")
        v = y == 0 || below(40) == 0 ? below(256) : p[size_t(y - 1) * size_t(width) + size_t(x)];
      else if (kind == "icons") {
        // 32 x 32 tiles: a background, a disc, a bar, a few stray pixels.
        int tx = x % 32 - 16, ty = y % 32 - 16, tile = (y / 32) * 7 + x / 32;
        // Later lines win over earlier ones. The tile number grows by 7 for each row of tiles, so
        // a tile differs from those beside and below it. The bar begins at ty 11, beyond the disc,
        // and stray pixels may land on either.
        v = uint8_t(2 + tile % 35 * 6);
        if (tx * tx + ty * ty < 100) v = uint8_t(212 + tile % 12);
        if (ty > 10 && tx > -12 && tx < 12) v = 0;
        if (below(30) == 0) v = below(224);
      }
    }
  return p;
}

TEST(ImageCodec, RoundTripsOfManyKindsAndSizes) {
  const char* kinds[] = {"one colour",         "noise",
                         "three colours",      "vertical stripes",
                         "horizontal stripes", "rows repeating the row above",
                         "icons"};
  const int sizes[][2] = {{1, 1},   {2, 1},  {1, 2},  {3, 1},  {2, 2},    {3, 3},    {1, 50},    {50, 1},
                          {5, 7},   {16, 16}, {17, 3}, {32, 32}, {33, 31}, {127, 5}, {640, 480}, {1000, 700}};
  uint32_t seed = 1;
  for (const char* kind : kinds)
    for (const auto& size : sizes) {
      int width = size[0], height = size[1];
      SCOPED_TRACE(std::string(kind) + " " + std::to_string(width) + "x" + std::to_string(height));
      Bytes pixels = MakeImage(kind, width, height, seed++);
      auto count = int32_t(pixels.size());
      Bytes stream = Compress(pixels, width);
      Bytes decoded = Decompress(stream, pixels.size(), width);
      // The checks below take decoded for the image itself, so a mismatch ends the test here.
      ASSERT_EQ(decoded, pixels);
      EXPECT_EQ(Compress(decoded, width), stream);

      // A row length of 1 or below, or beyond the pixels, makes one row.
      Bytes oneRow = Compress(pixels, count);
      // When the row equals count, no pixel has one above it. Both functions must turn these row
      // values into that same single row, or the distances of above codes would differ between
      // them.
      for (int32_t row : {1, 0, -3, count + 1, INT32_MAX}) {
        EXPECT_EQ(Compress(pixels, row), oneRow) << row;
        EXPECT_EQ(Decompress(oneRow, pixels.size(), row), pixels) << row;
      }
    }
}

TEST(ImageCodec, BoundCoversEveryStream) {
  // Every image of up to six pixels over three values, each row length.
  for (int count = 1; count <= 6; ++count) {
    size_t longest = 0;
    int images = 1;
    for (int i = 0; i < count; ++i) images *= 3;
    for (int code = 0; code < images; ++code) {
      Bytes pixels;
      // Reads code as a number in base 3, lowest digit first: with count 3, code 5 has the digits
      // 2, 1, 0 and gives the pixels 100, 50, 0. Running code up to 3 to the power of count visits
      // each image once.
      for (int i = 0, c = code; i < count; ++i, c /= 3) pixels.push_back(uint8_t(c % 3 * 50));
      for (int32_t row = 0; row <= count + 1; ++row) {
        Bytes stream = Compress(pixels, row);
        longest = std::max(longest, stream.size());
        ASSERT_EQ(Decompress(stream, pixels.size(), row), pixels);
      }
    }
    EXPECT_LE(longest, CompressedImageBound(count)) << count;
    // The one and a half times that callers reserve is too little here.
    if (count < 4) {
      // Three different pixels take 3 + 2 = 5 bytes, more than 4.5. Four take 4 + 2 = 6, which
      // just fits.
      EXPECT_GT(longest * 2, size_t(count) * 3) << count;
    }
  }
  // Literals alone: a bit and a byte each, words of 16 bits. With one bit
  // in the last word the stream is as long as the bound allows.
  for (int count : {1, 2, 15, 16, 17, 33, 100, 1025, 4097}) {
    Bytes pixels(static_cast<size_t>(count));
    // Values wrap after 255, but in a single row only the last two pixels can be copied from
    // singly, and these always differ from the new one, so each pixel stays a literal.
    for (int i = 0; i < count; ++i) pixels[size_t(i)] = uint8_t(i);
    // Every 16 literals begun cost one word: 17 pixels take 17 + 2 x 2 = 21 bytes.
    size_t expected = size_t(count) + 2 * size_t((count + 15) / 16);
    EXPECT_EQ(Compress(pixels, count).size(), expected) << count;
    if (count % 16 == 1) {
      EXPECT_EQ(expected, CompressedImageBound(count)) << count;
    }
  }
  for (int count = 4; count < 100000; ++count) ASSERT_LE(CompressedImageBound(count) * 2, size_t(count) * 3) << count;
}

TEST(ImageCodec, DecoderStopsAtMissingDataAndCutsRunsAtTheEnd) {
  struct Case {
    const char* what;
    std::string codes;
    int32_t count, row;
    Bytes written;  // the pixels before the decoder stops
  };
  Bytes alternating;
  for (int i = 0; i < 24; ++i) alternating.push_back(uint8_t(1 + i % 2));
  // An above run with a row of 2 reads pixels it has just written, so 1 2 goes on repeating up to
  // pixel 24. In the four "no pixel" and "no row" cases the source lies before the first pixel:
  // after L1 with a row of 3, above and to the right is 2 back, but only 1 pixel exists. Decoding
  // ends there, and a literal after such a code is not written.
  const Case cases[] = {
      {"a run cut at the pixel count", "L5 101000", 10, 10, Bytes(10, 5)},
      {"an above run repeating what it writes", "L1 L2 111000", 24, 2, alternating},
      {"the last pixel of the row before is the left neighbour", "L1 L2 L3 100", 4, 3, {1, 2, 3, 3}},
      {"the first pixel of a row is above and to the right of its last", "L1 L2 111100", 3, 3, {1, 2, 1}},
      {"no pixel to the left", "100 L3", 3, 3, {}},
      {"no pixel two to the left", "L4 101100 L3", 3, 3, {4}},
      {"no row above", "L1 110", 4, 2, {1}},
      {"no pixel above and to the right", "L1 111100", 4, 3, {1}},
      {"a literal without its byte", "L1 0", 2, 2, {1}},
      {"a code whose next word is missing", Literals(0, 14) + " 10", 20, 20, Sequence(0, 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes expected = c.written;
    // The rest must still be kFill, so a refused code that wrote even one pixel fails.
    expected.resize(size_t(c.count), kFill);
    EXPECT_EQ(Decompress(ControlWordStream(c.codes), size_t(c.count), c.row), expected);
  }
}

TEST(ImageCodec, BrokenStreamsStayInsideTheirBuffers) {
  struct Picture {
    const char* kind;
    int width, height;
  };
  const Picture pictures[] = {{"icons", 32, 32}, {"noise", 17, 5}, {"three colours", 40, 30}, {"one colour", 64, 64}};
  std::mt19937 random(7);
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(picture.kind);
    Bytes pixels = MakeImage(picture.kind, picture.width, picture.height, 3);
    Bytes stream = Compress(pixels, picture.width);
    // A cut stream gives the pixels up to where it stops and no others.
    for (size_t cut = 0; cut < stream.size(); ++cut) {
      Bytes decoded = Decompress(Bytes(stream.begin(), stream.begin() + ptrdiff_t(cut)), pixels.size(), picture.width);
      // Finds the first pixel that differs from the image; from there on all must be untouched. An
      // image pixel that happens to equal kFill only moves this point further on, so noise can't
      // fail the check by chance.
      auto [same, _] = std::mismatch(decoded.begin(), decoded.end(), pixels.begin());
      ASSERT_TRUE(std::all_of(same, decoded.end(), [](uint8_t v) { return v == kFill; })) << cut;
    }
    // Flipped bits, one at a time.
    for (int i = 0; i < 3000; ++i) {
      Bytes broken = stream;
      broken[random() % broken.size()] ^= uint8_t(1 << random() % 8);
      // The result is dropped because no right answer is known. The guard check inside Decompress
      // and the sanitizer do the judging.
      Decompress(broken, pixels.size(), picture.width);
    }
  }
  // Bytes of no stream at all, with all kinds of row.
  for (int i = 0; i < 3000; ++i) {
    // The length may be 0, counts run from 1 to 600 and rows from -5 to 44.
    Bytes junk(random() % 300);
    for (uint8_t& b : junk) b = uint8_t(random());
    Decompress(junk, 1 + random() % 600, int32_t(random() % 50) - 5);
  }
}

// The decoder as its rules read, a bit at a time: what the fast paths of
// DecompressImage must agree with, on any bytes.
void PlainDecode(uint8_t* out, const Bytes& stream, size_t count, size_t row) {
  // The row is used as given, without the rule that makes one row of odd values, so callers must
  // pass at least 2: with 1, the pixel above and to the right would lie 0 back.
  size_t in = 0, pos = 0;
  uint32_t word = 0;
  int avail = 0;
  auto bit = [&]() -> int {
    // A word is fetched only when a bit is wanted and none is left. If the 16th bit announces a
    // literal, its byte comes before the next word, and fetching early would take that byte for
    // control bits.
    if (avail == 0) {
      if (stream.size() - in < 2) return -1;
      word = uint32_t(stream[in] | stream[in + 1] << 8);
      in += 2;
      avail = 16;
    }
    --avail;
    int b = int(word & 1);
    word >>= 1;
    return b;
  };
  while (pos < count) {
    int literal = bit();
    if (literal < 0) return;
    if (literal == 0) {
      if (in == stream.size()) return;
      out[pos++] = stream[in++];
      continue;
    }
    // Checking after both reads is enough: a failed read consumes nothing, so the second fails
    // too.
    int above = bit(), more = bit();
    if (above < 0 || more < 0) return;
    size_t n = 1, back = above ? row : 1;
    if (more) {
      int v = 0;
      for (int i = 0; i < 3; ++i) {
        int b = bit();
        if (b < 0) return;
        v |= b << i;
      }
      // A value of 1 picks the other distance and leaves n at 1; it never means a length.
      if (v == 1) back = above ? row - 1 : 2;
      else n = v == 0 ? 22 : size_t(v);
    }
    // One check serves the whole run, since source and target move on together.
    if (back > pos) return;
    // Copies one pixel at a time from the front, so a distance shorter than the run repeats what
    // was just written.
    for (size_t i = 0; i < n && pos < count; ++i, ++pos) out[pos] = out[pos - back];
  }
}

TEST(ImageCodec, FastPathsAgreeWithAPlainReading) {
  struct Picture {
    const char* kind;
    int width, height;
  };
  // Some widths lie around 22, the longest run of one code: above runs of that length overlap
  // their own output in rows of 21 but not in rows of 22.
  const Picture pictures[] = {{"icons", 200, 150},
                              {"noise", 64, 200},
                              {"noise", 32, 40},
                              {"three colours", 23, 900},
                              {"rows repeating the row above", 333, 70},
                              {"rows repeating the row above", 8, 600},
                              {"vertical stripes", 24, 700},
                              {"icons", 22, 800},
                              {"icons", 21, 800}};
  std::mt19937 random(9);
  for (const Picture& picture : pictures) {
    SCOPED_TRACE(std::string(picture.kind) + " " + std::to_string(picture.width));
    Bytes pixels = MakeImage(picture.kind, picture.width, picture.height, 5);
    Bytes stream = Compress(pixels, picture.width);
    // Small streams are cut everywhere; others cut, flipped, or both.
    bool everyCut = stream.size() < 2000;
    int tries = everyCut ? int(stream.size()) : 150;
    for (int i = 0; i < tries; ++i) {
      Bytes broken = stream;
      if (everyCut) broken.resize(size_t(i));
      // For long streams i % 3 chooses the damage: 0 cuts, 1 flips, 2 does both. A cut may leave
      // nothing, hence the check for empty before the remainder below.
      if (!everyCut && i % 3 != 1) broken.resize(random() % (broken.size() + 1));
      if (!everyCut && i % 3 != 0 && !broken.empty())
        for (int f = 0; f < 3; ++f) broken[random() % broken.size()] ^= uint8_t(1 << random() % 8);
      // What the pixels held before: a pattern that no decoding writes.
      Bytes held(pixels.size() + kGuard);
      for (uint8_t& b : held) b = uint8_t(random());
      // Both decoders start from the same bytes and are compared whole, guard included, so a stray
      // write or a pixel that only one of them sets shows up.
      Bytes fast = held, plain = held;
      // After resize, broken may keep its larger block. The copy is made at the cut length, so the
      // sanitizer can see a read past the cut.
      Bytes in(broken);
      DecompressImage(fast.data(), in.data(), in.size(), int32_t(pixels.size()), picture.width);
      PlainDecode(plain.data(), broken, pixels.size(), size_t(picture.width));
      ASSERT_EQ(fast, plain) << i;
    }
  }
}

}  // namespace
}  // namespace tobik
