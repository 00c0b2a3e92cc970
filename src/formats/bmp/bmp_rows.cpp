#include "bmp_rows.h"

#include <bit>
#include <cstring>

#include "bmp_header.h"

namespace pixelvane {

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

void decode2(const std::uint8_t* in, Pixel* out, std::size_t width, const Palette& palette) {
  const std::size_t whole = width / 4;
  for (std::size_t n = 0; n < whole; ++n) {
    const unsigned byte = in[n];
    for (unsigned k = 0; k < 4; ++k) *out++ = palette[(byte >> (6 - 2 * k)) & 3u];
  }
  if (width % 4 == 0) return;
  const unsigned byte = in[whole];
  for (unsigned k = 0; k < width % 4; ++k) *out++ = palette[(byte >> (6 - 2 * k)) & 3u];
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

// Pixel's bytes in memory order (red, green, blue, alpha) as one word, so
// that a pixel is stored with one move.
static_assert(sizeof(Pixel) == 4);

Pixel pixelFromWord(std::uint32_t redGreenBlueAlpha) {
  if constexpr (std::endian::native == std::endian::little) {
    return std::bit_cast<Pixel>(redGreenBlueAlpha);
  } else {
    return Pixel{static_cast<std::uint8_t>(redGreenBlueAlpha & 0xFFu),
                 static_cast<std::uint8_t>((redGreenBlueAlpha >> 8) & 0xFFu),
                 static_cast<std::uint8_t>((redGreenBlueAlpha >> 16) & 0xFFu),
                 static_cast<std::uint8_t>(redGreenBlueAlpha >> 24)};
  }
}

void decode16(const std::uint8_t* in, Pixel* out, std::size_t width,
              const SixteenBitTables& tables) {
  for (std::size_t x = 0; x < width; ++x) {
    out[x] = pixelFromWord(tables.low[in[2 * x]] | tables.high[in[2 * x + 1]]);
  }
}

// Stored as blue, green, red. On a little-endian machine a pixel's stored
// bytes, read as one word, are turned around by one byte swap (blue, green,
// red, next byte becomes next byte, red, green, blue), and the shift drops
// the next pixel's byte: a load, a swap, a shift and a store per pixel,
// quicker than placing the bytes one by one. The last pixel of a row is read
// byte by byte, so that no read goes past the row.
std::uint32_t turnedAround(const std::uint8_t* blueGreenRed) {
  std::uint32_t word = 0;
  std::memcpy(&word, blueGreenRed, 4);
  return __builtin_bswap32(word) >> 8;
}

void decode24(const std::uint8_t* in, Pixel* out, std::size_t width) {
  std::size_t x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 1 < width; ++x, in += 3) out[x] = pixelFromWord(turnedAround(in));
  }
  for (; x < width; ++x, in += 3) out[x] = Pixel{in[2], in[1], in[0], 0};
}

// At 32 bits the byte-by-byte form is the quicker one: the compiler widens
// it to several pixels at a time.
void decode32(const std::uint8_t* in, Pixel* out, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, in += 4) out[x] = Pixel{in[2], in[1], in[0], in[3]};
}

// 32-bit bit fields with the usual byte masks but no alpha mask: the stored
// bytes with Alpha 0.
void decode32NoAlpha(const std::uint8_t* in, Pixel* out, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, in += 4) out[x] = Pixel{in[2], in[1], in[0], 0};
}

void decode32Masks(const std::uint8_t* in, Pixel* out, std::size_t width,
                   const std::array<WideChannel, 4>& channels) {
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t v = readU32(in + 4 * x);
    out[x] = Pixel{channels[0](v), channels[1](v), channels[2](v), channels[3](v)};
  }
}

constexpr std::uint32_t kRedByte = 0x00FF0000u;
constexpr std::uint32_t kGreenByte = 0x0000FF00u;
constexpr std::uint32_t kBlueByte = 0x000000FFu;
constexpr std::uint32_t kAlphaByte = 0xFF000000u;

}  // namespace

WideChannel::WideChannel(std::uint32_t mask) : mask_(mask) {
  if (mask_ != 0) {
    shift_ = static_cast<unsigned>(std::countr_zero(mask_));
    bits_ = static_cast<unsigned>(std::bit_width(mask_ >> shift_));
  }
  if (bits_ > 16) return;
  table_.resize(std::size_t{1} << bits_);
  for (std::uint32_t v = 0; v < table_.size(); ++v) table_[v] = scaled(v);
}

std::uint8_t WideChannel::scaled(std::uint32_t value) const {
  if (bits_ == 0) return 0;
  // round(v * 255 / (2^n - 1)); the divisor is odd, so there is never a tie.
  const std::uint64_t top = (std::uint64_t{1} << bits_) - 1;
  return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + top / 2) / top);
}

MaskFields maskFieldsFrom(const std::uint8_t* fields, std::size_t count) {
  MaskFields masks{};
  for (std::size_t n = 0; n < count && n < masks.size(); ++n) masks[n] = readU32(fields + 4 * n);
  return masks;
}

bool masksAreSound(const MaskFields& masks) {
  std::uint32_t seen = 0;
  for (const std::uint32_t mask : masks) {
    if (mask == 0) continue;
    const std::uint32_t run = mask >> std::countr_zero(mask);
    if ((run & (run + 1)) != 0) return false;  // a gap inside the mask
    if ((seen & mask) != 0) return false;
    seen |= mask;
  }
  return true;
}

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

Palette paletteFrom(const std::uint8_t* entries, std::size_t count, std::size_t entryBytes) {
  Palette palette{};
  palette.fill(Pixel{});
  for (std::size_t n = 0; n < count && n < palette.size(); ++n, entries += entryBytes) {
    const std::uint8_t fourth = entryBytes > 3 ? entries[3] : std::uint8_t{0};
    palette[n] = Pixel{entries[2], entries[1], entries[0], fourth};
  }
  return palette;
}

std::uint32_t expand(std::uint32_t value, const ChannelMask& channel) {
  // At most 31 after the shift, so at most 248 here.
  return ((value & channel.mask) >> channel.shift) << 3;
}

// A channel is (value AND mask) >> shift << 3. Masking and shifting act on
// each bit alone, so the low byte's and the high byte's shares of every
// channel can be worked out apart and joined with OR. The word holds the
// channels in Pixel's order.
std::uint32_t expandedBytes(std::uint32_t value, const ColourMasks& masks) {
  return expand(value, masks.red) | expand(value, masks.green) << 8 |
         expand(value, masks.blue) << 16;
}

RowDecoder::RowDecoder(std::uint16_t bitCount, const Palette& palette, const ColourMasks& masks)
    : form_(Form::ThirtyTwo), palette_(palette) {
  switch (bitCount) {
    case 1:
      form_ = Form::Palette1;
      break;
    case 2:
      form_ = Form::Palette2;
      break;
    case 4:
      form_ = Form::Palette4;
      break;
    case 8:
      form_ = Form::Palette8;
      break;
    case 16:
      form_ = Form::Sixteen;
      break;
    case 24:
      form_ = Form::TwentyFour;
      break;
    default:
      // The header check admits no other depth.
      break;
  }
  if (form_ != Form::Sixteen) return;
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    sixteen_.low[byte] = expandedBytes(byte, masks);
    sixteen_.high[byte] = expandedBytes(byte << 8, masks);
  }
}

RowDecoder::RowDecoder(const Palette& palette, const MaskFields& masks)
    : form_(Form::ThirtyTwoMasks), palette_(palette) {
  const bool usualColours = masks[0] == kRedByte && masks[1] == kGreenByte && masks[2] == kBlueByte;
  if (usualColours && masks[3] == kAlphaByte) {
    form_ = Form::ThirtyTwo;
  } else if (usualColours && masks[3] == 0) {
    form_ = Form::ThirtyTwoNoAlpha;
  } else {
    for (std::size_t n = 0; n < wide_.size(); ++n) wide_[n] = WideChannel(masks[n]);
  }
}

void RowDecoder::decode(const std::uint8_t* stored, Pixel* out, std::size_t width) const {
  switch (form_) {
    case Form::Palette1:
      decode1(stored, out, width, palette_);
      break;
    case Form::Palette2:
      decode2(stored, out, width, palette_);
      break;
    case Form::Palette4:
      decode4(stored, out, width, palette_);
      break;
    case Form::Palette8:
      decode8(stored, out, width, palette_);
      break;
    case Form::Sixteen:
      decode16(stored, out, width, sixteen_);
      break;
    case Form::TwentyFour:
      decode24(stored, out, width);
      break;
    case Form::ThirtyTwo:
      decode32(stored, out, width);
      break;
    case Form::ThirtyTwoNoAlpha:
      decode32NoAlpha(stored, out, width);
      break;
    case Form::ThirtyTwoMasks:
      decode32Masks(stored, out, width, wide_);
      break;
  }
}

}  // namespace bmp_detail

}  // namespace pixelvane
