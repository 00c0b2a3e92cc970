#include "image_script.h"

namespace pixelvane {

std::string scriptOpening(int width, bool drawalpha, std::string_view lineBreak,
                          const DataLineForm& form) {
  std::string text =
      "echo \"^f1This image was converted using ^f7Tarnwick's ^f1Pixelvane(ver.^f1.1^f1).\"";
  text += lineBreak;
  text += "imgwidth = ";
  text += std::to_string(width);
  text += lineBreak;
  if (drawalpha) {
    text += "drawalpha = 1";
    text += lineBreak;
  }
  text += form.opening;
  return text;
}

namespace {

// The length of two channels' texts together, for every pair of values (the
// first in the low byte), taken from the digit table: two look-ups give a
// group's length instead of four.
constexpr std::array<std::uint8_t, 65536> makePairLengths() {
  std::array<std::uint8_t, 256> single{};
  for (std::size_t value = 0; value < 256; ++value) {
    single[value] = static_cast<std::uint8_t>(channelLength(kChannelCodes[value]));
  }
  std::array<std::uint8_t, 65536> lengths{};
  std::size_t pair = 0;
  for (const std::uint8_t second : single) {
    for (const std::uint8_t first : single) {
      lengths[pair++] = static_cast<std::uint8_t>(first + second);
    }
  }
  return lengths;
}

constexpr std::array<std::uint8_t, 65536> kPairLengths = makePairLengths();

}  // namespace

PictureScan scanPicture(const Bitmap& picture) {
  PictureScan scan;
  unsigned any = 0;
  for (int y = 0; y < picture.height(); ++y) {
    // The total is the data line's exact length, found without writing a digit.
    std::uint64_t rowBytes = 0;
    for (const Pixel& pixel : picture.row(y)) {
      any |= pixel.Alpha;
      rowBytes += kPairLengths[pixel.Red | (std::size_t{pixel.Green} << 8)];
      rowBytes += kPairLengths[pixel.Blue | (std::size_t{pixel.Alpha} << 8)];
    }
    scan.groupBytes += rowBytes;
  }
  scan.drawalpha = any != 0;
  return scan;
}

bool pictureHasAlpha(const Bitmap& picture) { return scanPicture(picture).drawalpha; }

}  // namespace pixelvane
