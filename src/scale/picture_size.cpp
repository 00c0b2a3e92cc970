#include "picture_size.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace pixelvane {

namespace {

// One side of a bound: decimal digits only, from 1 to the largest int.
// Empty text is an unbounded side (0).
bool parseSide(std::string_view text, int& side) {
  side = 0;
  if (text.empty()) return true;
  if (text.front() < '0' || text.front() > '9') return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), side);
  return error == std::errc{} && end == text.data() + text.size() && side >= 1;
}

// `side * numerator / denominator`, rounded to the nearest whole number
// (halves up) and at least 1. Every factor is below 2^31, so the products
// stay within 64 bits.
int scaledSide(int side, int numerator, int denominator) {
  const auto n = static_cast<std::uint64_t>(side) * static_cast<std::uint64_t>(numerator);
  const auto d = static_cast<std::uint64_t>(denominator);
  return std::max(1, static_cast<int>((2 * n + d) / (2 * d)));
}

}  // namespace

std::optional<SizeBound> parseSizeBound(std::string_view text) {
  const std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  SizeBound bound;
  if (!parseSide(text.substr(0, x), bound.width) || !parseSide(text.substr(x + 1), bound.height)) {
    return std::nullopt;
  }
  if (bound.width == 0 && bound.height == 0) return std::nullopt;
  return bound;
}

PictureSize fittedSize(int width, int height, SizeBound bound) {
  const bool wide = bound.width != 0 && bound.width < width;
  const bool tall = bound.height != 0 && bound.height < height;
  if (!wide && !tall) return {width, height};
  // The width sets the scale when its ratio bound.width / width is the
  // smaller one: bound.width * height <= bound.height * width.
  const bool widthRules =
      wide &&
      (!tall || static_cast<std::uint64_t>(bound.width) * static_cast<std::uint64_t>(height) <=
                    static_cast<std::uint64_t>(bound.height) * static_cast<std::uint64_t>(width));
  if (widthRules) return {bound.width, scaledSide(height, bound.width, width)};
  return {scaledSide(width, bound.height, height), bound.height};
}

}  // namespace pixelvane
