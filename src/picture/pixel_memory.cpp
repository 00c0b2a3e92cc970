// Plain pages from malloc on every system. Huge pages offered for large
// pictures (MADV_HUGEPAGE) made a second conversion on a busy machine
// quicker but the first one after an idle moment slower, as the kernel then
// compacts and zeroes each 2 MiB page in the fault; bench/README.md has the
// figures.
#include "pixel_memory.h"

#include <cstdint>
#include <cstdlib>

#include "picture.h"

namespace pixelvane {

namespace picture_detail {

Pixel* allocatePixels(std::size_t count) {
  if (count > SIZE_MAX / sizeof(Pixel)) return nullptr;
  return static_cast<Pixel*>(std::malloc(count == 0 ? 1 : count * sizeof(Pixel)));
}

void freePixels(Pixel* pixels) noexcept { std::free(pixels); }

}  // namespace picture_detail

}  // namespace pixelvane
