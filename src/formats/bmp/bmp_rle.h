// Decoding of run-length encoded pixel data (RLE8 and RLE4) straight into
// the picture's rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bmp_rows.h"
#include "forward_reader.h"
#include "picture.h"

namespace pixelvane {

namespace bmp_detail {

// How the codes ended.
enum class RunLengthEnd {
  Complete,  // an end-of-bitmap code, or the position left the top of the picture
  Cut,       // the data ran out first, after at least one code
  NoCodes,   // the data ran out before the first code
};

// Reads codes from `source` and sets every pixel of `picture` (top row first,
// `width` x `height`): the ones the codes name from the palette (at 8 bits
// one index per pixel, at 4 bits two per byte, high nibble first), all others
// white with Alpha 0. The first code acts on the bottom row. Pixels right of
// the last column are dropped. Codes are read in blocks, so the stream may be
// read up to one block past the end-of-bitmap code.
RunLengthEnd decodeRunLength(ForwardReader& source, std::uint16_t bitCount, const Palette& palette,
                             Pixel* picture, std::size_t width, std::size_t height);

}  // namespace bmp_detail

}  // namespace pixelvane
