// The image codec against libpng on the same pixels: a 640 x 480 field of
// 32 x 32 icons, and 200 distinct icons each on its own. PNGs are 8-bit
// palette images at libpng's default compression. bench/run prints the
// codec's time as a ratio to libpng's and the compressed sizes.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/image_codec.h"
#include "graphics/palette.h"

namespace {

using namespace tobik;
using Bytes = std::vector<uint8_t>;

// Pixels are one-byte palette indices, rows packed with no padding, so both codecs take the width
// as the distance between rows.
struct Image {
  int width, height;
  Bytes pixels;
};

// An icon as drawn by hand: shaded bands of one hue with some grain, a
// figure with a black outline, sometimes on a transparent background.
void DrawIcon(uint8_t* p, int stride, uint32_t seed) {
  std::mt19937 random(seed);
  auto below = [&](int n) { return int(random() % uint32_t(n)); };
  // The bases run from 2 to 2 + 6 * 34 = 206, and shading or grain adds at most 5. Colours
  // therefore stay within 2..211, clear of 0 for the transparent background and 223 for the
  // outline.
  int hue = 2 + 6 * below(35), figureHue = 2 + 6 * below(35);
  bool transparent = below(4) == 0;
  int shape = below(4), cx = 8 + below(16), cy = 8 + below(16), radius = 5 + below(8);
  // Coordinates outside the tile are valid here: the test is pure arithmetic. A figure cut off by
  // the tile's border gets no outline along the cut, because the neighbour beyond it still counts
  // as inside.
  auto inside = [&](int x, int y) {
    int dx = x - cx, dy = y - cy;
    switch (shape) {
      case 0: return dx * dx + dy * dy <= radius * radius;
      case 1: return std::abs(dx) <= radius && std::abs(dy) <= radius / 2 + 2;
      // A triangle: with radius 8 the half width grows from 0 at dy = -8 to 8 at dy = 8.
      case 2: return dy >= -radius && dy <= radius && std::abs(dx) <= (dy + radius) / 2;
      default: return dx * dx + dy * dy <= radius * radius && dx * dx + dy * dy >= (radius - 3) * (radius - 3);
    }
  };
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Bands of three shades: y = 13, x = 25 gives (2 + 2) % 3 = 1, so hue + 1.
      int v = transparent ? 0 : hue + (y / 6 + x / 11) % 3;
      if (!transparent && below(10) == 0) v = hue + below(6);
      if (inside(x, y)) {
        bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
        v = edge ? 223 : figureHue + (x + y < cx + cy ? 0 : 2);
        if (!edge && below(16) == 0) v = figureHue + below(6);
      }
      p[y * stride + x] = uint8_t(v);
    }
}

// A field of 20 x 15 tiles from a set of 40 icons.
std::vector<Image> FieldImages() {
  Image field{640, 480, Bytes(640 * 480)};
  // The fixed seed makes the field the same in every run, so sizes and times can be compared
  // between runs.
  std::mt19937 random(3);
  for (int ty = 0; ty < 15; ++ty)
    for (int tx = 0; tx < 20; ++tx) DrawIcon(&field.pixels[size_t(ty * 32 * 640 + tx * 32)], 640, random() % 40);
  return {field};
}

std::vector<Image> IconImages() {
  std::vector<Image> icons;
  // Seeds 1000 to 1199 do not overlap the field's seeds 0 to 39.
  for (uint32_t i = 0; i < 200; ++i) {
    icons.push_back({32, 32, Bytes(32 * 32)});
    DrawIcon(icons.back().pixels.data(), 32, 1000 + i);
  }
  return icons;
}

const std::vector<Image>& ImagesOf(int set) {
  // Both sets are built on the first call, whichever is asked for. The benchmarks call this before
  // their timed loops, so drawing is not measured, and the references stay valid between
  // benchmarks.
  static const std::vector<Image> field = FieldImages(), icons = IconImages();
  return set == 0 ? field : icons;
}

// Codec and Png offer the same static Encode and Decode, which lets the benchmark templates take
// either as F.
struct Codec {
  static Bytes Encode(const Image& image) {
    // The buffer starts at the bound for the worst case and is then cut to the length
    // CompressImage returns.
    Bytes out(CompressedImageBound(int32_t(image.pixels.size())));
    out.resize(CompressImage(out.data(), image.pixels.data(), int32_t(image.pixels.size()), image.width));
    return out;
  }
  static void Decode(const Bytes& stream, const Image& image, uint8_t* out) {
    DecompressImage(out, stream.data(), stream.size(), int32_t(image.pixels.size()), image.width);
  }
};

struct Png {
  struct Reader {
    const Bytes* file;
    size_t pos;
  };

  // libpng requires that an error handler does not return. Aborting meets that without setjmp in
  // Encode and Decode.
  static void Fail(png_structp, png_const_charp message) {
    std::fprintf(stderr, "libpng: %s\n", message);
    std::abort();
  }
  static void Write(png_structp png, png_bytep data, size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
  }
  // Nothing is buffered here, but a function is still passed: given null, libpng would use its
  // default flush, which takes the io pointer for a FILE.
  static void Flush(png_structp) {}
  static void Read(png_structp png, png_bytep data, size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // pos never exceeds the file's size, so the subtraction cannot wrap.
    if (n > r->file->size() - r->pos) Fail(png, "read past the file");
    std::memcpy(data, r->file->data() + r->pos, n);
    r->pos += n;
  }

  static Bytes Encode(const Image& image) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, Write, Flush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[kPaletteSize];
    for (int i = 0; i < kPaletteSize; ++i)
      palette[i] = {StandardPalette[i].r, StandardPalette[i].g, StandardPalette[i].b};
    // A palette image needs its PLTE before png_write_info, which writes the header chunks ahead
    // of the rows.
    png_set_PLTE(png, info, palette, kPaletteSize);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) png_write_row(png, &image.pixels[size_t(y * image.width)]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
  }
  static void Decode(const Bytes& file, const Image& image, uint8_t* out) {
    Reader reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &reader, Read);
    png_read_info(png, info);
    // No transformations are set, so each row arrives as width bytes of raw palette indices,
    // directly comparable with the source pixels.
    for (int y = 0; y < image.height; ++y) png_read_row(png, out + y * image.width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
  }
};

size_t PixelsOf(const std::vector<Image>& images) {
  size_t n = 0;
  for (const Image& i : images) n += i.pixels.size();
  return n;
}

template <class F, int kSet>
void BM_Encode(benchmark::State& state) {
  const std::vector<Image>& images = ImagesOf(kSet);
  size_t bytes = 0;
  for (auto _ : state) {
    // Reset on each iteration, so the counter reports the size of one pass over the set, not a sum
    // over iterations.
    bytes = 0;
    for (const Image& image : images) bytes += F::Encode(image).size();
  }
  state.counters["compressed"] = double(bytes);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(PixelsOf(images)));
}

template <class F, int kSet>
void BM_Decode(benchmark::State& state) {
  const std::vector<Image>& images = ImagesOf(kSet);
  std::vector<Bytes> blocks;
  size_t bytes = 0;
  for (const Image& image : images) {
    // Encoding happens ahead of the timed loop, so only decoding is measured.
    blocks.push_back(F::Encode(image));
    bytes += blocks.back().size();
  }
  // One buffer serves the whole set, which requires that its images all have the same size; the
  // comparison below also relies on this.
  Bytes out(images[0].pixels.size());
  for (auto _ : state) {
    for (size_t i = 0; i < images.size(); ++i) {
      F::Decode(blocks[i], images[i], out.data());
      benchmark::DoNotOptimize(out.data());
    }
  }
  // The round trip is checked after the timed loop, so the comparison costs no measured time.
  for (size_t i = 0; i < images.size(); ++i) {
    F::Decode(blocks[i], images[i], out.data());
    if (std::memcmp(out.data(), images[i].pixels.data(), out.size()) != 0) state.SkipWithError("decoded pixels differ");
  }
  state.counters["compressed"] = double(bytes);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(PixelsOf(images)));
}

constexpr int kField = 0, kIcons = 1;
BENCHMARK_TEMPLATE(BM_Decode, Codec, kField);
BENCHMARK_TEMPLATE(BM_Decode, Png, kField);
BENCHMARK_TEMPLATE(BM_Encode, Codec, kField);
BENCHMARK_TEMPLATE(BM_Encode, Png, kField);
BENCHMARK_TEMPLATE(BM_Decode, Codec, kIcons);
BENCHMARK_TEMPLATE(BM_Decode, Png, kIcons);
BENCHMARK_TEMPLATE(BM_Encode, Codec, kIcons);
BENCHMARK_TEMPLATE(BM_Encode, Png, kIcons);

}  // namespace

int main(int argc, char** argv) {
  // Must precede the benchmarks, as Png::Encode copies StandardPalette into each file. The pixel
  // check compares indices and would not notice a wrong palette.
  tobik::BuildStandardPalette();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
