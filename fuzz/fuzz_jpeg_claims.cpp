// Fuzz target: JPEG images that claim large pictures. The input chooses
// the claimed size (up to 32768 x 32768 and beyond), the kind of frame
// (baseline, progressive, arithmetic), the components and their sampling,
// how many comment segments pad the file and how many scans it has; the
// rest of the input is the coded data. Every claim must be refused or read
// within the memory and time limits of the fuzzer; what is read has the
// size claimed.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/memory.h"
#include "graphics/jpeg_images.h"
#include "graphics/palette.h"

namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}

void Segment(std::vector<uint8_t>& v, uint8_t marker, const std::vector<uint8_t>& body) {
  v.push_back(0xFF);
  v.push_back(marker);
  Put16(v, uint32_t(body.size() + 2));
  v.insert(v.end(), body.begin(), body.end());
}

// The standard luminance DC table, and an AC table of one code ("0": an
// end of block, or a run of one in a progressive scan).
const uint8_t kDcBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!tobik::MemInit()) return 1;
  tobik::BuildPaletteTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tobik;
  if (size < 8) return 0;
  // Sides: mostly large, 1 to 65535.
  uint32_t width = uint32_t(data[0]) << 8 | data[1], height = uint32_t(data[2]) << 8 | data[3];
  if (width == 0) width = 32768;
  if (height == 0) height = 32768;
  uint8_t kind = data[4] % 3;  // baseline, progressive, arithmetic
  uint8_t components = data[5] & 1 ? 3 : 1;
  uint8_t sampling = (data[5] >> 1) & 1 ? 0x22 : 0x11;
  uint8_t comments = data[6] % 8;
  uint32_t scans = 1 + data[7] % 16 * (data[7] >= 0xF0 ? 64 : 1);
  const uint8_t* coded = data + 8;
  size_t codedSize = size - 8;

  std::vector<uint8_t> f = {0xFF, 0xD8};
  for (uint8_t k = 0; k < comments; ++k) Segment(f, 0xFE, std::vector<uint8_t>(60000, 'x'));
  std::vector<uint8_t> quant(65, 1);
  quant[0] = 0;
  Segment(f, 0xDB, quant);
  std::vector<uint8_t> frame = {8};
  Put16(frame, height);
  Put16(frame, width);
  frame.push_back(components);
  for (uint8_t c = 0; c < components; ++c) {
    frame.push_back(uint8_t(c + 1));
    frame.push_back(c == 0 ? sampling : 0x11);
    frame.push_back(0);
  }
  Segment(f, kind == 0 ? 0xC0 : kind == 1 ? 0xC2 : 0xC9, frame);
  if (kind != 2) {
    std::vector<uint8_t> dc = {0x00};
    dc.insert(dc.end(), kDcBits, kDcBits + 16);
    for (uint8_t v = 0; v < 12; ++v) dc.push_back(v);
    Segment(f, 0xC4, dc);
    std::vector<uint8_t> ac = {0x10, 1};
    ac.resize(17, 0);
    ac.push_back(0);
    Segment(f, 0xC4, ac);
  }
  // The coded data shared out among the scans: the first covers every
  // component's first coefficients, the others (progressive) one band of
  // the first component.
  size_t share = codedSize / scans;
  for (uint32_t s = 0; s < scans; ++s) {
    std::vector<uint8_t> header;
    if (s == 0) {
      header.push_back(components);
      for (uint8_t c = 0; c < components; ++c) {
        header.push_back(uint8_t(c + 1));
        header.push_back(0x00);
      }
      header.push_back(0);
      header.push_back(kind == 1 ? 0 : 63);
      header.push_back(0);
    } else {
      header = {1, 1, 0x00, 1, 63, 0};
    }
    Segment(f, 0xDA, header);
    const uint8_t* part = coded + s * share;
    size_t n = s + 1 == scans ? codedSize - s * share : share;
    for (size_t i = 0; i < n; ++i) {
      f.push_back(part[i]);
      if (part[i] == 0xFF) f.push_back(0x00);
    }
    if (kind != 1) break;
  }
  f.push_back(0xFF);
  f.push_back(0xD9);

  BgrImage image;
  size_t end = 0;
  if (!DecodeJpeg(f.data(), f.size(), image, end)) {
    if (image.bgr) std::abort();
    return 0;
  }
  if (!image.bgr || uint32_t(image.width) != width || uint32_t(image.height) != height || end > f.size()) std::abort();
  return 0;
}
