// Puts the stored rows of a picture where its orientation says they belong,
// one row at a time, so that turning a picture costs no second copy of it.
#pragma once

#include <cstdint>

#include "exif_orientation.h"
#include "picture.h"

namespace pixelvane::jpeg_detail {

// Writes row `y` of a stored picture of `width` x `height` pixels into
// `upright`, which has the turned size, at the place orientation `o` gives.
void placeRow(Picture& upright, Orientation o, std::uint32_t y, const Pixel* row,
              std::uint32_t width, std::uint32_t height);

}  // namespace pixelvane::jpeg_detail
