#include "bmp_rows.h"

#include <bit>
#include <cstring>

#include "bmp_header.h"

namespace bmp_detail {
namespace {

using SixteenBitTables = RowDecoder::SixteenBitTables;

// At 1 and 4 bits the high-order bits of each byte hold the leftmost pixel.
void decode1(const std::uint8_t* in, Pixel* out, std::size_t width, const Palette& palette) {
  const std::size_t whole = width / 8;
  for (std::size_t n = 0; n < whole; ++n) {
    const unsigned byte = in[n];
    for (unsigned bit = 0; bit < 8; ++bit) *out++ = palette[(byte >> (7 - bit)) & 1u];
  }
  if (width % 8 == 0) return;
  const unsigned byte = in[whole];
  for (unsigned bit = 0; bit < width % 8; ++bit) *out++ = palette[(byte >> (7 - bit)) & 1u];
}

void decode4(const std::uint8_t* in, Pixel* out, std::size_t width, const Palette& palette) {
  const std::size_t whole = width / 2;
  for (std::size_t n = 0; n < whole; ++n) {
    *out++ = palette[in[n] >> 4];
    *out++ = palette[in[n] & 0x0Fu];
  }
  if (width % 2 != 0) *out = palette[in[whole] >> 4];
}

void decode8(const std::uint8_t* in, Pixel* out, std::size_t width, const Palette& palette) {
  for (std::size_t x = 0; x < width; ++x) out[x] = palette[in[x]];
}

// Pixel's bytes in memory order (blue, green, red, alpha) as one word, so that
// a pixel is stored with one move.
static_assert(sizeof(Pixel) == 4);

Pixel pixelFromBytes(std::uint32_t blueGreenRedAlpha) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::bit_cast<Pixel>(blueGreenRedAlpha);
  } else {
    return Pixel{static_cast<std::uint8_t>(blueGreenRedAlpha & 0xFFu),
                 static_cast<std::uint8_t>((blueGreenRedAlpha >> 8) & 0xFFu),
                 static_cast<std::uint8_t>((blueGreenRedAlpha >> 16) & 0xFFu),
                 static_cast<std::uint8_t>(blueGreenRedAlpha >> 24)};
  }
}

std::uint32_t loadU32(const std::uint8_t* in) {
  std::uint32_t word;
  std::memcpy(&word, in, 4);
  if constexpr (std::endian::native != std::endian::little) word = readU32(in);
  return word;
}

void decode16(const std::uint8_t* in, Pixel* out, std::size_t width,
              const SixteenBitTables& tables) {
  for (std::size_t x = 0; x < width; ++x) {
    out[x] = pixelFromBytes(tables.low[in[2 * x]] | tables.high[in[2 * x + 1]]);
  }
}

void decode24(const std::uint8_t* in, Pixel* out, std::size_t width) {
  // Every pixel but the last is read as a 4-byte word whose top byte belongs
  // to the next pixel; the last may end the row's data, so it goes byte by byte.
  const std::size_t last = width - 1;
  for (std::size_t x = 0; x < last; ++x) out[x] = pixelFromBytes(loadU32(in + 3 * x) & 0xFFFFFFu);
  const std::uint8_t* end = in + 3 * last;
  out[last] = Pixel{end[0], end[1], end[2], 0};
}

void decode32(const std::uint8_t* in, Pixel* out, std::size_t width) {
  // Stored as blue, green, red, alpha: Pixel's own layout.
  std::memcpy(out, in, width * sizeof(Pixel));
}

}  // namespace

ChannelMask channelMask(std::uint32_t field) {
  ChannelMask channel;
  channel.mask = static_cast<std::uint16_t>(field & 0xFFFFu);
  while ((unsigned{channel.mask} >> channel.shift) > 31u) ++channel.shift;
  return channel;
}

ColourMasks defaultMasks() {
  return {channelMask(0x7C00u), channelMask(0x03E0u), channelMask(0x001Fu)};
}

ColourMasks masksFromFields(const std::uint8_t* fields) {
  return {channelMask(readU32(fields)), channelMask(readU32(fields + 4)),
          channelMask(readU32(fields + 8))};
}

Palette paletteFrom(const std::uint8_t* entries, std::size_t count) {
  Palette palette{};
  palette.fill(Pixel{});
  for (std::size_t n = 0; n < count && n < palette.size(); ++n, entries += kPaletteEntryBytes) {
    palette[n] = Pixel{entries[0], entries[1], entries[2], entries[3]};
  }
  return palette;
}

std::uint32_t expand(std::uint32_t value, const ChannelMask& channel) {
  // At most 31 after the shift, so at most 248 here.
  return ((value & channel.mask) >> channel.shift) << 3;
}

// A channel is (value AND mask) >> shift << 3. Masking and shifting act on
// each bit alone, so the low byte's and the high byte's shares of every
// channel can be worked out apart and joined with OR.
std::uint32_t expandedBytes(std::uint32_t value, const ColourMasks& masks) {
  return expand(value, masks.blue) | expand(value, masks.green) << 8 |
         expand(value, masks.red) << 16;
}

RowDecoder::RowDecoder(std::uint16_t bitCount, const Palette& palette, const ColourMasks& masks)
    : bitCount_(bitCount), palette_(palette) {
  if (bitCount_ != 16) return;
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    sixteen_.low[byte] = expandedBytes(byte, masks);
    sixteen_.high[byte] = expandedBytes(byte << 8, masks);
  }
}

void RowDecoder::decode(const std::uint8_t* stored, Pixel* out, std::size_t width) const {
  switch (bitCount_) {
    case 1:
      decode1(stored, out, width, palette_);
      break;
    case 4:
      decode4(stored, out, width, palette_);
      break;
    case 8:
      decode8(stored, out, width, palette_);
      break;
    case 16:
      decode16(stored, out, width, sixteen_);
      break;
    case 24:
      decode24(stored, out, width);
      break;
    case 32:
      decode32(stored, out, width);
      break;
    default:
      // The header check admits no other depth.
      break;
  }
}

}  // namespace bmp_detail
