// Flood fill of a 640 x 480 maze and 10,000 one-pixel lines of random
// ends, best of a number of rounds each; writes the maze and the line ends
// so that the peer draws the same. Usage: bench_drawing ROUNDS [MAZE LINES]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "field/pen.h"

using namespace tobik;

namespace {

constexpr int32_t kW = 640, kH = 480, kLines = 10000;

// A serpentine: walls on every other column, open at alternate ends, and
// every fourth wall with a window in the middle.
std::vector<uint8_t> Maze() {
  std::vector<uint8_t> m(size_t(kW) * kH, 7);
  for (int32_t x = 1; x < kW; x += 2)
    for (int32_t y = 0; y < kH; ++y) {
      bool gap = (x / 2) % 2 == 0 ? y == kH - 1 : y == 0;
      if ((x / 2) % 4 == 3 && y >= 200 && y < 210) gap = true;
      if (!gap) m[size_t(y) * kW + x] = 3;
    }
  return m;
}

void NoSpan(int64_t, int64_t, int64_t, void*) {}

double Ms(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  std::vector<uint8_t> maze = Maze();
  std::vector<int32_t> ends;
  uint32_t seed = 12345;
  auto next = [&](int32_t n) {
    seed = seed * 1103515245u + 12345u;
    return int32_t((seed >> 8) % uint32_t(n));
  };
  for (int i = 0; i < kLines; ++i) ends.insert(ends.end(), {next(kW), next(kH), next(kW), next(kH)});
  if (argc > 3) {
    FILE* f = std::fopen(argv[2], "wb");
    FILE* g = std::fopen(argv[3], "w");
    if (!f || !g) return 1;
    // Rows from the top for the peer.
    for (int32_t y = kH - 1; y >= 0; --y) std::fwrite(&maze[size_t(y) * kW], 1, kW, f);
    for (size_t i = 0; i < ends.size(); i += 4)
      std::fprintf(g, "%d %d %d %d\n", ends[i], kH - 1 - ends[i + 1], ends[i + 2], kH - 1 - ends[i + 3]);
    std::fclose(f);
    std::fclose(g);
  }
  double fill = 1e9, lines = 1e9;
  std::vector<uint8_t> layer(maze.size());
  for (int r = 0; r < rounds; ++r) {
    layer = maze;
    Canvas c{layer.data(), kW, kH};
    auto t0 = std::chrono::steady_clock::now();
    FloodFill(c, 9, 0, 0, NoSpan, nullptr);
    fill = std::min(fill, Ms(t0));
    if (layer[0] != 9) return 1;
    t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < ends.size(); i += 4) PenLine(c, 5, 1, ends[i], ends[i + 1], ends[i + 2], ends[i + 3]);
    lines = std::min(lines, Ms(t0));
  }
  std::printf("%.3f %.3f\n", fill, lines);
  return 0;
}
