// 1,000 lines of 40 characters written onto a 640 x 480 field in the plain
// face at the default height, one command each, best of a number of
// rounds; writes the lines so that the peer draws the same.
// Usage: bench_fieldtext ROUNDS [LINES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "field/field_state.h"
#include "ui/field_text.h"
#include "ui/font_cache.h"

using namespace tobik;

namespace {

constexpr int32_t kW = 640, kH = 480, kLines = 1000, kChars = 40;

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  std::vector<std::string> lines;
  uint32_t seed = 12345;
  const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.";
  for (int i = 0; i < kLines; ++i) {
    std::string line;
    for (int c = 0; c < kChars; ++c) {
      seed = seed * 1103515245u + 12345u;
      line += kLetters[(seed >> 8) % (sizeof kLetters - 1)];
    }
    lines.push_back(line);
  }
  if (argc > 2) {
    FILE* f = std::fopen(argv[2], "w");
    if (!f) return 1;
    for (const std::string& l : lines) std::fprintf(f, "%s\n", l.c_str());
    std::fclose(f);
  }
  FieldState& field = Field;
  field.width = kW, field.height = kH, field.squaresWide = kW / 32, field.squaresHigh = kH / 32;
  field.backgroundLayer.assign(size_t(kW) * kH, 223);
  field.dirty.assign(size_t(kW / 32) * (kH / 32), 0);
  std::vector<Text> texts;
  for (const std::string& l : lines) texts.emplace_back(l);
  double best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kLines; ++i) {
      // Rows of 16 pixels from the top, the cell's lower left corner given.
      int32_t y = kH - 16 - (i % 30) * 16;
      DrawFieldText(texts[size_t(i)], 0, 0, y, 0, 0, 0, FontRequest{});
    }
    best = std::min(best, Ms(t0));
  }
  size_t inked = 0;
  for (uint8_t p : field.backgroundLayer) inked += p != 223;
  if (inked == 0) return 2;
  std::printf("%.3f\n", best);
  ResetFontCache();
  ResetFieldText();
  return 0;
}
