// What the command line says of a picture too big for the game: a script it
// could not load, or a picture it would take hours to draw, each with a
// --size that helps.
#pragma once

#include <cstdint>
#include <string>

#include "picture_size.h"

namespace pixelvane {

// Pictures of more than this many pixels get the note.
inline constexpr std::uint64_t kNotedPixels = 1'000'000;

// The reason a picture of `size` is not converted when its script would be
// `scriptBytes` long, past what the game loads: "its script would be
// 3,584,002,420 bytes, more than the game loads (2,147,483,647); try --size
// 4096x". The size offered is the picture halved until its script would load
// even at the longest groups, 16 bytes a pixel, with the bounded side (the
// longer one) then rounded down to a power of two.
std::string pastGameLimitReason(PictureSize size, std::uint64_t scriptBytes);

// The reason a picture of `size`, as its headers announce it, is not
// converted when no script of it could load (neverLoads()): "its script
// would be at least 2,147,483,648 bytes, more than the game loads
// (2,147,483,647); try --size 8192x", with the size offered as by
// pastGameLimitReason().
std::string neverLoadsReason(PictureSize size);

// For a picture of more than kNotedPixels pixels: "12,000,000 pixels take the
// game hours to draw; --size 256x gives 256 x 192"; empty for a smaller one.
// The size offered bounds the longer side by the largest power of two that
// keeps the picture within 65,536 pixels, which the game draws in about three
// minutes (a loop over 1 M values, four a pixel, takes it some 11 minutes).
std::string drawingTimeNote(PictureSize size);

}  // namespace pixelvane
