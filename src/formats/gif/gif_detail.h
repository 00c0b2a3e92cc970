// What both halves of the GIF reader share: the facts a reason may mention,
// the rules that place the first image on its canvas, and the reasons.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "forward_reader.h"
#include "load_result.h"

namespace pixelvane::gif_detail {

struct GifFacts {
  LoadCode result = LoadCode::Complete;
  std::uint32_t screenWidth = 0;
  std::uint32_t screenHeight = 0;
  std::uint64_t maxPixels = 0;  // TooLarge
  std::string detail;           // GifBroken: the decoder's words
  std::uint32_t frames = 0;     // the images in the file
};

// The first image's rectangle on the screen.
struct Placement {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  std::uint64_t pixels() const { return std::uint64_t{width} * height; }
};

// Checks the logical screen's size: Complete when it is a picture within
// `facts.maxPixels`.
LoadCode screenProblem(const GifFacts& facts);

// Checks the first image's rectangle, which must hold no more pixels than
// the limit either; it may reach past the screen, where it is cut off.
LoadCode imageProblem(const GifFacts& facts, const Placement& image);

// Checks the first image's LZW minimum code size: a code size above 8 bits,
// which no GIF image has, is GifBroken with the size in the detail.
LoadCode codeSizeProblem(GifFacts& facts, std::uint8_t codeSize);

// True when the image leaves some of the screen uncovered.
bool leavesGaps(const GifFacts& facts, const Placement& image);

// The rows of an interlaced image in the order they are stored: every 8th
// from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
std::uint32_t interlacedRow(std::uint32_t stored, std::uint32_t height);

// The reason for `facts.result`, without a line break; empty for Complete.
std::string reasonText(const GifFacts& facts);

// Decodes the first image of the GIF onto its canvas with giflib, and counts
// the frames.
LoadCode decodeWithCodec(ForwardReader& source, GifFacts& facts, Picture& picture);

}  // namespace pixelvane::gif_detail
