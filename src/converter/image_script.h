// The text of an image script: a Sauerbraten script that echoes a credit line
// and sets the picture's width, an optional alpha switch and one list with
// the red, green, blue and alpha values of every pixel.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "bitmap.h"

// Line breaks as a text-mode stream writes them on this system.
#ifdef _WIN32
inline constexpr std::string_view hostLineBreak = "\r\n";
#else
inline constexpr std::string_view hostLineBreak = "\n";
#endif

// Everything before the first pixel group: the credit line, the width line,
// the alpha line when `drawalpha` is set, and the opening of the data line.
std::string scriptOpening(int width, bool drawalpha, std::string_view lineBreak = hostLineBreak);

// What follows the last pixel group. The file ends here, without a line break.
inline constexpr std::string_view scriptClosing = " ]";

// The most bytes one pixel group takes: four times a space and three digits.
inline constexpr std::size_t maxGroupSize = 16;

// A space followed by the decimal digits of one channel value, packed for
// joining in registers: the text's bytes in the low 32 bits (first byte
// lowest, unused bytes zero) and its length in bits from bit 32 up.
using ChannelCode = std::uint64_t;

inline constexpr std::uint64_t channelTextMask = 0xFFFFFFFFu;

namespace script_detail {
constexpr std::array<ChannelCode, 256> makeChannelCodes() {
  std::array<ChannelCode, 256> codes{};
  for (unsigned value = 0; value < 256; ++value) {
    std::array<unsigned, 4> bytes{' ', 0, 0, 0};
    std::size_t at = 1;
    if (value >= 100) bytes[at++] = '0' + value / 100;
    if (value >= 10) bytes[at++] = '0' + value / 10 % 10;
    bytes[at++] = '0' + value % 10;
    ChannelCode code = ChannelCode{at * 8} << 32;
    for (std::size_t n = 0; n < 4; ++n) code |= ChannelCode{bytes[n]} << (8 * n);
    codes[value] = code;
  }
  return codes;
}
}  // namespace script_detail

inline constexpr std::array<ChannelCode, 256> channelCodes = script_detail::makeChannelCodes();

// The text and length of one channel's code.
inline std::string_view channelText(const ChannelCode& code, std::array<char, 4>& room) {
  for (std::size_t n = 0; n < 4; ++n) room[n] = static_cast<char>((code >> (8 * n)) & 0xFFu);
  return {room.data(), static_cast<std::size_t>(code >> 32) / 8};
}

// Writes one pixel group (" R G B A") at `out`, which must have room for
// maxGroupSize bytes, and returns the end of what was written. Red and green
// are joined into one 8-byte word, blue and alpha into another, so a group
// costs two stores; the bytes past each word's text are overwritten next.
inline char* appendPixelGroup(char* out, const Pixel& pixel) {
  const auto put = [&out](ChannelCode first, ChannelCode second) {
    const unsigned firstBits = static_cast<unsigned>(first >> 32);
    const std::uint64_t word = (first & channelTextMask) | ((second & channelTextMask) << firstBits);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(out, &word, 8);
    } else {
      for (std::size_t n = 0; n < 8; ++n) out[n] = static_cast<char>((word >> (8 * n)) & 0xFFu);
    }
    out += (firstBits + static_cast<unsigned>(second >> 32)) / 8;
  };
  put(channelCodes[pixel.Red], channelCodes[pixel.Green]);
  put(channelCodes[pixel.Blue], channelCodes[pixel.Alpha]);
  return out;
}

// The alpha switch is set when any pixel of the picture has an Alpha other
// than 0.
bool pictureHasAlpha(const Bitmap& picture);
