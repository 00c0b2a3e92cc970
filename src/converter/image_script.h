// The text of an image script: a Sauerbraten script that echoes a credit line
// and sets the picture's width, an optional alpha switch and one list with
// the red, green, blue and alpha values of every pixel.
#pragma once

#include <array>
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

// A space followed by the decimal digits of one channel value, padded to
// four bytes so that it can be copied with a fixed-size move.
struct ChannelText {
  std::array<char, 4> bytes;
  std::uint8_t size;
};

namespace script_detail {
constexpr std::array<ChannelText, 256> makeChannelTexts() {
  std::array<ChannelText, 256> texts{};
  for (int value = 0; value < 256; ++value) {
    ChannelText& text = texts[static_cast<std::size_t>(value)];
    text.bytes = {' ', ' ', ' ', ' '};
    std::size_t at = 1;
    if (value >= 100) text.bytes[at++] = static_cast<char>('0' + value / 100);
    if (value >= 10) text.bytes[at++] = static_cast<char>('0' + value / 10 % 10);
    text.bytes[at++] = static_cast<char>('0' + value % 10);
    text.size = static_cast<std::uint8_t>(at);
  }
  return texts;
}
}  // namespace script_detail

inline constexpr std::array<ChannelText, 256> channelTexts = script_detail::makeChannelTexts();

// Writes one pixel group (" R G B A") at `out`, which must have room for
// maxGroupSize bytes, and returns the end of what was written.
inline char* appendPixelGroup(char* out, const Pixel& pixel) {
  for (const std::uint8_t value : {pixel.Red, pixel.Green, pixel.Blue, pixel.Alpha}) {
    const ChannelText& text = channelTexts[value];
    std::memcpy(out, text.bytes.data(), 4);
    out += text.size;
  }
  return out;
}

// The alpha switch is set when any pixel of the picture has an Alpha other
// than 0.
bool pictureHasAlpha(const Bitmap& picture);
