// What both halves of the GIF reader share: the facts a reason may mention,
// the rules that place the first image on its canvas, and the reasons.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "forward_reader.h"
#include "load_result.h"

namespace pixelvane::gif_detail {

// The GIF reader's own causes, each under the shared code it belongs to. A
// GIF loads whole or not at all.
enum class GifCause : std::uint8_t {
  None,
  Truncated,  // CutShort: the file ends before the first image's data does
  Broken,     // Broken: the blocks or the compressed data break the format
  NoPalette,  // Broken: an image with neither a local nor a global palette
  NoImage,    // Broken: a file that reaches its trailer without any image
};

constexpr LoadCode sharedCode(GifCause cause) {
  switch (cause) {
    case GifCause::None:
      return LoadCode::Complete;
    case GifCause::Truncated:
      return LoadCode::CutShort;
    case GifCause::Broken:
    case GifCause::NoPalette:
    case GifCause::NoImage:
      return LoadCode::Broken;
  }
  return LoadCode::Broken;
}

using GifCode = ReaderCode<GifCause>;

// The code of a load's result as this reader sees it.
inline GifCode gifCodeOf(const LoadResult& result) {
  return readerCodeOf<GifCause>(result, PictureFormat::Gif);
}

struct GifFacts {
  GifCode result;
  std::uint32_t screenWidth = 0;
  std::uint32_t screenHeight = 0;
  std::uint64_t maxPixels = 0;  // TooLarge
  std::string detail;           // Broken: the decoder's words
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
GifCode screenProblem(const GifFacts& facts);

// Checks the first image's rectangle, which must hold no more pixels than
// the limit either; it may reach past the screen, where it is cut off.
GifCode imageProblem(const GifFacts& facts, const Placement& image);

// Checks the first image's LZW minimum code size: a code size above 8 bits,
// which no GIF image has, is Broken with the size in the detail.
GifCode codeSizeProblem(GifFacts& facts, std::uint8_t codeSize);

// True when the image leaves some of the screen uncovered.
bool leavesGaps(const GifFacts& facts, const Placement& image);

// The rows of an interlaced image in the order they are stored: every 8th
// from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
std::uint32_t interlacedRow(std::uint32_t stored, std::uint32_t height);

// The reason for `facts.result`, without a line break; empty for Complete.
std::string reasonText(const GifFacts& facts);

// Decodes the first image of the GIF onto its canvas with giflib, and counts
// the frames.
GifCode decodeWithCodec(ForwardReader& source, GifFacts& facts, Picture& picture);

}  // namespace pixelvane::gif_detail
