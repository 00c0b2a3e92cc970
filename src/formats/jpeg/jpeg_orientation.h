// Puts the stored rows of a picture where its orientation says they belong,
// a band of rows at a time, so that turning a picture costs no second copy
// of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exif_orientation.h"
#include "picture.h"

namespace pixelvane::jpeg_detail {

// The stored rows a band holds for a quarter turn: as many as make one
// run of 64 bytes (a cache line) in each upright row they cross, fewer for
// rows so wide that the band would pass kMostBandBytes.
inline constexpr std::size_t kBandRows = 16;
inline constexpr std::size_t kMostBandBytes = std::size_t{1} << 20;
std::size_t bandRowsFor(Orientation o, std::uint32_t width);

// Writes the `count` stored rows from row `y` on, which follow each other
// at `rows`, of a stored picture of `width` x `height` pixels into
// `upright`, which has the turned size, at the places orientation `o` gives.
// A quarter turn writes each upright row's run of `count` pixels together,
// where a row at a time would write a pixel to each upright row in turn.
void placeRows(Picture& upright, Orientation o, std::uint32_t y, std::uint32_t count,
               const Pixel* rows, std::uint32_t width, std::uint32_t height);

}  // namespace pixelvane::jpeg_detail
