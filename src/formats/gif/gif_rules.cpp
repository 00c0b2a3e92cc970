/*
 * Judges a GIF's sizes and LZW code size against the reader's limits, and maps stored rows of
 * interlaced images to image rows. The functions share no state: the checks return Complete or a
 * refusal, and only codeSizeProblem() writes to the facts, for reasonText() to quote.
 */
#include <algorithm>
#include <array>

#include "gif_detail.h"
#include "gif_reader.h"

namespace pixelvane {

namespace gif_detail {

GifCode screenProblem(const GifFacts& facts) {
  if (facts.screenWidth == 0 || facts.screenHeight == 0) return LoadCode::BadSize;
  // Widened before multiplying, so the product cannot wrap in a narrower type and slip under the
  // limit.
  if (std::uint64_t{facts.screenWidth} * facts.screenHeight > facts.maxPixels) {
    return LoadCode::TooLarge;
  }
  return LoadCode::Complete;
}

GifCode imageProblem(const GifFacts& facts, const Placement& image) {
  if (image.pixels() > facts.maxPixels) return LoadCode::TooLarge;
  return LoadCode::Complete;
}

GifCode codeSizeProblem(GifFacts& facts, std::uint8_t codeSize) {
  if (codeSize <= 8) return LoadCode::Complete;
  facts.detail = "an LZW minimum code size of " + std::to_string(codeSize) + ", more than 8";
  return GifCause::Broken;
}

bool leavesGaps(const GifFacts& facts, const Placement& image) {
  return image.left > 0 || image.top > 0 ||
         std::uint64_t{image.left} + image.width < facts.screenWidth ||
         std::uint64_t{image.top} + image.height < facts.screenHeight;
}

std::uint32_t interlacedRow(std::uint32_t stored, std::uint32_t height) {
  struct Pass {
    std::uint32_t start;
    std::uint32_t step;
  };
  constexpr std::array<Pass, 4> kPasses = {{{0, 8}, {4, 8}, {2, 4}, {1, 2}}};
  for (const Pass& pass : kPasses) {
    // The pass's row count, rounded up; the height test keeps the unsigned subtraction from
    // wrapping. At height 10 the passes hold 2, 1, 2 and 5 rows, so stored row 3 opens the third
    // pass and lands on row 2.
    const std::uint32_t rows =
        height > pass.start ? (height - pass.start + pass.step - 1) / pass.step : 0;
    if (stored < rows) return pass.start + stored * pass.step;
    stored -= rows;
  }
  return height;  // past the last row: no row
}

}  // namespace gif_detail

}  // namespace pixelvane
