// The font cache shared by controls and field text, and the faces and
// metrics behind it, including requests far out of range.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/platform_fonts.h"
#include "ui/font_cache.h"

namespace tobik {
namespace {

// Slots and use counts outlive a single test, and the exact counts below rely on no font being
// held beforehand, so the cache is reset on both sides of each test.
class FontCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFontCache(); }
  void TearDown() override { ResetFontCache(); }
};

TEST_F(FontCacheTest, EqualRequestsShareOneFontAndBoldnessMakesAnother) {
  FontRequest plain;
  int32_t a = AcquireFont(plain), b = AcquireFont(plain);
  ASSERT_NE(a, kNoFont);
  EXPECT_EQ(a, b);
  EXPECT_EQ(FontUses(a), 2);
  // Height 0 is the default of 16, and a negative height counts as positive.
  FontRequest sixteen;
  sixteen.height = -16;
  EXPECT_EQ(AcquireFont(sixteen), a);
  FontRequest bold;
  bold.bold = true;
  int32_t c = AcquireFont(bold);
  EXPECT_NE(c, a);
  EXPECT_GE(c, kStockFontSlots);
  // Three requests got slot a, the two plain ones and the one of height -16, so three releases
  // bring its count to 0. The bold font keeps its single use.
  ReleaseFont(a), ReleaseFont(a), ReleaseFont(a);
  EXPECT_EQ(FontUses(a), 0);
  EXPECT_EQ(FontUses(c), 1);
}

TEST_F(FontCacheTest, TheRingSkipsFontsInUseAndRefusesWhenAllAre) {
  // Slots below kStockFontSlots are not part of the ring, so this many different fonts fill it.
  int32_t ring = kFontSlots - kStockFontSlots;
  int32_t first = kNoFont;
  for (int32_t i = 0; i < ring; ++i) {
    FontRequest r;
    // Heights run 10, 11, 12 and so on, so no two requests share a slot. The ring has to stay
    // below 191 slots, or one of these would equal the 200 asked for later and be shared instead
    // of refused.
    r.height = 10 + i;
    int32_t slot = AcquireFont(r);
    ASSERT_NE(slot, kNoFont) << i;
    if (i == 0) first = slot;
  }
  FontRequest more;
  more.height = 200;
  EXPECT_EQ(AcquireFont(more), kNoFont);
  // A font opened this way takes no slot, so a full ring does not matter, and the caller has to
  // close it.
  PlatformFont* outside = OpenUncachedFont(more);
  ASSERT_NE(outside, nullptr);
  PlatformCloseFont(outside);
  ReleaseFont(first);
  // The slot just released is the only free one, so the new font must land there.
  EXPECT_EQ(AcquireFont(more), first);
}

TEST_F(FontCacheTest, FamiliesComeFromTheMetricCompatibleFacesAndUnknownOnesFallBack) {
  struct Case {
    bool serif, fixed, bold, italic;
    const char* file;
  };
  const Case cases[] = {
      {false, false, false, false, "LiberationSans-Regular"}, {false, false, true, false, "LiberationSans-Bold"},
      {true, false, false, true, "LiberationSerif-Italic"},   {false, true, true, true, "LiberationMono-BoldItalic"},
  };
  for (const Case& c : cases) {
    FontRequest r;
    r.serif = c.serif, r.fixedPitch = c.fixed, r.bold = c.bold, r.italic = c.italic;
    PlatformFont* f = OpenUncachedFont(r);
    ASSERT_NE(f, nullptr) << c.file;
    EXPECT_NE(std::string(PlatformFontFile(f)).find(c.file), std::string::npos) << PlatformFontFile(f);
    PlatformCloseFont(f);
  }
  // The family is set in CurrentFontName, outside the request. An unknown one must still give a
  // font, even with serif and fixed pitch both set.
  CurrentFontName = Text("No Such Family At All");
  FontRequest named;
  named.serif = named.fixedPitch = true;
  PlatformFont* f = OpenUncachedFont(named);
  ASSERT_NE(f, nullptr);
  PlatformCloseFont(f);
}

TEST(PlatformFontsTest, OutOfRangeRequestsAreCutToTheLimits) {
  struct Case {
    int32_t cell, width, escapement, wantCell;
  };
  const Case cases[] = {
      {16, 0, 0, 16},
      {INT32_MAX, 0, 0, kMaxFontCellHeight},
      {-5, 0, 0, 1},
      {0, 0, 0, 1},
      {40, INT32_MAX, 0, 40},
      {40, -7, INT32_MIN, 40},
      {kMaxFontCellHeight, INT32_MAX, 3599, kMaxFontCellHeight},
  };
  for (const Case& c : cases) {
    PlatformFont* f = PlatformOpenFont({"Arial", false, false, c.cell, c.width, c.escapement});
    ASSERT_NE(f, nullptr);
    PlatformFontMetrics m = PlatformMetricsOf(f);
    EXPECT_EQ(m.ascent + m.descent, c.wantCell) << c.cell;
    EXPECT_GT(m.ascent, 0);
    EXPECT_GE(m.underlineRows, 1);
    EXPECT_GE(m.strikeOutRows, 1);
    if (c.wantCell >= 8) {
      EXPECT_LT(m.strikeOutTop, 0);  // above the baseline
    }
    // A run far from a small mask sets nothing and reports no rows.
    uint8_t bits[4 * 8];
    std::fill(std::begin(bits), std::end(bits), 0xFF);
    PlatformMask mask{bits, 32, 8, 4};
    PlatformRows rows{0, 0};
    const char16_t text[] = u"Wide text";
    // Half the int64_t limits lie far outside the mask yet leave room to add offsets without
    // signed overflow.
    PlatformDrawText(f, text, 9, INT64_MIN / 2, INT64_MAX / 2, true, true, mask, rows);
    EXPECT_GE(rows.top, rows.bottom);
    for (uint8_t b : bits) EXPECT_EQ(b, 0xFF);
    PlatformCloseFont(f);
  }
  PlatformReleaseFontLibraries();
}

}  // namespace
}  // namespace tobik
