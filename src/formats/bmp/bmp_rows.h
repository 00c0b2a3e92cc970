// Decoding of stored pixel rows into Pixel values, one routine per bit depth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture.h"

namespace pixelvane {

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

// One channel of a 32-bit bit-field pixel: the pixel AND the mask, shifted
// down by the mask's lowest set bit, then scaled from the mask's width to
// 0-255 with rounding. A mask of 0 gives 0.
class WideChannel {
 public:
  explicit WideChannel(std::uint32_t mask = 0);

  std::uint8_t operator()(std::uint32_t pixel) const {
    const std::uint32_t v = (pixel & mask_) >> shift_;
    return table_.empty() ? scaled(v) : table_[v];
  }

 private:
  std::uint8_t scaled(std::uint32_t value) const;

  std::uint32_t mask_;
  unsigned shift_ = 0;
  unsigned bits_ = 0;
  std::vector<std::uint8_t> table_;  // every value's result, for masks up to 16 bits wide
};

// The red, green, blue and alpha mask fields of a 32-bit bit-field file.
using MaskFields = std::array<std::uint32_t, 4>;

// Reads `count` (3 or 4) little-endian mask fields; a missing alpha mask is 0.
MaskFields maskFieldsFrom(const std::uint8_t* fields, std::size_t count);

// True when every mask is one unbroken run of bits (or 0) and no two overlap.
bool masksAreSound(const MaskFields& masks);

// The full colour table of a palette picture. Entries that the file does not
// supply keep Pixel's default: white with Alpha 0.
using Palette = std::array<Pixel, 256>;

// Builds a palette from `count` stored entries of `entryBytes` bytes each:
// blue, green, red and, in 4-byte entries, a fourth byte that becomes the
// entry's Alpha (0 in 3-byte entries).
Palette paletteFrom(const std::uint8_t* entries, std::size_t count, std::size_t entryBytes = 4);

// Turns one stored row into `width` pixels, left to right.
class RowDecoder {
 public:
  // Palettes and uncompressed depths; `masks` counts at 16 bits only.
  RowDecoder(std::uint16_t bitCount, const Palette& palette, const ColourMasks& masks);
  // 32-bit bit fields. The usual byte masks are copied as uncompressed 32-bit
  // pixels are.
  RowDecoder(const Palette& palette, const MaskFields& masks);

  void decode(const std::uint8_t* stored, Pixel* out, std::size_t width) const;

  // At 16 bits: a pixel's bytes (red, green, blue, alpha from the low byte
  // up) are low[first stored byte] | high[second stored byte].
  struct SixteenBitTables {
    std::array<std::uint32_t, 256> low{};
    std::array<std::uint32_t, 256> high{};
  };

 private:
  enum class Form {
    Palette1,
    Palette2,
    Palette4,
    Palette8,
    Sixteen,
    TwentyFour,
    ThirtyTwo,
    ThirtyTwoNoAlpha,
    ThirtyTwoMasks
  };

  Form form_;
  const Palette& palette_;
  SixteenBitTables sixteen_;
  std::array<WideChannel, 4> wide_;  // red, green, blue, alpha
};

}  // namespace bmp_detail

}  // namespace pixelvane
