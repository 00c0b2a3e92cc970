/*
 * Turns a picture into terminal text by walking its rows two at a time and writing one coloured
 * cell per column. halfBlockPicture first scales a picture wider than the columns given; drawn
 * then builds the string, taking each pixel's colour from shown. The checkerboard is laid after
 * scaling, so its squares stay 4 drawn pixels wide at every picture size.
 */
#include "half_blocks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "picture_size.h"
#include "scale_picture.h"

namespace pixelvane {

namespace {

// The checkerboard's two greys, in squares of this many pixels.
constexpr unsigned kLightCheck = 153;
constexpr unsigned kDarkCheck = 102;
constexpr int kCheckSize = 4;

constexpr std::string_view kUpperHalfBlock = "\xE2\x96\x80";  // U+2580 in UTF-8
constexpr std::string_view kReset = "\x1b[0m";

struct Rgb {
  unsigned red, green, blue;
};

// The colour a pixel shows at column x, row y.
Rgb shown(const Pixel& pixel, int x, int y, bool drawAlpha) {
  if (!drawAlpha || pixel.alpha == 255) return {pixel.red, pixel.green, pixel.blue};
  const unsigned check = ((x / kCheckSize + y / kCheckSize) % 2 == 0) ? kLightCheck : kDarkCheck;
  const unsigned alpha = pixel.alpha;
  const auto blend = [&](unsigned value) {
    // Adding 127 rounds to the nearest value instead of down. Red 255 at alpha 128 over a light
    // square: (255 * 128 + 153 * 127 + 127) / 255 = 204.
    return (value * alpha + check * (255 - alpha) + 127) / 255;
  };
  return {blend(pixel.red), blend(pixel.green), blend(pixel.blue)};
}

// Appends ";R;G;B" in decimal.
void appendColour(std::string& text, const Rgb& colour) {
  for (const unsigned value : {colour.red, colour.green, colour.blue}) {
    text += ';';
    text += std::to_string(value);
  }
}

std::string drawn(const Picture& picture, bool drawAlpha) {
  std::string text;
  const auto width = static_cast<std::size_t>(picture.width());
  // About 40 bytes a cell.
  text.reserve(width * static_cast<std::size_t>((picture.height() + 1) / 2) * 40);
  for (int y = 0; y < picture.height(); y += 2) {
    const std::span<const Pixel> upper = picture.row(y);
    const std::span<const Pixel> lower = picture.row(y + 1);  // empty past the last row
    for (int x = 0; x < picture.width(); ++x) {
      const auto at = static_cast<std::size_t>(x);
      text += "\x1b[38;2";
      appendColour(text, shown(upper[at], x, y, drawAlpha));
      if (!lower.empty()) {
        text += ";48;2";
        // The row is y + 1, not the cell's y, so the checkerboard follows pixels and not cells.
        appendColour(text, shown(lower[at], x, y + 1, drawAlpha));
      } else {
        text += ";49";
      }
      text += 'm';
      text += kUpperHalfBlock;
    }
    // Resets before the line break, so the last cell's colours do not run on.
    text += kReset;
    text += '\n';
  }
  return text;
}

}  // namespace

std::string halfBlockPicture(const Picture& picture, bool drawAlpha, int columns) {
  columns = std::max(columns, 1);
  if (picture.width() <= columns) return drawn(picture, drawAlpha);
  // The height keeps the picture's proportions, at least one row.
  const auto rows = static_cast<int>(std::max<long long>(
      1, (static_cast<long long>(picture.height()) * columns + picture.width() / 2) /
             picture.width()));
  // 200 x 101 pixels at 80 columns give (8080 + 100) / 200 = 40 rows.
  const std::optional<Picture> scaled =
      scalePicture(picture, PictureSize{columns, rows}, ScaleFilter::Area);
  if (!scaled) return {};
  return drawn(*scaled, drawAlpha);
}

}  // namespace pixelvane
