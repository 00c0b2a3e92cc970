#include "picture.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>

#include "pixel_memory.h"

namespace pixelvane {

// Whole pixels are ORed together as words, which the compiler does many at
// a time; the Alpha byte of the result tells.
bool anyAlpha(std::span<const Pixel> pixels) {
  std::uint32_t any = 0;
  for (const Pixel& pixel : pixels) {
    std::uint32_t word = 0;
    std::memcpy(&word, &pixel, sizeof word);
    any |= word;
  }
  return std::bit_cast<Pixel>(any).alpha != 0;
}

void clearAlpha(std::span<Pixel> pixels) {
  // A pixel at a time as one word, which the compiler turns into vector
  // ands; a store to each alpha byte alone stays one store a pixel.
  const std::uint32_t keep = std::bit_cast<std::uint32_t>(Pixel{255, 255, 255, 0});
  auto* const bytes = reinterpret_cast<unsigned char*>(pixels.data());
  for (std::size_t at = 0; at < pixels.size_bytes(); at += sizeof(Pixel)) {
    std::uint32_t word = 0;
    std::memcpy(&word, bytes + at, sizeof word);
    word &= keep;
    std::memcpy(bytes + at, &word, sizeof word);
  }
}

bool Picture::anyAlpha() const {
  return pixelvane::anyAlpha(
      {first(), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)});
}

std::optional<Picture> Picture::unfilled(int width, int height) {
  assert(width >= 1 && height >= 1);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  Picture picture;
  picture.memory_.reset(picture_detail::allocatePixels(count));
  if (!picture.memory_) return std::nullopt;
  picture.width_ = width;
  picture.height_ = height;
  return picture;
}

Picture::Picture(const Picture& other)
    : width_(other.width_), height_(other.height_), single_(other.single_) {
  if (!other.memory_) return;
  const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
  memory_.reset(picture_detail::allocatePixels(count));
  if (!memory_) throw std::bad_alloc();
  std::copy_n(other.memory_.get(), count, memory_.get());
}

Picture& Picture::operator=(const Picture& other) {
  // The copy is complete before this picture changes, so a bad_alloc leaves it as it was.
  if (this != &other) *this = Picture(other);
  return *this;
}

// A picture moved from is the 1 x 1 start-up picture again.
Picture::Picture(Picture&& other) noexcept
    : width_(std::exchange(other.width_, 1)),
      height_(std::exchange(other.height_, 1)),
      single_(std::exchange(other.single_, Pixel{})),
      memory_(std::move(other.memory_)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
  if (this == &other) return *this;
  // The old memory goes first, so that two large pictures are never held.
  memory_ = std::move(other.memory_);
  width_ = std::exchange(other.width_, 1);
  height_ = std::exchange(other.height_, 1);
  single_ = std::exchange(other.single_, Pixel{});
  return *this;
}

void Picture::FreePixels::operator()(Pixel* pixels) const noexcept {
  picture_detail::freePixels(pixels);
}

}  // namespace pixelvane
