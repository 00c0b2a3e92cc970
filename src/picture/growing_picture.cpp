#include "growing_picture.h"

#include <cassert>
#include <new>

#include "pixel_memory.h"

namespace pixelvane {

GrowingPicture::~GrowingPicture() { picture_detail::freePixels(pixels_); }

void GrowingPicture::growTo(std::size_t pixels) {
  assert(pixels > capacity_);
  Pixel* grown = picture_detail::resizePixels(pixels_, pixels);
  if (grown == nullptr) throw std::bad_alloc();
  pixels_ = grown;
  capacity_ = pixels;
}

void GrowingPicture::discardBefore(std::size_t pixels) {
  assert(pixels <= capacity_);
  discarded_ = true;
  const std::size_t bytes = pixels * sizeof(Pixel);
  if (bytes <= settledBytes_) return;
  settledBytes_ +=
      picture_detail::discardPages(this->bytes() + settledBytes_, bytes - settledBytes_);
}

Picture GrowingPicture::finish(int height) {
  const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height);
  assert(height >= 1 && count <= capacity_ && !discarded_);
  Pixel* kept = pixels_;
  // Giving back the tail cannot fail for want of memory in practice; should
  // the system refuse, the larger block is kept as it is.
  if (count < capacity_) {
    if (Pixel* cut = picture_detail::resizePixels(pixels_, count)) kept = cut;
  }
  pixels_ = nullptr;
  capacity_ = 0;
  Picture picture;
  picture.memory_.reset(kept);
  picture.width_ = width_;
  picture.height_ = height;
  return picture;
}

}  // namespace pixelvane
