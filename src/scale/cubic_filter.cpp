#include "cubic_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "area_filter.h"
#include "srgb.h"

namespace pixelvane {

namespace {

// The Mitchell-Netravali cubic with B = C = 1/3, zero from 2 on.
double mitchell(double x) {
  x = std::abs(x);
  if (x < 1) return ((7 * x - 12) * x * x + 16.0 / 3) / 6;
  if (x < 2) return (((-7.0 / 3 * x + 12) * x - 20) * x + 32.0 / 3) / 6;
  return 0;
}

// What one output pixel takes from the source along one axis: `count`
// pixels from `first`, with their weights from `weightsAt` in the table.
struct Taps {
  std::size_t first = 0;
  std::size_t count = 0;
  std::size_t weightsAt = 0;
};

struct AxisFilter {
  std::vector<Taps> taps;
  std::vector<float> weights;
  std::size_t widest = 0;  // the most taps of any output pixel
};

// The taps of `to` output pixels over `from` source pixels. Output pixel i
// is centred at (i + 1/2) * from / to in the source, whose pixel j is
// centred at j + 1/2; when shrinking, the cubic is widened by the scale, so
// that it spans 4 * from / to source pixels. Taps beyond the edges count as
// the edge pixel, and each pixel's weights sum to 1.
AxisFilter axisFilter(int from, int to) {
  const double scale = static_cast<double>(from) / to;
  const double stretch = std::max(1.0, scale);
  const double radius = 2 * stretch;
  const auto last = static_cast<std::int64_t>(from) - 1;
  AxisFilter filter;
  filter.taps.resize(static_cast<std::size_t>(to));
  std::vector<double> sums;
  for (std::size_t i = 0; i < filter.taps.size(); ++i) {
    const double centre = (static_cast<double>(i) + 0.5) * scale;
    const auto low = static_cast<std::int64_t>(std::floor(centre - radius));
    const auto high = static_cast<std::int64_t>(std::ceil(centre + radius));
    const std::int64_t first = std::clamp<std::int64_t>(low, 0, last);
    Taps& taps = filter.taps[i];
    taps.first = static_cast<std::size_t>(first);
    taps.count = static_cast<std::size_t>(std::clamp<std::int64_t>(high, 0, last) - first + 1);
    taps.weightsAt = filter.weights.size();
    filter.weights.resize(taps.weightsAt + taps.count, 0.0F);
    sums.assign(taps.count, 0.0);
    double total = 0;
    for (std::int64_t j = low; j <= high; ++j) {
      const double weight = mitchell((static_cast<double>(j) + 0.5 - centre) / stretch);
      sums[static_cast<std::size_t>(std::clamp<std::int64_t>(j, 0, last) - first)] += weight;
      total += weight;
    }
    for (std::size_t k = 0; k < taps.count; ++k) {
      filter.weights[taps.weightsAt + k] = static_cast<float>(sums[k] / total);
    }
    filter.widest = std::max(filter.widest, taps.count);
  }
  return filter;
}

// A pixel in linear light: the colours (times the Alpha's weight when
// weighed) and the weight.
using Linear = std::array<float, 4>;

// The weight of an Alpha value is a little above its share of 255, so that
// an output pixel over nothing but Alpha 0 still gets a colour: the one of
// the pixels beneath it, as with the area filter.
constexpr float kLeastWeight = 1.0F / 65536;

template <bool kWeighAlpha>
class Cubic {
 public:
  Cubic(const Picture& picture, PictureSize size)
      : picture_(picture),
        columns_(axisFilter(picture.width(), size.width)),
        rows_(axisFilter(picture.height(), size.height)),
        width_(static_cast<std::size_t>(size.width)),
        ring_(std::min(rows_.widest, static_cast<std::size_t>(picture.height())) * width_) {
    const std::array<double, 256>& linear = linearOfSrgb();
    for (std::size_t v = 0; v < 256; ++v) {
      linear_[v] = static_cast<float>(linear[v]);
      weight_[v] = static_cast<float>(v) / 255 + kLeastWeight;
    }
  }

  void run(Picture& scaled) {
    Pixel* out = scaled.pixels().data();
    const std::size_t ringRows = ring_.size() / width_;
    std::size_t nextRow = 0;  // the next source row to filter across
    for (const Taps& taps : rows_.taps) {
      nextRow = std::max(nextRow, taps.first);
      for (; nextRow < taps.first + taps.count; ++nextRow) {
        filterRow(nextRow, &ring_[(nextRow % ringRows) * width_]);
      }
      for (std::size_t x = 0; x < width_; ++x) {
        Linear sum{};
        for (std::size_t k = 0; k < taps.count; ++k) {
          const float weight = rows_.weights[taps.weightsAt + k];
          const Linear& value = ring_[((taps.first + k) % ringRows) * width_ + x];
          for (std::size_t c = 0; c < sum.size(); ++c) sum[c] += weight * value[c];
        }
        *out++ = result(sum);
      }
    }
  }

 private:
  Linear linearOf(const Pixel& pixel) const {
    if constexpr (kWeighAlpha) {
      const float weight = weight_[pixel.alpha];
      return {linear_[pixel.red] * weight, linear_[pixel.green] * weight,
              linear_[pixel.blue] * weight, weight};
    } else {
      return {linear_[pixel.red], linear_[pixel.green], linear_[pixel.blue], 0};
    }
  }

  // Source row `y` filtered across into `into`, one value per output column.
  void filterRow(std::size_t y, Linear* into) const {
    const std::span<const Pixel> row = picture_.row(static_cast<int>(y));
    for (const Taps& taps : columns_.taps) {
      Linear sum{};
      for (std::size_t k = 0; k < taps.count; ++k) {
        const float weight = columns_.weights[taps.weightsAt + k];
        const Linear value = linearOf(row[taps.first + k]);
        for (std::size_t c = 0; c < sum.size(); ++c) sum[c] += weight * value[c];
      }
      *into++ = sum;
    }
  }

  // The cubic's lobes may take a sum below 0 or past 1: the ends hold it.
  static Pixel result(const Linear& sum) {
    if constexpr (kWeighAlpha) {
      const float weight = std::max(sum[3], kLeastWeight);
      const double opacity = std::clamp((sum[3] - kLeastWeight) * 255.0, 0.0, 255.0);
      return {srgbOfLinear(sum[0] / weight), srgbOfLinear(sum[1] / weight),
              srgbOfLinear(sum[2] / weight), static_cast<std::uint8_t>(std::lround(opacity))};
    } else {
      return {srgbOfLinear(sum[0]), srgbOfLinear(sum[1]), srgbOfLinear(sum[2]), 0};
    }
  }

  const Picture& picture_;
  AxisFilter columns_;
  AxisFilter rows_;
  std::size_t width_;
  // The source rows filtered across that the output rows under way take,
  // each at its row number modulo the ring's rows.
  std::vector<Linear> ring_;
  std::array<float, 256> linear_{};
  std::array<float, 256> weight_{};
};

// The size the area filter brings `picture` to before the cubic.
PictureSize cubicSource(const Picture& picture, PictureSize size) {
  const auto side = [](int from, int to) {
    return static_cast<int>(std::min<std::int64_t>(from, std::int64_t{to} * kMostCubicShrink));
  };
  return {side(picture.width(), size.width), side(picture.height(), size.height)};
}

std::optional<Picture> cubic(const Picture& picture, PictureSize size, bool weighAlpha) {
  std::optional<Picture> scaled = Picture::unfilled(size.width, size.height);
  if (!scaled) return std::nullopt;
  try {
    if (weighAlpha) {
      Cubic<true>(picture, size).run(*scaled);
    } else {
      Cubic<false>(picture, size).run(*scaled);
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return scaled;
}

}  // namespace

std::optional<Picture> cubicInLinearLight(const Picture& picture, PictureSize size,
                                          bool weighAlpha) {
  const PictureSize between = cubicSource(picture, size);
  if (between.width == picture.width() && between.height == picture.height()) {
    return cubic(picture, size, weighAlpha);
  }
  const std::optional<Picture> reduced = areaAverage(picture, between, weighAlpha);
  if (!reduced) return std::nullopt;
  return cubic(*reduced, size, weighAlpha);
}

}  // namespace pixelvane
