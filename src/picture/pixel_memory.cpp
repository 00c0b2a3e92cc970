#include "pixel_memory.h"

#include <cstdint>
#include <cstdlib>

#include "picture.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace pixelvane {

namespace picture_detail {

Pixel* allocatePixels(std::size_t count) {
  if (count > SIZE_MAX / sizeof(Pixel)) return nullptr;
  std::size_t bytes = count * sizeof(Pixel);
#ifdef __linux__
  // Large pictures are aligned to 2 MiB and offered huge pages: one page
  // fault per 2 MiB instead of per 4 KiB while the picture is filled. Only a
  // hint: without huge pages the memory works just the same.
  constexpr std::size_t kLargeAlignment = std::size_t{2} << 20;
  if (bytes >= kLargeAlignment) {
    bytes = (bytes + kLargeAlignment - 1) / kLargeAlignment * kLargeAlignment;
    void* memory = std::aligned_alloc(kLargeAlignment, bytes);
    if (memory != nullptr) ::madvise(memory, bytes, MADV_HUGEPAGE);
    return static_cast<Pixel*>(memory);
  }
#endif
  return static_cast<Pixel*>(std::malloc(bytes == 0 ? 1 : bytes));
}

void freePixels(Pixel* pixels) noexcept { std::free(pixels); }

}  // namespace picture_detail

}  // namespace pixelvane
