// A picture as every part of the program sees it: a grid of RGBA pixels,
// width x height, row 0 at the top. It knows no file format; the readers
// make pictures, the script writer reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace pixelvane {

// One pixel, in memory order red, green, blue, alpha: the order in which
// decoders of most formats deliver their samples and in which the image
// script lists the values. The default is white with Alpha 0, the value of
// every pixel a file does not supply.
struct Pixel {
  std::uint8_t red = 255;
  std::uint8_t green = 255;
  std::uint8_t blue = 255;
  std::uint8_t alpha = 0;

  friend bool operator==(const Pixel&, const Pixel&) = default;
};

static_assert(sizeof(Pixel) == 4, "a row of pixels is read and written as bytes, four a pixel");

// Whether any of `pixels` has an Alpha other than 0: the rule that sets a
// script's alpha switch, and that makes scaling and the preview weigh alpha.
bool anyAlpha(std::span<const Pixel> pixels);

// Sets every pixel's Alpha to 0, the value of pictures without alpha.
void clearAlpha(std::span<Pixel> pixels);

class GrowingPicture;

class Picture {
 public:
  // A 1 x 1 picture whose one pixel is white with Alpha 0. It holds no
  // memory of its own, so making one never fails.
  Picture() = default;

  // A width x height picture (both at least 1) whose pixels are left
  // unwritten for a decoder to fill; nothing when the memory is not to be
  // had. Large pictures take whole pages straight from the system.
  static std::optional<Picture> unfilled(int width, int height);

  Picture(const Picture& other);
  Picture& operator=(const Picture& other);
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;
  ~Picture() = default;

  int width() const { return width_; }
  int height() const { return height_; }

  // The pixels of row j (0 = top), left to right; empty outside the picture.
  // For callers that walk whole rows without a check per pixel.
  std::span<const Pixel> row(int j) const {
    if (j < 0 || j >= height_) return {};
    return {first() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width_),
            static_cast<std::size_t>(width_)};
  }

  // Whether any pixel has an Alpha other than 0 (anyAlpha of every row).
  bool anyAlpha() const;

  // Every pixel, row after row from the top, for a decoder to write.
  std::span<Pixel> pixels() {
    return {first(), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)};
  }
  // The same, to be read.
  std::span<const Pixel> pixels() const {
    return {first(), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)};
  }

 private:
  friend class GrowingPicture;

  // The memory comes from the picture's own allocator, which leaves it
  // unwritten, and goes back to it.
  struct FreePixels {
    void operator()(Pixel* pixels) const noexcept;
  };

  Pixel* first() { return memory_ ? memory_.get() : &single_; }
  const Pixel* first() const { return memory_ ? memory_.get() : &single_; }

  int width_ = 1;
  int height_ = 1;
  Pixel single_{};  // the pixel of a 1 x 1 picture without memory
  std::unique_ptr<Pixel, FreePixels> memory_;
};

}  // namespace pixelvane
