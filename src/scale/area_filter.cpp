#include "area_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "srgb.h"

namespace pixelvane {

namespace {

// What one output pixel takes from the source along one axis: the source
// pixels first to last, the first and last perhaps only in part. The
// weights of all of them sum to 1.
struct Span {
  int first;
  int last;
  double firstWeight;
  double innerWeight;  // of each pixel between first and last, wholly covered
  double lastWeight;
};

// The spans of `to` output pixels over `from` source pixels (to <= from).
// Positions are counted in units of 1/to of a source pixel, so that every
// edge is a whole number: output pixel i covers [i * from, (i + 1) * from).
std::vector<Span> spansOf(int from, int to) {
  const auto units = static_cast<std::uint64_t>(to);
  const auto length = static_cast<std::uint64_t>(from);
  std::vector<Span> spans(static_cast<std::size_t>(to));
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const std::uint64_t start = i * length;
    const std::uint64_t end = start + length;
    const std::uint64_t first = start / units;
    const std::uint64_t last = (end - 1) / units;
    Span& span = spans[i];
    span.first = static_cast<int>(first);
    span.last = static_cast<int>(last);
    if (first == last) {
      span.firstWeight = 1;
      continue;
    }
    const auto share = static_cast<double>(length);
    span.firstWeight = static_cast<double>((first + 1) * units - start) / share;
    span.innerWeight = static_cast<double>(units) / share;
    span.lastWeight = static_cast<double>(end - last * units) / share;
  }
  return spans;
}

// Colours in linear light as whole numbers, 1.0 being kLinearOne, and the
// weight of an Alpha v as v * kAlphaStep + 1: whole numbers add up faster
// than doubles. The 1 is a little weight for every pixel however
// transparent, so that an output pixel over nothing but Alpha 0 still gets
// the plain average of their colours; beside any visible pixel it is lost
// in the rounding.
constexpr double kLinearOne = 1 << 20;
constexpr std::uint64_t kAlphaStep = 1 << 8;
// Pixels summed in whole numbers before the sums go into doubles: their
// products (below 2^36) cannot overflow 64 bits in that many.
constexpr std::size_t kChunk = std::size_t{1} << 16;

// The sums of one output pixel: the colours (times the weight of their
// Alpha when weighed) and the weight.
using Sums = std::array<double, 4>;

template <bool kWeighAlpha>
class Weigher {
 public:
  Weigher() {
    const std::array<double, 256>& linear = linearOfSrgb();
    for (std::size_t v = 0; v < 256; ++v) {
      linear_[v] = static_cast<std::uint32_t>(std::lround(linear[v] * kLinearOne));
      alpha_[v] = static_cast<std::uint32_t>(v * kAlphaStep + 1);
    }
  }

  // One source row's sums for every output column into `columns`, each
  // pixel weighted by its share of the column and the row by `rowWeight`.
  void addRow(std::span<const Pixel> row, const std::vector<Span>& spans, double rowWeight,
              std::vector<Sums>& columns) const {
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const Span& span = spans[i];
      const auto first = static_cast<std::size_t>(span.first);
      const auto last = static_cast<std::size_t>(span.last);
      Sums& column = columns[i];
      addPixels(column, row.subspan(first, 1), span.firstWeight * rowWeight);
      if (last == first) continue;
      addPixels(column, row.subspan(first + 1, last - first - 1), span.innerWeight * rowWeight);
      addPixels(column, row.subspan(last, 1), span.lastWeight * rowWeight);
    }
  }

  Pixel result(const Sums& sums) const {
    if constexpr (kWeighAlpha) {
      const double weight = sums[3];
      const double opacity = std::clamp((weight - 1) / kAlphaStep, 0.0, 255.0);
      return {colour(sums[0] / weight), colour(sums[1] / weight), colour(sums[2] / weight),
              static_cast<std::uint8_t>(std::lround(opacity))};
    } else {
      return {colour(sums[0]), colour(sums[1]), colour(sums[2]), 0};
    }
  }

 private:
  static std::uint8_t colour(double sum) { return srgbOfLinear(sum / kLinearOne); }

  // The pixels' sums, each pixel weighted by `weight`, added to `into`.
  void addPixels(Sums& into, std::span<const Pixel> pixels, double weight) const {
    for (std::size_t at = 0; at < pixels.size(); at += kChunk) {
      std::array<std::uint64_t, 4> sums{};
      for (const Pixel& pixel : pixels.subspan(at, std::min(kChunk, pixels.size() - at))) {
        if constexpr (kWeighAlpha) {
          const std::uint64_t a = alpha_[pixel.alpha];
          sums[0] += a * linear_[pixel.red];
          sums[1] += a * linear_[pixel.green];
          sums[2] += a * linear_[pixel.blue];
          sums[3] += a;
        } else {
          sums[0] += linear_[pixel.red];
          sums[1] += linear_[pixel.green];
          sums[2] += linear_[pixel.blue];
        }
      }
      for (std::size_t c = 0; c < into.size(); ++c) {
        into[c] += static_cast<double>(sums[c]) * weight;
      }
    }
  }

  std::array<std::uint32_t, 256> linear_{};
  std::array<std::uint32_t, 256> alpha_{};
};

template <bool kWeighAlpha>
void average(const Picture& picture, Picture& scaled) {
  const Weigher<kWeighAlpha> weigher;
  const std::vector<Span> columns = spansOf(picture.width(), scaled.width());
  const std::vector<Span> rows = spansOf(picture.height(), scaled.height());
  std::vector<Sums> sums(columns.size());
  Pixel* out = scaled.pixels().data();
  for (const Span& span : rows) {
    std::fill(sums.begin(), sums.end(), Sums{});
    for (int y = span.first; y <= span.last; ++y) {
      const double weight = y == span.first  ? span.firstWeight
                            : y == span.last ? span.lastWeight
                                             : span.innerWeight;
      weigher.addRow(picture.row(y), columns, weight, sums);
    }
    for (const Sums& column : sums) *out++ = weigher.result(column);
  }
}

}  // namespace

std::optional<Picture> areaAverage(const Picture& picture, PictureSize size, bool weighAlpha) {
  std::optional<Picture> scaled = Picture::unfilled(size.width, size.height);
  if (!scaled) return std::nullopt;
  try {
    if (weighAlpha) {
      average<true>(picture, *scaled);
    } else {
      average<false>(picture, *scaled);
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return scaled;
}

}  // namespace pixelvane
