// Decoding of run-length encoded pixel data (RLE8 and RLE4) straight into
// the picture's rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bitmap.h"
#include "bmp_rows.h"
#include "bmp_source.h"

namespace bmp_detail {

// How the codes ended.
enum class RunLengthEnd {
  Complete,   // an end-of-bitmap code, or the position left the top of the picture
  Cut,        // the data ran out first, after at least one code
  NoCodes,    // the data ran out before the first code
};

// Reads codes from `source` and sets the pixels they name in `picture` (top
// row first, `width` x `height`, already white): at 8 bits one index per
// pixel, at 4 bits two per byte, high nibble first. The first code acts on the
// bottom row. Pixels right of the last column are dropped; nothing past the
// codes is read ahead of need beyond one buffer.
RunLengthEnd decodeRunLength(ForwardReader& source, std::uint16_t bitCount,
                             const Palette& palette, Pixel* picture, std::size_t width,
                             std::size_t height);

}  // namespace bmp_detail
