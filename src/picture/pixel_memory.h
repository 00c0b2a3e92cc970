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

// `pixels` (null, or from allocatePixels) moved to memory for `count`
// pixels, at least one, keeping the first min(old, count) values; null, with
// `pixels` still valid, when the memory is not to be had. Large blocks are
// remapped by the system rather than copied where it can.
Pixel* resizePixels(Pixel* pixels, std::size_t count);

// Gives the whole pages among the `bytes` bytes at `first` back to the
// system, where it takes them back one by one (Linux); their values are
// gone. Returns how many bytes from `first` are settled: up to the end of
// the last page given back, so that the next range can start there; 0
// where none was (elsewhere always).
std::size_t discardPages(void* first, std::size_t bytes) noexcept;

}  // namespace picture_detail

}  // namespace pixelvane
