// A small reader for Windows bitmap (.bmp) files.
//
// It knows nothing of what its pictures are used for: it decodes a file into
// a grid of Pixel values that callers query by column and row, row 0 being
// the top of the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <span>

#include "pixel_buffer.h"

// Channel order matches the colour table entries of a bitmap file.
struct Pixel {
  std::uint8_t Blue = 255;
  std::uint8_t Green = 255;
  std::uint8_t Red = 255;
  std::uint8_t Alpha = 0;

  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// When set (the default), the reader explains every failed or incomplete
// load with one line of text on its diagnostics stream.
extern bool bitmapWarnings;

class Bitmap {
 public:
  // The largest picture a load accepts: 2^28 pixels, 1 GiB once decoded.
  static constexpr std::uint64_t maxPixels = std::uint64_t{1} << 28;

  // A 1 x 1 picture whose one pixel is white with Alpha 0.
  Bitmap();

  // Loading replaces the picture. Returns true when the headers describe a
  // picture this reader decodes; if the pixel data ends early, the rows it
  // does not reach are white with Alpha 0 (and one line says so). Returns
  // false otherwise: a file not starting with "BM" leaves the picture as it
  // was, every other failure resets it to the 1 x 1 start-up picture. Headers
  // announcing more than maxPixels pixels fail before anything is allocated.

  // Loads a file, writing diagnostics to standard output.
  bool readFromFile(const std::filesystem::path& name);
  // Loads a file, writing diagnostics (whole lines) to `diagnostics`.
  bool readFromFile(const std::filesystem::path& name, std::ostream& diagnostics);
  // Loads the bytes of a bitmap file from any stream, read forward only; gaps
  // before the pixel data are seeked over where the stream allows.
  bool readFromStream(std::istream& in, std::ostream& diagnostics);

  int width() const { return width_; }
  int height() const { return height_; }

  // Column i (0 = leftmost), row j (0 = top). Outside the picture: white, Alpha 0.
  Pixel pixel(int i, int j) const {
    if (i < 0 || j < 0 || i >= width_ || j >= height_) return Pixel{};
    return pixels_.data()[static_cast<std::size_t>(j) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(i)];
  }

  // The pixels of row j (0 = top), left to right; empty outside the picture.
  // For callers that walk whole rows without a check per pixel.
  std::span<const Pixel> row(int j) const {
    if (j < 0 || j >= height_) return {};
    return {pixels_.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width_),
            static_cast<std::size_t>(width_)};
  }

 private:
  void reset();

  int width_ = 1;
  int height_ = 1;
  bmp_detail::PixelBuffer pixels_;
};
