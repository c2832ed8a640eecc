// JPEG decoding of the runtime, timed: the image decoded to 24-bit pixels
// (what djpeg does), those pixels diffused to the palette, and read whole through the input file to a palette
// picture (decoding and error diffusion). Best of the runs, in ms, for
// bench/pictures/run to set beside djpeg's own time.
// Usage: bench_jpeg FILE.jpg [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/languages.h"
#include "base/memory.h"
#include "graphics/jpeg_images.h"
#include "graphics/palette.h"
#include "graphics/picture_files.h"
#include "graphics/true_colour.h"
#include "system/file_names.h"
#include "system/files.h"

using namespace tobik;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  MemInit();
  ResetLanguages();
  BuildPaletteTables();
  NearestColours();
  std::string path = argv[1];
  int runs = argc > 2 ? std::atoi(argv[2]) : 20;
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

  double decode = 1e9, diffuse = 1e9, read = 1e9;
  uint64_t check = 0;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    BgrImage image;
    size_t end = 0;
    if (!DecodeJpeg(bytes.data(), bytes.size(), image, end)) return 1;
    auto t1 = Clock::now();
    decode = std::min(decode, Ms(t0, t1));
    check += image.bgr[size_t(i) % 1000];
    Picture p = PictureOfBgr(image);
    auto t2 = Clock::now();
    diffuse = std::min(diffuse, Ms(t1, t2));
    check += p.Pixels()[size_t(i) % 1000];
  }
  size_t slash = path.rfind('/');
  SetDriveDirectory('B', slash == std::string::npos ? "." : path.substr(0, slash));
  std::string name = "B:\\" + path.substr(slash == std::string::npos ? 0 : slash + 1);
  SetInputName(Text(name));
  for (int i = 0; i < runs; ++i) {
    Files.inputPos = 0;
    auto t0 = Clock::now();
    Picture p = ReadPictureFile();
    auto t1 = Clock::now();
    if (Files.fileError || p.IsEmpty()) return 1;
    read = std::min(read, Ms(t0, t1));
    check += p.Pixels()[size_t(i) % 1000];
  }
  std::printf("decode %.3f\ndiffuse %.3f\nread %.3f\n", decode, diffuse, read);
  std::fprintf(stderr, "check %llu\n", static_cast<unsigned long long>(check));
}
