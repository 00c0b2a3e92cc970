// Plain pages from malloc on every system. Huge pages offered for large
// pictures (MADV_HUGEPAGE) made a second conversion on a busy machine
// quicker but the first one after an idle moment slower, as the kernel then
// compacts and zeroes each 2 MiB page in the fault; bench/README.md has the
// figures.
#include "pixel_memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "picture.h"

namespace pixelvane {

namespace picture_detail {

Pixel* allocatePixels(std::size_t count) {
  if (count > SIZE_MAX / sizeof(Pixel)) return nullptr;
  return static_cast<Pixel*>(std::malloc(count == 0 ? 1 : count * sizeof(Pixel)));
}

void freePixels(Pixel* pixels) noexcept { std::free(pixels); }

Pixel* resizePixels(Pixel* pixels, std::size_t count) {
  if (count == 0 || count > SIZE_MAX / sizeof(Pixel)) return nullptr;
  return static_cast<Pixel*>(std::realloc(pixels, count * sizeof(Pixel)));
}

std::size_t discardPages(void* first, std::size_t bytes) noexcept {
#if defined(__linux__)
  const long page = sysconf(_SC_PAGESIZE);
  if (page <= 0) return 0;
  const auto size = static_cast<std::uintptr_t>(page);
  const auto begin = reinterpret_cast<std::uintptr_t>(first);
  // The whole pages lie from the first page boundary at or after `first`
  // to the last one at or before its end.
  const std::uintptr_t skip = (size - begin % size) % size;
  const std::uintptr_t end = (begin + bytes) / size * size;
  if (begin + skip >= end) return 0;
  // A refusal leaves the pages as they are, which is no harm.
  static_cast<void>(madvise(static_cast<char*>(first) + skip, end - begin - skip, MADV_DONTNEED));
  return static_cast<std::size_t>(end - begin);
#else
  static_cast<void>(first);
  static_cast<void>(bytes);
  return 0;
#endif
}

}  // namespace picture_detail

}  // namespace pixelvane
