// The memory of one picture: a plain array of Pixel values, allocated in one
// piece and left unwritten, since decoding fills it anyway.
#pragma once

#include <cstddef>
#include <memory>

struct Pixel;

namespace bmp_detail {

class PixelBuffer {
 public:
  PixelBuffer() = default;
  PixelBuffer(const PixelBuffer& other);
  PixelBuffer& operator=(const PixelBuffer& other);
  PixelBuffer(PixelBuffer&&) noexcept = default;
  PixelBuffer& operator=(PixelBuffer&&) noexcept = default;

  // Replaces the contents with `count` pixels of unspecified value; false,
  // leaving the buffer empty, when the memory is not to be had.
  bool allocate(std::size_t count);

  Pixel* data() { return pixels_.get(); }
  const Pixel* data() const { return pixels_.get(); }
  std::size_t size() const { return size_; }

 private:
  struct Release {
    void operator()(Pixel* pixels) const;
  };
  std::unique_ptr<Pixel, Release> pixels_;
  std::size_t size_ = 0;
};

}  // namespace bmp_detail
