// The memory of one picture: a plain array of Pixel values, allocated in one
// piece and left unwritten, since decoding fills it anyway.
#pragma once

#include <cstddef>

namespace pixelvane {

struct Pixel;

namespace picture_detail {

// `count` pixels of unspecified value, or null when the memory is not to be
// had. Freed with freePixels.
Pixel* allocatePixels(std::size_t count);
void freePixels(Pixel* pixels) noexcept;

}  // namespace picture_detail

}  // namespace pixelvane
