// Pictures of random values, made in memory.
#pragma once

#include <cstdint>
#include <random>

#include "picture.h"

namespace pixelvane {

// A width x height picture of values from `seed`; every Alpha 0, as in a
// picture whose script has no alpha line, unless `alpha`.
inline Picture noisePicture(int width, int height, unsigned seed, bool alpha) {
  Picture picture = *Picture::unfilled(width, height);
  std::mt19937 random(seed);
  for (Pixel& p : picture.pixels()) {
    const auto bits = static_cast<std::uint32_t>(random());
    p = Pixel{static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
              static_cast<std::uint8_t>(bits >> 16),
              alpha ? static_cast<std::uint8_t>(bits >> 24) : std::uint8_t{0}};
  }
  return picture;
}

}  // namespace pixelvane
