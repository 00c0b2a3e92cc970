// A picture whose height is known only once its last row has arrived, as in
// a format that gives the width and then just a run of values. Its memory
// grows as the rows come and is cut to the rows there are at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture.h"

namespace pixelvane {

class GrowingPicture {
 public:
  // Rows of `width` pixels (at least 1); no memory is taken yet.
  explicit GrowingPicture(int width) : width_(width) {}
  GrowingPicture(const GrowingPicture&) = delete;
  GrowingPicture& operator=(const GrowingPicture&) = delete;
  ~GrowingPicture();

  int width() const { return width_; }

  // The pixels there is memory for so far.
  std::size_t capacity() const { return capacity_; }

  // Memory for `pixels` pixels in all (more than capacity()); the values
  // held so far stay. Throws std::bad_alloc when it is not to be had.
  void growTo(std::size_t pixels);

  // The memory as bytes, four a pixel in the order red, green, blue, alpha;
  // null before the first growTo().
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(pixels_); }

  // The values of the first `pixels` pixels are no longer needed: the whole
  // pages among those not given back before go back to the system, so that
  // a picture handed over row by row takes less memory as it goes and costs
  // less to free at the end. Their values are gone; finish() may no longer
  // be called.
  void discardBefore(std::size_t pixels);

  // The picture of the first `height` rows (at least 1, within the
  // capacity), whose values the caller has written; the memory beyond them
  // goes back to the system. The growing picture is empty afterwards.
  Picture finish(int height);

 private:
  int width_;
  Pixel* pixels_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t settledBytes_ = 0;  // the bytes from the first given back, or left to be
  bool discarded_ = false;
};

}  // namespace pixelvane
