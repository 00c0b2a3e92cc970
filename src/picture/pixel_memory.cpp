// The allocation every system shares; how the bytes are had is in
// pixel_memory_huge_pages.cpp (Linux) or pixel_memory_plain.cpp.
#include "pixel_memory.h"

#include <cstdint>
#include <cstdlib>

#include "picture.h"

namespace pixelvane {

namespace picture_detail {

Pixel* allocatePixels(std::size_t count) {
  if (count > SIZE_MAX / sizeof(Pixel)) return nullptr;
  return static_cast<Pixel*>(allocatePixelBytes(count * sizeof(Pixel)));
}

void freePixels(Pixel* pixels) noexcept { std::free(pixels); }

Pixel* resizePixels(Pixel* pixels, std::size_t count) {
  if (count == 0 || count > SIZE_MAX / sizeof(Pixel)) return nullptr;
  return static_cast<Pixel*>(std::realloc(pixels, count * sizeof(Pixel)));
}

}  // namespace picture_detail

}  // namespace pixelvane
