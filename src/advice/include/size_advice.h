// What the front ends say of a picture too big for the game: a script it
// could not load, or a picture it would take hours to draw, each with a
// --size that helps. The dialogue and the command line give the same
// figures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "picture_size.h"

namespace pixelvane {

// Pictures of more than this many pixels get the drawing-time advice.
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

// How long the game takes to draw a picture of more than kNotedPixels
// pixels, and the size it draws in minutes. The size offered bounds the
// longer side by the largest power of two that keeps the picture within
// 65,536 pixels, which the game draws in about three minutes (a loop over
// 1 M values, four a pixel, takes it some 11 minutes).
struct DrawingTime {
  std::uint64_t pixels = 0;
  bool hours = false;  // an hour or more; otherwise minutes
  SizeBound bound;     // the --size offered, on the longer side
  PictureSize fitted;  // the picture at that size
};

// The drawing time of a picture of `size`; nothing for one of at most
// kNotedPixels pixels.
std::optional<DrawingTime> drawingTime(PictureSize size);

// "12,000,000 pixels take the game hours to draw".
std::string drawingTimeText(const DrawingTime& time);

// "--size 256x" for a bounded width, "--size x256" for a bounded height.
std::string sizeOption(SizeBound bound);

// "256 x 192".
std::string sizeText(PictureSize size);

// The command line's note on one picture: "12,000,000 pixels take the game
// hours to draw; --size 256x gives 256 x 192"; empty for a picture of at
// most kNotedPixels pixels.
std::string drawingTimeNote(PictureSize size);

// The command line's one note for a run in which `count` pictures (more
// than one) get the advice, of which the largest is `largestName` of
// `largest` pixels (more than kNotedPixels): "20 pictures have more than
// 1,000,000 pixels; the largest, IMG_7.jpg, has 12,000,000, which take the
// game hours to draw; --size 256x gives it 256 x 192".
std::string manyDrawingTimesNote(std::size_t count, std::string_view largestName,
                                 PictureSize largest);

}  // namespace pixelvane
