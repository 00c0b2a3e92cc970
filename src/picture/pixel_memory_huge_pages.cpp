// Pixel memory on Linux: large pictures are aligned to 2 MiB and offered
// huge pages, one page fault per 2 MiB instead of per 4 KiB while the
// picture is filled. Only a hint: without huge pages the memory works just
// the same.
#include <sys/mman.h>

#include <cstdlib>

#include "pixel_memory.h"

namespace pixelvane {

namespace picture_detail {

void* allocatePixelBytes(std::size_t bytes) {
  constexpr std::size_t kLargeAlignment = std::size_t{2} << 20;
  if (bytes >= kLargeAlignment) {
    bytes = (bytes + kLargeAlignment - 1) / kLargeAlignment * kLargeAlignment;
    void* memory = std::aligned_alloc(kLargeAlignment, bytes);
    if (memory != nullptr) ::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
  }
  return std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace picture_detail

}  // namespace pixelvane
