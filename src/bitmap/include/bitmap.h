// A small reader for Windows bitmap (.bmp) files.
//
// It knows nothing of what its pictures are used for: it decodes a file into
// a grid of Pixel values that callers query by column and row, row 0 being
// the top of the picture.
//
// Read: the Windows headers (40 bytes and the longer V2 to V5 ones) and the
// OS/2 1.x (12-byte) and 2.x (16 to 64 bytes) headers; palettes at 1, 2, 4
// and 8 bits; 16, 24 and 32 bits uncompressed; bit-field masks at 16 and 32
// bits, alpha bit fields (compression 6) at 32; RLE8 and RLE4; rows stored
// bottom-up or, except with RLE, top-down.
// Refused, each with its own result: JPEG and PNG inside a bitmap, OS/2
// Huffman 1D and RLE24, 64 bits per pixel, masks that are not one run of bits
// each or that overlap, RLE at another depth or top-down, unknown
// compression values, pictures of more than 2^28 pixels.
// Quirks a user will meet:
// - Alpha of a palette picture is each entry's fourth byte, which most
//   writers leave 0; entries the file does not supply are white, Alpha 0.
// - 16-bit channels keep their top five bits, so 16-bit white reads as 248.
// - 24-bit pictures, and 32-bit ones whose masks hold no alpha, have Alpha 0.
// - A file whose data ends early still loads: the rows it does not reach, and
//   the pixels an RLE file never sets, are white with Alpha 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <span>

namespace pixelvane {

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

// What a load did. Complete and Truncated leave the new picture; every other
// value is a refusal.
enum class BitmapResult {
  Complete,             // the whole picture was read
  Truncated,            // the data ends early; what it does not reach is white
  CannotOpen,           // the file could not be opened for reading
  NotABitmap,           // no "BM" signature; the earlier picture stays
  ShortHeader,          // the file ends inside the headers
  BadSize,              // a width or height below 1 (or a height of -2^31)
  TooLarge,             // more pixels than the load's limit
  TooLargeForMachine,   // sizes past this machine's address arithmetic
  OutOfMemory,          // the picture's memory is not to be had
  UnsupportedBitCount,  // a bit count no kind of bitmap has
  SixtyFourBits,        // 64 bits per pixel
  RunLengthDepth,       // compression 1 other than at 8 bits, or 2 other than at 4
  TopDownRunLength,     // RLE with top-down rows, which the format does not allow
  BitFieldsDepth,       // bit-field masks at other than 16 and 32 bits
  AlphaBitFieldsDepth,  // alpha bit fields (compression 6) at other than 32 bits
  BrokenMasks,          // a 32-bit mask that is not one run of bits, or two that overlap
  Jpeg,                 // compression 4: a JPEG picture inside the bitmap
  Png,                  // compression 5: a PNG picture inside the bitmap
  Os2Huffman,           // compression 3 in an OS/2 2.x header: Huffman 1D
  Os2Rle24,             // compression 4 in an OS/2 2.x header: RLE24
  UnknownCompression,   // any other compression value
};

// The result's name, as in the list above ("Complete", "TopDownRunLength").
const char* bitmapResultName(BitmapResult result);

// True for the results after which the object holds the file's picture.
inline bool isLoaded(BitmapResult result) {
  return result == BitmapResult::Complete || result == BitmapResult::Truncated;
}

// Limits of one load.
struct BitmapLoadOptions {
  // The largest picture the load accepts; larger ones fail as TooLarge before
  // anything is allocated. 2^28 pixels is 1 GiB once decoded.
  std::uint64_t maxPixels = std::uint64_t{1} << 28;
};

// The pixels a bitmap's headers announce, read from the start of `in`
// without decoding anything; 0 when the headers describe no picture a load
// would accept. For sizing work before the loads.
std::uint64_t announcedPixels(std::istream& in, const BitmapLoadOptions& options = {});

class Bitmap {
 public:
  // The largest picture a load accepts unless its options say otherwise.
  static constexpr std::uint64_t kMaxPixels = BitmapLoadOptions{}.maxPixels;

  // A 1 x 1 picture whose one pixel is white with Alpha 0.
  Bitmap();
  Bitmap(const Bitmap& other);
  Bitmap& operator=(const Bitmap& other);
  Bitmap(Bitmap&&) noexcept = default;
  Bitmap& operator=(Bitmap&&) noexcept = default;
  ~Bitmap() = default;

  // Loading replaces the picture. A load succeeds when the headers describe
  // a picture this reader decodes; if the pixel data ends early, the pixels
  // it does not reach are white with Alpha 0 (and one line says so). When it
  // fails, a file not starting with "BM" leaves the picture as it was, every
  // other failure resets it to the 1 x 1 start-up picture. Headers announcing
  // more than the limit fail before anything is allocated.

  // Loads the bytes of a bitmap file from any stream, read forward only; gaps
  // before the pixel data are seeked over where the stream allows. Every
  // result but Complete is explained by one line on `diagnostics` while
  // bitmapWarnings is set.
  BitmapResult load(std::istream& in, std::ostream& diagnostics,
                    const BitmapLoadOptions& options = {});
  // The same for a file.
  BitmapResult loadFile(const std::filesystem::path& name, std::ostream& diagnostics,
                        const BitmapLoadOptions& options = {});

  // The same as booleans: true when the picture loaded, wholly or in part.
  // Loads a file, writing diagnostics to standard output.
  bool readFromFile(const std::filesystem::path& name);
  // Loads a file, writing diagnostics (whole lines) to `diagnostics`.
  bool readFromFile(const std::filesystem::path& name, std::ostream& diagnostics);
  bool readFromStream(std::istream& in, std::ostream& diagnostics);

  int width() const { return width_; }
  int height() const { return height_; }

  // Column i (0 = leftmost), row j (0 = top). Outside the picture: white, Alpha 0.
  Pixel pixel(int i, int j) const {
    if (i < 0 || j < 0 || i >= width_ || j >= height_) return Pixel{};
    return pixels_.get()[static_cast<std::size_t>(j) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(i)];
  }

  // The pixels of row j (0 = top), left to right; empty outside the picture.
  // For callers that walk whole rows without a check per pixel.
  std::span<const Pixel> row(int j) const {
    if (j < 0 || j >= height_) return {};
    return {pixels_.get() + static_cast<std::size_t>(j) * static_cast<std::size_t>(width_),
            static_cast<std::size_t>(width_)};
  }

 private:
  // The picture's memory comes from the reader's own allocator, which leaves
  // it unwritten for the decoding to fill, and goes back to it.
  struct FreePixels {
    void operator()(Pixel* pixels) const noexcept;
  };

  void reset();
  // Replaces the memory with room for `count` pixels; false, holding none,
  // when it is not to be had. The old picture goes first, so that two large
  // ones are never held at once.
  bool allocate(std::size_t count);

  int width_ = 1;
  int height_ = 1;
  std::unique_ptr<Pixel, FreePixels> pixels_;
};

}  // namespace pixelvane
