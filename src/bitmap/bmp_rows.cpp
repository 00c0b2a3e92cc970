#include "bmp_rows.h"

#include "bmp_header.h"

namespace bmp_detail {
namespace {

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

std::uint8_t expand(unsigned value, const ChannelMask& channel) {
  // At most 31 after the shift, so at most 248 here.
  return static_cast<std::uint8_t>(((value & channel.mask) >> channel.shift) << 3);
}

void decode16(const std::uint8_t* in, Pixel* out, std::size_t width,
              const SixteenBitTables& tables) {
  for (std::size_t x = 0; x < width; ++x, in += 2) {
    const Pixel& low = tables.low[in[0]];
    const Pixel& high = tables.high[in[1]];
    out[x].Blue = low.Blue | high.Blue;
    out[x].Green = low.Green | high.Green;
    out[x].Red = low.Red | high.Red;
    out[x].Alpha = 0;
  }
}

Pixel colourOf(unsigned value, const ColourMasks& masks) {
  return Pixel{expand(value, masks.blue), expand(value, masks.green), expand(value, masks.red), 0};
}

void decode24(const std::uint8_t* in, Pixel* out, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, in += 3) {
    out[x].Blue = in[0];
    out[x].Green = in[1];
    out[x].Red = in[2];
    out[x].Alpha = 0;
  }
}

void decode32(const std::uint8_t* in, Pixel* out, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, in += 4) {
    out[x].Blue = in[0];
    out[x].Green = in[1];
    out[x].Red = in[2];
    out[x].Alpha = in[3];
  }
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

SixteenBitTables sixteenBitTables(const ColourMasks& masks) {
  SixteenBitTables tables;
  for (unsigned byte = 0; byte < 256; ++byte) {
    tables.low[byte] = colourOf(byte, masks);
    tables.high[byte] = colourOf(byte << 8, masks);
  }
  return tables;
}

RowDecoder::RowDecoder(std::uint16_t bitCount, const Palette& palette, const ColourMasks& masks)
    : bitCount_(bitCount), palette_(palette) {
  if (bitCount == 16) sixteen_ = sixteenBitTables(masks);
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
