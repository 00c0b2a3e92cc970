#include "pixel_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "bitmap.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace bmp_detail {
namespace {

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

}  // namespace

void PixelBuffer::Release::operator()(Pixel* pixels) const { std::free(pixels); }

PixelBuffer::PixelBuffer(const PixelBuffer& other) {
  if (other.size_ == 0) return;
  if (!allocate(other.size_)) throw std::bad_alloc();
  std::memcpy(pixels_.get(), other.pixels_.get(), size_ * sizeof(Pixel));
}

PixelBuffer& PixelBuffer::operator=(const PixelBuffer& other) {
  if (this != &other) *this = PixelBuffer(other);
  return *this;
}

bool PixelBuffer::allocate(std::size_t count) {
  // The old picture goes first, so that two large ones are never held at once.
  pixels_.reset();
  size_ = 0;
  pixels_.reset(allocatePixels(count));
  if (!pixels_) return false;
  size_ = count;
  return true;
}

}  // namespace bmp_detail
