// The size a picture is scaled down to: a bound of at most W x H pixels, as
// given on the command line ("64x36", "64x", "x36"), and the size that fits a
// picture within it.
#pragma once

#include <optional>
#include <string_view>

namespace pixelvane {

// The most pixels a scaled picture may have on each side; 0 leaves that side
// unbounded. At least one side is bounded.
struct SizeBound {
  int width = 0;
  int height = 0;

  friend bool operator==(const SizeBound&, const SizeBound&) = default;
};

struct PictureSize {
  int width = 1;
  int height = 1;

  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// "WxH", "Wx" or "xH": decimal digits from 1 up, an "x" (or "X") between or
// after or before them. Nothing else: no signs, spaces or zero sides.
std::optional<SizeBound> parseSizeBound(std::string_view text);

// The size of a width x height picture (both at least 1) fitted within
// `bound` with its aspect ratio kept: the side whose bound is the tighter
// one gets that bound exactly, the other is rounded to the nearest whole
// pixel (halves up) and at least 1. A picture already within the bound
// keeps its size: it is never enlarged.
PictureSize fittedSize(int width, int height, SizeBound bound);

}  // namespace pixelvane
