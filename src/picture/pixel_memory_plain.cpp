// Pixel memory where the system offers no huge pages for it: plain malloc.
#include <cstdlib>

#include "pixel_memory.h"

namespace pixelvane {

namespace picture_detail {

void* allocatePixelBytes(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

}  // namespace picture_detail

}  // namespace pixelvane
