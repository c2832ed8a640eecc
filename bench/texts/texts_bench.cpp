// Text work of the runtime, timed: a text built by repeated concatenation,
// and a million numbers formatted and parsed. bench/run compares the times
// with the same work in CPython and Lua (texts.py, texts.lua).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/number_text.h"
#include "engine/text.h"
#include "base/languages.h"
#include "base/memory.h"

using namespace tobik;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

int main() {
  MemInit();
  ResetLanguages();
  SelectLanguage(kRowEnglish);
  const int kAppends = 20000, kNumbers = 1000000;

  auto t0 = Clock::now();
  Text built;
  Text piece("abc", 3);
  for (int i = 0; i < kAppends; ++i) built = Text::Concat(built, piece);
  auto t1 = Clock::now();

  std::vector<Text> texts;
  texts.reserve(kNumbers);
  size_t total = 0;
  for (int i = 1; i <= kNumbers; ++i) {
    texts.emplace_back(FormatNumber(i * 0.37));
    total += size_t(texts.back().Length());
  }
  auto t2 = Clock::now();

  double sum = 0;
  for (const Text& t : texts) sum += ParseNumber(t.View());
  auto t3 = Clock::now();

  std::printf("concat %.3f\nformat %.3f\nparse %.3f\n", Ms(t0, t1), Ms(t1, t2), Ms(t2, t3));
  std::fprintf(stderr, "check %d %zu %.6g\n", built.Length(), total, sum);
}
