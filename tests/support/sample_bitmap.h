// The sample pictures the tests and the seed generator build their files
// from: deterministic, varied colours and palette indices, and the 5 x 4
// sample file at any depth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bmp_builder.h"

namespace pixelvane {

namespace testbmp {

inline constexpr std::int32_t kSampleWidth = 5;
inline constexpr std::int32_t kSampleHeight = 4;

// A deterministic, varied colour for column x, row y.
inline Rgba sampleColour(std::size_t x, std::size_t y) {
  return {static_cast<std::uint8_t>(x * 37 + y * 101 + 13),
          static_cast<std::uint8_t>(x * 59 + y * 7 + 200),
          static_cast<std::uint8_t>(x * 11 + y * 83 + 91),
          static_cast<std::uint8_t>(x * 17 + y * 29 + 5)};
}

inline std::vector<std::vector<Rgba>> samplePicture(std::size_t width, std::size_t height) {
  std::vector<std::vector<Rgba>> rows(height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) rows[y].push_back(sampleColour(x, y));
  }
  return rows;
}

// Indices that use every value of the depth, in a scattered order.
inline std::vector<std::vector<std::uint8_t>> sampleIndices(std::size_t width, std::size_t height,
                                                            std::uint16_t bitCount) {
  const unsigned limit = 1u << bitCount;
  std::vector<std::vector<std::uint8_t>> rows(height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      rows[y].push_back(static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % limit));
    }
  }
  return rows;
}

// A full table whose entries differ in every byte, the fourth included.
inline std::vector<std::array<std::uint8_t, 4>> samplePalette(std::size_t entries) {
  std::vector<std::array<std::uint8_t, 4>> palette;
  for (std::size_t n = 0; n < entries; ++n) {
    palette.push_back({static_cast<std::uint8_t>(n * 3 + 1), static_cast<std::uint8_t>(n * 5 + 2),
                       static_cast<std::uint8_t>(n * 7 + 3),
                       static_cast<std::uint8_t>(n * 11 + 4)});
  }
  return palette;
}

// The sample picture as a file at the depth: the sample indices over a full
// sample palette at 1, 4 and 8 bits, the sample colours otherwise (with
// 5-5-5 masks when compression is 3).
inline BmpLayout sampleLayout(std::uint16_t bitCount, std::uint32_t compression = 0,
                              std::int32_t width = kSampleWidth,
                              std::int32_t height = kSampleHeight) {
  BmpLayout plan;
  plan.width = width;
  plan.height = height;
  plan.bitCount = bitCount;
  plan.compression = compression;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  if (bitCount <= 8) {
    plan.palette = samplePalette(std::size_t{1} << bitCount);
    plan.pixelData = storeIndexRows(sampleIndices(w, h, bitCount), bitCount);
  } else {
    plan.pixelData = storeRows(samplePicture(w, h), bitCount);
    plan.masks = {0x7C00, 0x03E0, 0x001F};
  }
  return plan;
}

}  // namespace testbmp

}  // namespace pixelvane
