#include "image_script.h"

#include <algorithm>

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

PictureScan scanPicture(const Picture& picture) {
  PictureScan scan;
  unsigned any = 0;
  for (int y = 0; y < picture.height(); ++y) {
    const std::span<const Pixel> row = picture.row(y);
    for (const Pixel& pixel : row) any |= pixel.alpha;
    // The total is the data line's exact length, found without writing a
    // digit: a channel's text is a space and one digit, one more from 10 on
    // and another from 100 on. Counted over the row's bytes, all four
    // channels alike, in a loop the compiler turns into vector compares.
    const auto* bytes = reinterpret_cast<const unsigned char*>(row.data());
    const std::size_t count = row.size() * sizeof(Pixel);
    // The counts are kept in one byte per stretch of at most 127 bytes (two
    // a byte at most), so that the compares need no widening.
    std::uint64_t extraDigits = 0;
    for (std::size_t n = 0; n < count;) {
      const std::size_t end = std::min(count, n + 112);
      unsigned char stretch = 0;
      for (; n < end; ++n) {
        stretch = static_cast<unsigned char>(stretch + (bytes[n] > 9) + (bytes[n] > 99));
      }
      extraDigits += stretch;
    }
    scan.groupBytes += 2 * count + extraDigits;
  }
  scan.drawalpha = any != 0;
  return scan;
}

bool pictureHasAlpha(const Picture& picture) { return scanPicture(picture).drawalpha; }

}  // namespace pixelvane
