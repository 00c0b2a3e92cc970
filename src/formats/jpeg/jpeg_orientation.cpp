#include "jpeg_orientation.h"

#include <algorithm>
#include <cstddef>

namespace pixelvane::jpeg_detail {

namespace {

bool turnsAQuarter(Orientation o) {
  return o == Orientation::Transposed || o == Orientation::TurnedRight ||
         o == Orientation::Transversed || o == Orientation::TurnedLeft;
}

}  // namespace

std::size_t bandRowsFor(Orientation o, std::uint32_t width) {
  if (!turnsAQuarter(o)) return 1;
  const std::size_t rowBytes = std::size_t{width} * sizeof(Pixel);
  return std::clamp<std::size_t>(kMostBandBytes / rowBytes, 1, kBandRows);
}

void placeRows(Picture& upright, Orientation o, std::uint32_t y, std::uint32_t count,
               const Pixel* rows, std::uint32_t width, std::uint32_t height) {
  Pixel* const out = upright.pixels().data();
  const std::size_t w = width;
  const std::size_t h = height;
  if (!turnsAQuarter(o)) {
    for (std::size_t k = 0; k < count; ++k) {
      const Pixel* const row = rows + k * w;
      const std::size_t stored = y + k;
      switch (o) {
        case Orientation::Mirrored:
          std::reverse_copy(row, row + w, out + stored * w);
          break;
        case Orientation::UpsideDown:
          std::reverse_copy(row, row + w, out + (h - 1 - stored) * w);
          break;
        case Orientation::Flipped:
          std::copy_n(row, w, out + (h - 1 - stored) * w);
          break;
        default:  // Upright
          std::copy_n(row, w, out + stored * w);
          break;
      }
    }
    return;
  }
  // The upright picture is h pixels wide, and stored row y + k is a column
  // of it. Stored pixel x of the band's rows lands in one upright row, as a
  // run of `count` pixels that goes right from column y, or left from column
  // h - 1 - y when the turn reverses the stored rows' order (`down`).
  const bool flipsColumns = o == Orientation::Transversed || o == Orientation::TurnedLeft;
  const bool down = o == Orientation::TurnedRight || o == Orientation::Transversed;
  for (std::size_t x = 0; x < w; ++x) {
    const std::size_t uprightRow = flipsColumns ? w - 1 - x : x;
    Pixel* const line = out + uprightRow * h;
    const Pixel* from = rows + x;
    if (down) {
      Pixel* at = line + (h - 1 - y);  // (x, y) -> (h - 1 - y, ...)
      for (std::size_t k = 0; k < count; ++k, from += w) *at-- = *from;
    } else {
      Pixel* at = line + y;  // (x, y) -> (y, ...)
      for (std::size_t k = 0; k < count; ++k, from += w) *at++ = *from;
    }
  }
}

}  // namespace pixelvane::jpeg_detail
