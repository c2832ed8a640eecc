#include "graphics/picture_resample.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tobik {

namespace {

double Mitchell(double t) {
  t = std::fabs(t);
  if (t < 1) return (7 * t * t * t - 12 * t * t + 16.0 / 3) / 6;
  if (t < 2) return (-7.0 / 3 * t * t * t + 12 * t * t - 20 * t + 32.0 / 3) / 6;
  return 0;
}

// The source positions and weights of every output position of one pass.
struct PassWeights {
  std::vector<int32_t> first, count;  // per output position
  std::vector<int32_t> start;         // its first weight in `weights`
  std::vector<double> weights;
};

PassWeights WeightsOf(int32_t from, int32_t to) {
  PassWeights p;
  double scale = double(to) / from;
  double stretch = scale < 1 ? 1 / scale : 1;
  double support = 2 * stretch + 0.0000001;
  p.first.resize(size_t(to));
  p.count.resize(size_t(to));
  p.start.resize(size_t(to));
  for (int32_t i = 0; i < to; ++i) {
    double centre = i / scale;
    int64_t lo = std::max<int64_t>(0, std::llrint(centre - support));
    int64_t hi = std::min<int64_t>(from - 1, std::llrint(centre + support));
    size_t at = p.weights.size();
    double sum = 0;
    for (int64_t k = lo; k <= hi; ++k) {
      double w = Mitchell((double(k) - centre) / stretch) / stretch;
      p.weights.push_back(w);
      sum += w;
    }
    if (sum != 0 && sum != 1)
      for (size_t k = at; k < p.weights.size(); ++k) p.weights[k] /= sum;
    p.first[size_t(i)] = int32_t(lo);
    p.count[size_t(i)] = int32_t(std::max<int64_t>(0, hi - lo + 1));
    p.start[size_t(i)] = int32_t(at);
  }
  return p;
}

inline uint8_t ByteOf(double v) { return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

// Five weighted sums to the pixel's bytes; colours beside transparent or
// shadow pixels are brightened so that they keep their brightness.
inline void StorePixel(const double* sum, uint8_t* out) {
  double p = sum[3] + sum[4];
  double lift = p > 0.0001 && p < 254 ? std::sqrt(1 / (1 - p / 255)) : 1;
  out[0] = ByteOf(sum[0] * lift);
  out[1] = ByteOf(sum[1] * lift);
  out[2] = ByteOf(sum[2] * lift);
  out[3] = ByteOf(sum[3]);
  out[4] = ByteOf(sum[4]);
}

ExpandedImage HorizontalPass(const ExpandedImage& in, int32_t width) {
  ExpandedImage out;
  out.width = width;
  out.height = in.height;
  out.bytes.resize(size_t(width) * size_t(in.height) * kExpandedBytes);
  PassWeights p = WeightsOf(in.width, width);
  for (int32_t y = 0; y < in.height; ++y) {
    const uint8_t* row = in.bytes.data() + size_t(y) * size_t(in.width) * kExpandedBytes;
    uint8_t* o = out.bytes.data() + size_t(y) * size_t(width) * kExpandedBytes;
    for (int32_t x = 0; x < width; ++x, o += kExpandedBytes) {
      double sum[kExpandedBytes] = {0, 0, 0, 0, 0};
      const double* w = p.weights.data() + p.start[size_t(x)];
      const uint8_t* s = row + size_t(p.first[size_t(x)]) * kExpandedBytes;
      for (int32_t k = 0; k < p.count[size_t(x)]; ++k, s += kExpandedBytes)
        for (int c = 0; c < kExpandedBytes; ++c) sum[c] += w[k] * s[c];
      StorePixel(sum, o);
    }
  }
  return out;
}

ExpandedImage VerticalPass(const ExpandedImage& in, int32_t height) {
  ExpandedImage out;
  out.width = in.width;
  out.height = height;
  size_t rowBytes = size_t(in.width) * kExpandedBytes;
  out.bytes.resize(rowBytes * size_t(height));
  PassWeights p = WeightsOf(in.height, height);
  std::vector<double> sum(rowBytes);
  for (int32_t y = 0; y < height; ++y) {
    std::fill(sum.begin(), sum.end(), 0.0);
    const double* w = p.weights.data() + p.start[size_t(y)];
    for (int32_t k = 0; k < p.count[size_t(y)]; ++k) {
      const uint8_t* s = in.bytes.data() + size_t(p.first[size_t(y)] + k) * rowBytes;
      double wk = w[k];
      for (size_t i = 0; i < rowBytes; ++i) sum[i] += wk * s[i];
    }
    uint8_t* o = out.bytes.data() + size_t(y) * rowBytes;
    for (size_t i = 0; i < rowBytes; i += kExpandedBytes) StorePixel(&sum[i], o + i);
  }
  return out;
}

}  // namespace

ExpandedImage ResampleImage(const ExpandedImage& image, int32_t width, int32_t height) {
  ExpandedImage first, second;
  const ExpandedImage* at = &image;
  if (height < image.height) {
    first = VerticalPass(*at, height);
    at = &first;
  }
  if (width != at->width) {
    second = HorizontalPass(*at, width);
    at = &second;
  }
  if (height != at->height) return VerticalPass(*at, height);
  return at == &image ? image : std::move(*const_cast<ExpandedImage*>(at));
}

}  // namespace tobik
