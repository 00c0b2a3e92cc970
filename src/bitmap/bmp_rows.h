// Decoding of stored pixel rows into Pixel values, one routine per bit depth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "bitmap.h"

namespace bmp_detail {

// One colour channel of a 16-bit pixel: the mask selects its bits, the shift
// brings them down to a value of at most 31.
struct ChannelMask {
  std::uint16_t mask = 0;
  unsigned shift = 0;
};

// Only the low 16 bits of a mask field count.
ChannelMask channelMask(std::uint32_t field);

struct ColourMasks {
  ChannelMask red;
  ChannelMask green;
  ChannelMask blue;
};

// The 5-5-5 layout used by uncompressed 16-bit files.
ColourMasks defaultMasks();

// Reads the red, green and blue mask fields (little-endian, in that order).
ColourMasks masksFromFields(const std::uint8_t* fields);

// The full colour table of a palette picture. Entries that the file does not
// supply keep Pixel's default: white with Alpha 0.
using Palette = std::array<Pixel, 256>;

// Builds a palette from `count` stored entries (blue, green, red, fourth byte);
// the fourth byte becomes the entry's Alpha.
Palette paletteFrom(const std::uint8_t* entries, std::size_t count);

// Turns one stored row into `width` pixels, left to right.
class RowDecoder {
 public:
  RowDecoder(std::uint16_t bitCount, const Palette& palette, const ColourMasks& masks);

  void decode(const std::uint8_t* stored, Pixel* out, std::size_t width) const;

  // At 16 bits: a pixel's bytes (blue, green, red, alpha from the low byte
  // up) are low[first stored byte] | high[second stored byte].
  struct SixteenBitTables {
    std::array<std::uint32_t, 256> low{};
    std::array<std::uint32_t, 256> high{};
  };

 private:
  std::uint16_t bitCount_;
  const Palette& palette_;
  SixteenBitTables sixteen_;
};

}  // namespace bmp_detail
