/*
 * Works out which display mode to use from plain lists of modes; nothing here touches the display
 * or keeps state between calls. OfferedModes proposes sizes, and BuildModeList turns such a
 * proposal into the filtered, sorted list. ChooseMode and ModeAttempts speak in indexes into that
 * list, so both must be given the same one, still in sorted order. ParseModeRequest leaves 0 for
 * what a text doesn't say, which ChooseMode fills in or treats as free.
 */
#include "field/display_modes.h"

#include <algorithm>
#include <cstdlib>

namespace tobik {

std::vector<DisplayMode> BuildModeList(const std::vector<DisplayMode>& offered) {
  std::vector<DisplayMode> list;
  for (const DisplayMode& m : offered) {
    // The limit counts accepted modes and applies before sorting, so a longer offer keeps its
    // first 64 valid modes, not its 64 smallest.
    if (list.size() >= kMaxDisplayModes) break;
    if (m.width < 160 || m.width > 10000 || m.height < 100 || m.height > 10000) continue;
    if (m.bits != 8 && m.bits != 16 && m.bits != 24 && m.bits != 32) continue;
    if (std::find(list.begin(), list.end(), m) != list.end()) continue;
    list.push_back(m);
  }
  // Sorting puts the depths of one size side by side, which ModeAttempts relies on when it steps
  // to the next depth.
  std::sort(list.begin(), list.end(), [](const DisplayMode& a, const DisplayMode& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    return a.bits < b.bits;
  });
  return list;
}

std::vector<DisplayMode> OfferedModes(int32_t screenWidth, int32_t screenHeight) {
  static const int32_t kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768}, {1152, 864}, {1280, 720},
                                      {1280, 1024}, {1366, 768},  {1600, 900}, {1920, 1080}};
  std::vector<DisplayMode> offered;
  auto add = [&](int32_t w, int32_t h) {
    for (int32_t bits : {8, 16, 24, 32}) offered.push_back({w, h, bits});
  };
  for (const auto& s : kSizes)
    if (s[0] <= screenWidth && s[1] <= screenHeight) add(s[0], s[1]);
  // The screen's own size may repeat one from the table, as on a 1920 x 1080 screen; BuildModeList
  // drops the repeats.
  add(screenWidth, screenHeight);
  return offered;
}

int ChooseMode(const std::vector<DisplayMode>& list, int32_t w, int32_t h, int32_t b, int32_t fieldWidth,
               int32_t fieldHeight, int32_t mapWidth, int32_t mapHeight) {
  if (list.empty()) return -1;
  // With one side missing, the map's proportions supply it: height 600 and a map of 20 x 15
  // squares give 600 * 20 / 15 = 800. The product is 64 bits wide, and a map side of 0 divides as
  // 1.
  if (w == 0 && h == 0) {
    w = fieldWidth;
    h = fieldHeight;
  } else if (w == 0) {
    w = int32_t(int64_t(h) * mapWidth / std::max(mapHeight, 1));
  } else if (h == 0) {
    h = int32_t(int64_t(w) * mapHeight / std::max(mapWidth, 1));
  }
  int32_t maxW = 0, maxH = 0;
  for (const DisplayMode& m : list) maxW = std::max(maxW, m.width), maxH = std::max(maxH, m.height);
  // The two maxima may come from different modes: with only 1280 x 1024 and 1366 x 768, a request
  // of 2000 x 2000 becomes 1366 x 1024, which neither holds, and the result is -1.
  w = std::min(w, maxW);
  h = std::min(h, maxH);
  int best = -1;
  int64_t bestScore = 0;
  for (int i = int(list.size()) - 1; i >= 0; --i) {
    const DisplayMode& m = list[size_t(i)];
    if (m.width < w || m.height < h || (b != 0 && m.bits != b)) continue;
    int64_t score = int64_t(m.width - w) + (m.height - h);
    // With the depth left free, a small penalty ranks equal sizes: 16 bits first, then 24, 32 and
    // 8.
    if (b == 0) score += m.bits == 8 ? 3 : m.bits == 24 ? 1 : m.bits == 32 ? 2 : 0;
    if (best < 0 || score < bestScore) best = i, bestScore = score;
  }
  return best;
}

std::vector<int> ModeAttempts(const std::vector<DisplayMode>& list, int chosen) {
  std::vector<int> order;
  // The -1 of ChooseMode ends here with nothing to try.
  if (chosen < 0 || chosen >= int(list.size())) return order;
  order.push_back(chosen);
  // The same size at the following depths, then every mode below the last
  // one tried, downward.
  int last = chosen;
  while (last + 1 < int(list.size()) && list[size_t(last + 1)].width == list[size_t(chosen)].width &&
         list[size_t(last + 1)].height == list[size_t(chosen)].height)
    order.push_back(++last);
  for (int i = last - 1; i >= 0; --i) order.push_back(i);
  return order;
}

namespace {

// A number at `at`, its sign dropped; 0 when there is none.
int32_t NumberAt(const std::string& text, size_t& at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '-' || text[at] == '+')) ++at;
  int64_t v = 0;
  bool any = false;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // The cap keeps a long run of digits from overflowing.
    v = std::min<int64_t>(v * 10 + (text[at] - '0'), 1000000000);
    ++at;
    any = true;
  }
  return any ? int32_t(v) : 0;
}

}  // namespace

DisplayMode ParseModeRequest(const std::string& text) {
  DisplayMode m;
  size_t at = 0;
  m.width = NumberAt(text, at);
  size_t star = text.find_first_of("*x", at);
  if (star != std::string::npos) {
    at = star + 1;
    m.height = NumberAt(text, at);
  }
  // Without a star the search goes on right behind the width, so "800/16" gives width 800, height
  // 0 and 16 bits.
  size_t slash = text.find_first_of("/\\", at);
  if (slash != std::string::npos) {
    at = slash + 1;
    m.bits = NumberAt(text, at);
  }
  // Small sizes are squares; anything above 10000 pixels is 10000.
  if (m.width < 160) m.width *= 32;
  // Each side is scaled by itself, so "20*15" becomes 640 x 480, while a missing side stays 0.
  if (m.height < 100) m.height *= 32;
  m.width = std::min(m.width, 10000);
  m.height = std::min(m.height, 10000);
  if (m.bits) {
    // Rounds to the nearest multiple of 8, halves upward: 15 becomes 16, 11 becomes 8, and 1 to 3
    // become 0, which means any depth.
    m.bits = (m.bits + 4) & ~7;
    if (m.bits > 24 && m.bits != 32) m.bits = 32;
  }
  return m;
}

std::string ModeListText(const std::vector<DisplayMode>& list, const DisplayMode* inUse) {
  std::string text;
  for (const DisplayMode& m : list) {
    text += std::to_string(m.width) + "*" + std::to_string(m.height) + "/" + std::to_string(m.bits);
    if (inUse && m == *inUse) text += "<";
    text += "\r\n";
  }
  return text;
}

}  // namespace tobik
