#include <algorithm>
#include <array>

#include "gif_detail.h"
#include "gif_reader.h"

namespace pixelvane {

namespace gif_detail {

LoadCode screenProblem(const GifFacts& facts) {
  if (facts.screenWidth == 0 || facts.screenHeight == 0) return LoadCode::BadSize;
  if (std::uint64_t{facts.screenWidth} * facts.screenHeight > facts.maxPixels) {
    return LoadCode::TooLarge;
  }
  return LoadCode::Complete;
}

LoadCode imageProblem(const GifFacts& facts, const Placement& image) {
  if (image.pixels() > facts.maxPixels) return LoadCode::TooLarge;
  return LoadCode::Complete;
}

LoadCode codeSizeProblem(GifFacts& facts, std::uint8_t codeSize) {
  if (codeSize <= 8) return LoadCode::Complete;
  facts.detail = "an LZW minimum code size of " + std::to_string(codeSize) + ", more than 8";
  return LoadCode::GifBroken;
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
    const std::uint32_t rows = height > pass.start ? (height - pass.start + pass.step - 1) / pass.step : 0;
    if (stored < rows) return pass.start + stored * pass.step;
    stored -= rows;
  }
  return height;  // past the last row: no row
}

std::string reasonText(const GifFacts& f) {
  switch (f.result) {
    case LoadCode::GifTruncated:
      return "file ends before the end of the first GIF image";
    case LoadCode::GifBroken:
      return "the GIF data is damaged (" + f.detail + ")";
    case LoadCode::GifNoPalette:
      return "the first GIF image has neither a local nor a global palette";
    case LoadCode::GifNoImage:
      return "the GIF file holds no image";
    default:
      return sizeReason(f.result, f.screenWidth, f.screenHeight, f.maxPixels);
  }
}

}  // namespace gif_detail

bool startsGif(std::span<const std::uint8_t> head) {
  constexpr std::array<std::uint8_t, 3> kGif = {'G', 'I', 'F'};
  return head.size() >= kGifSignatureBytes && std::equal(kGif.begin(), kGif.end(), head.begin()) &&
         head[3] == '8' && (head[4] == '7' || head[4] == '9') && head[5] == 'a';
}

AnnouncedSize announcedGifSize(ForwardReader& source, const LoadOptions& options) {
  std::array<std::uint8_t, 10> head{};
  if (source.read(head.data(), head.size()) < head.size()) return {};
  gif_detail::GifFacts facts;
  facts.maxPixels = options.maxPixels;
  facts.screenWidth = std::uint32_t{head[6]} | std::uint32_t{head[7]} << 8;
  facts.screenHeight = std::uint32_t{head[8]} | std::uint32_t{head[9]} << 8;
  if (gif_detail::screenProblem(facts) != LoadCode::Complete) return {};
  return {facts.screenWidth, facts.screenHeight};
}

LoadResult readGif(ForwardReader& source, const LoadOptions& options) {
  gif_detail::GifFacts facts;
  facts.maxPixels = options.maxPixels;
  LoadResult result = finishLoad(
      PictureFormat::Gif, options,
      [&](Picture& picture) { return gif_detail::decodeWithCodec(source, facts, picture); },
      [&](LoadCode code) {
        facts.result = code;
        return gif_detail::reasonText(facts);
      });
  if (result.loaded()) result.frames = std::max<std::uint32_t>(facts.frames, 1);
  return result;
}

}  // namespace pixelvane
