/*
 * Checks the path from raw display modes to the one a program gets. BuildModeList turns raw or
 * offered modes into a filtered, sorted list, and ChooseMode and ModeAttempts then work with
 * indices into that list, where -1 means no mode. An index is therefore good only for the list it
 * came from. Request texts are parsed separately, and a list is printed with the mode in use
 * marked.
 */
#include "field/display_modes.h"

#include <gtest/gtest.h>

namespace tobik {
namespace {

std::vector<DisplayMode> Modes(std::initializer_list<DisplayMode> modes) { return BuildModeList(modes); }

TEST(DisplayModes, ListIsFilteredUniqueAndSorted) {
  // Nine modes go in and four remain: the duplicate goes, as do the width of 100, the height of
  // 90, the depth of 15 and the width of 20000.
  std::vector<DisplayMode> list =
      Modes({{800, 600, 32}, {640, 480, 16}, {640, 480, 16}, {640, 480, 8}, {100, 480, 16}, {640, 90, 16},
             {640, 480, 15}, {20000, 480, 32}, {800, 600, 24}});
  std::vector<DisplayMode> want = {{640, 480, 8}, {640, 480, 16}, {800, 600, 24}, {800, 600, 32}};
  EXPECT_EQ(list, want);
  std::vector<DisplayMode> many;
  for (int i = 0; i < 100; ++i) many.push_back({160 + i, 100, 32});
  // The input holds 100 different modes, 160 to 259 wide, and the list is cut to 64.
  EXPECT_EQ(BuildModeList(many).size(), 64u);
}

TEST(DisplayModes, OfferedModesStopAtTheScreen) {
  std::vector<DisplayMode> list = BuildModeList(OfferedModes(1024, 768));
  EXPECT_EQ(list.front(), (DisplayMode{640, 480, 8}));
  EXPECT_EQ(list.back(), (DisplayMode{1024, 768, 32}));
  EXPECT_EQ(list.size(), 12u);  // 640, 800 and 1024 wide at four depths
}

TEST(DisplayModes, ChoiceScoresSizeAndDepth) {
  std::vector<DisplayMode> list = BuildModeList(OfferedModes(1920, 1080));
  auto chosen = [&](int32_t w, int32_t h, int32_t b, int32_t mapW, int32_t mapH) {
    int i = ChooseMode(list, w, h, b, mapW * 32, mapH * 32, mapW, mapH);
    // With no match the result is an empty mode, so -1 never indexes the list and the comparison
    // fails plainly.
    return i < 0 ? DisplayMode{} : list[size_t(i)];
  };
  // A 20 x 15 field takes 640 x 480, and 16 bits scores best of any depth.
  EXPECT_EQ(chosen(0, 0, 0, 20, 15), (DisplayMode{640, 480, 16}));
  EXPECT_EQ(chosen(0, 0, 8, 20, 15), (DisplayMode{640, 480, 8}));
  // One size from the map's aspect: 15 x 10 squares, 900 wide: 600 high.
  EXPECT_EQ(chosen(900, 0, 32, 15, 10), (DisplayMode{1024, 768, 32}));
  // Larger than every mode: limited to the largest.
  EXPECT_EQ(chosen(5000, 5000, 24, 15, 10), (DisplayMode{1920, 1080, 24}));
  // A depth no mode has.
  EXPECT_EQ(ChooseMode(list, 640, 480, 15, 480, 320, 15, 10), -1);
  EXPECT_EQ(ChooseMode({}, 640, 480, 0, 480, 320, 15, 10), -1);
  // Equal scores go to the larger mode (scanned from the last).
  std::vector<DisplayMode> tie = BuildModeList({{700, 500, 16}, {650, 550, 16}});
  // Against 600 x 450 the first mode is 100 and 50 too large, the second 50 and 100. The sorted
  // list has the 700 wide one last, so a scan from the end meets it first.
  EXPECT_EQ(tie[size_t(ChooseMode(tie, 600, 450, 16, 0, 0, 1, 1))], (DisplayMode{700, 500, 16}));
}

TEST(DisplayModes, AttemptsAfterEveryFailure) {
  std::vector<DisplayMode> list =
      BuildModeList({{320, 240, 8}, {320, 240, 16}, {640, 480, 8}, {640, 480, 16}, {640, 480, 32}, {800, 600, 16}});
  int chosen = ChooseMode(list, 0, 0, 0, 640, 480, 20, 15);
  ASSERT_EQ(list[size_t(chosen)], (DisplayMode{640, 480, 16}));
  std::vector<DisplayMode> tried;
  for (int i : ModeAttempts(list, chosen)) tried.push_back(list[size_t(i)]);
  // From the chosen mode the attempts go up through the greater depths of the same size, then
  // start again at the chosen mode and go down to the list's beginning. It is therefore tried
  // twice, and 800 x 600 not at all.
  std::vector<DisplayMode> want = {{640, 480, 16}, {640, 480, 32}, {640, 480, 16},
                                   {640, 480, 8},  {320, 240, 16}, {320, 240, 8}};
  EXPECT_EQ(tried, want);
  EXPECT_TRUE(ModeAttempts(list, -1).empty());
}

TEST(DisplayModes, RequestTexts) {
  struct Case {
    const char* text;
    DisplayMode mode;
  };
  // Small sizes count squares of 32 pixels: 20x15 gives 640 x 480, and a height of 5 gives 160.
  // Signs are dropped, a width of 99999 is limited to 10000, and depths go to a supported one, 28
  // to 32 and 15 to 16. A part left out stays 0.
  const Case cases[] = {
      {"640*480/16", {640, 480, 16}}, {"20x15\\8", {640, 480, 8}},     {"-800*-600/-32", {800, 600, 32}},
      {"99999*5/15", {10000, 160, 16}}, {"1024", {1024, 0, 0}},       {"*768", {0, 768, 0}},
      {"/28", {0, 0, 32}},             {"640*480/1", {640, 480, 0}},   {"640*480/40", {640, 480, 32}},
      {"", {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseModeRequest(c.text), c.mode) << c.text;
  std::vector<DisplayMode> list = BuildModeList({{640, 480, 8}, {640, 480, 16}});
  DisplayMode inUse{640, 480, 16};
  EXPECT_EQ(ModeListText(list, &inUse), "640*480/8\r\n640*480/16<\r\n");
  // A null pointer means no mode is in use, so no line gets the < mark.
  EXPECT_EQ(ModeListText(list, nullptr), "640*480/8\r\n640*480/16\r\n");
}

}  // namespace
}  // namespace tobik
