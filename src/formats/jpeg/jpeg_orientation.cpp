#include "jpeg_orientation.h"

#include <algorithm>
#include <cstddef>

namespace pixelvane::jpeg_detail {

void placeRow(Picture& upright, Orientation o, std::uint32_t y, const Pixel* row,
              std::uint32_t width, std::uint32_t height) {
  Pixel* const out = upright.pixels().data();
  const std::size_t w = width;
  const std::size_t h = height;
  // Along the stored row, each pixel moves by `step` in the upright picture,
  // starting at `start`.
  std::size_t start = 0;
  std::ptrdiff_t step = 1;
  switch (o) {
    case Orientation::Upright:
      std::copy_n(row, w, out + y * w);
      return;
    case Orientation::Mirrored:
      std::reverse_copy(row, row + w, out + y * w);
      return;
    case Orientation::UpsideDown:
      std::reverse_copy(row, row + w, out + (h - 1 - y) * w);
      return;
    case Orientation::Flipped:
      std::copy_n(row, w, out + (h - 1 - y) * w);
      return;
    // The upright picture is h pixels wide: stored row y becomes a column.
    case Orientation::Transposed:  // (x, y) -> (y, x)
      start = y;
      step = static_cast<std::ptrdiff_t>(h);
      break;
    case Orientation::TurnedRight:  // (x, y) -> (h - 1 - y, x)
      start = h - 1 - y;
      step = static_cast<std::ptrdiff_t>(h);
      break;
    case Orientation::Transversed:  // (x, y) -> (h - 1 - y, w - 1 - x)
      start = (w - 1) * h + (h - 1 - y);
      step = -static_cast<std::ptrdiff_t>(h);
      break;
    case Orientation::TurnedLeft:  // (x, y) -> (y, w - 1 - x)
      start = (w - 1) * h + y;
      step = -static_cast<std::ptrdiff_t>(h);
      break;
  }
  Pixel* at = out + start;
  for (std::size_t x = 0; x < w; ++x, at += step) *at = row[x];
}

}  // namespace pixelvane::jpeg_detail
