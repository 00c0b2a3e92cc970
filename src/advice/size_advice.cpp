#include "size_advice.h"

#include <algorithm>
#include <bit>

#include "script_length.h"
#include "script_writer.h"

namespace pixelvane {

namespace {

// A picture the game draws in a few minutes.
constexpr std::uint64_t kQuickPixels = 65'536;
// The game's loop takes about 11 minutes over a million values.
constexpr std::uint64_t kMinutesPerMillionValues = 11;
constexpr std::uint64_t kValuesPerPixel = 4;
// Room for the lines around the groups and the breaks between blocks.
constexpr std::uint64_t kScriptFrame = 1 << 16;

std::uint64_t pixelsOf(PictureSize size) {
  return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
}

// A bound on the longer side of `size`.
SizeBound longerSideBound(PictureSize size, int side) {
  return size.width >= size.height ? SizeBound{side, 0} : SizeBound{0, side};
}

int longerSide(PictureSize size) { return std::max(size.width, size.height); }

int powerOfTwoAtMost(int side) {
  return static_cast<int>(std::bit_floor(static_cast<unsigned>(std::max(side, 1))));
}

}  // namespace

std::string sizeOption(SizeBound bound) {
  return bound.width != 0 ? "--size " + std::to_string(bound.width) + "x"
                          : "--size x" + std::to_string(bound.height);
}

std::string sizeText(PictureSize size) {
  return std::to_string(size.width) + " x " + std::to_string(size.height);
}

namespace {

// The --size that makes a script of the picture load: the picture halved
// until its script would load even at the longest groups, with the bounded
// side then rounded down to a power of two.
std::string loadingSizeOption(PictureSize size) {
  int side = longerSide(size);
  const auto loads = [&size](int bounded) {
    const PictureSize fitted = fittedSize(size.width, size.height, longerSideBound(size, bounded));
    return gameCanLoad(pixelsOf(fitted) * kMostScriptBytesPerPixel + kScriptFrame);
  };
  do {
    side = std::max(side / 2, 1);
  } while (side > 1 && !loads(side));
  return sizeOption(longerSideBound(size, powerOfTwoAtMost(side)));
}

}  // namespace

std::string pastGameLimitReason(PictureSize size, std::uint64_t scriptBytes) {
  return "its script would be " + pastGameLimitText(scriptBytes) + "; try " +
         loadingSizeOption(size);
}

std::string neverLoadsReason(PictureSize size) {
  return "its script would be at least " +
         pastGameLimitText(pixelsOf(size) * kLeastScriptBytesPerPixel) + "; try " +
         loadingSizeOption(size);
}

std::optional<DrawingTime> drawingTime(PictureSize size) {
  DrawingTime time;
  time.pixels = pixelsOf(size);
  if (time.pixels <= kNotedPixels) return std::nullopt;
  const std::uint64_t minutes =
      time.pixels * kValuesPerPixel * kMinutesPerMillionValues / 1'000'000;
  time.hours = minutes >= 60;
  int side = powerOfTwoAtMost(longerSide(size));
  while (side > 1 && pixelsOf(fittedSize(size.width, size.height, longerSideBound(size, side))) >
                         kQuickPixels) {
    side /= 2;
  }
  time.bound = longerSideBound(size, side);
  time.fitted = fittedSize(size.width, size.height, time.bound);
  return time;
}

std::string drawingTimeText(const DrawingTime& time) {
  return groupedDigits(time.pixels) + " pixels take the game " +
         (time.hours ? "hours" : "minutes") + " to draw";
}

std::string drawingTimeNote(PictureSize size) {
  const std::optional<DrawingTime> time = drawingTime(size);
  if (!time) return {};
  return drawingTimeText(*time) + "; " + sizeOption(time->bound) + " gives " +
         sizeText(time->fitted);
}

std::string manyDrawingTimesNote(std::size_t count, std::string_view largestName,
                                 PictureSize largest) {
  const std::optional<DrawingTime> time = drawingTime(largest);
  std::string note =
      std::to_string(count) + " pictures have more than " + groupedDigits(kNotedPixels) + " pixels";
  if (!time) return note;
  return note + "; the largest, " + std::string(largestName) + ", has " +
         groupedDigits(time->pixels) + ", which take the game " +
         (time->hours ? "hours" : "minutes") + " to draw; " + sizeOption(time->bound) +
         " gives it " + sizeText(time->fitted);
}

}  // namespace pixelvane
