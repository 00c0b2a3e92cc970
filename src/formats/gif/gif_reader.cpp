/*
 * Recognises a GIF, reads its announced size, and wraps the codec's decoding into a LoadResult.
 * Both the size query and the load consume the stream from its first byte, so one cannot follow
 * the other without going back to the start.
 */
#include "gif_reader.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "gif_detail.h"

namespace pixelvane {

bool startsGif(std::span<const std::uint8_t> head) {
  constexpr std::array<std::uint8_t, 3> kGif = {'G', 'I', 'F'};
  // The size test has to come first, since the comparisons after it index `head` unchecked.
  return head.size() >= kGifSignatureBytes && std::equal(kGif.begin(), kGif.end(), head.begin()) &&
         head[3] == '8' && (head[4] == '7' || head[4] == '9') && head[5] == 'a';
}

AnnouncedSize announcedGifSize(ForwardReader& source, const LoadOptions& options) {
  std::array<std::uint8_t, 10> head{};
  if (source.read(head.data(), head.size()) < head.size()) return {};
  gif_detail::GifFacts facts;
  facts.maxPixels = options.maxPixels;
  // Sizes are stored low byte first: 0x40 0x01 gives 64 + 256 = 320.
  facts.screenWidth = std::uint32_t{head[6]} | std::uint32_t{head[7]} << 8;
  facts.screenHeight = std::uint32_t{head[8]} | std::uint32_t{head[9]} << 8;
  if (gif_detail::screenProblem(facts) != LoadCode::Complete) return {};
  return {facts.screenWidth, facts.screenHeight};
}

LoadResult readGif(ForwardReader& source, const LoadOptions& options) {
  // The front door chose this reader by the file's first bytes.
  assert(source.offset() == 0 && startsGif(source.peek(kGifSignatureBytes)));
  // Shared by both callbacks below: decoding fills in the sizes and details that the reason text
  // then draws on.
  gif_detail::GifFacts facts;
  facts.maxPixels = options.maxPixels;
  LoadResult result = finishLoad(
      PictureFormat::Gif, options,
      [&](Picture& picture) { return gif_detail::decodeWithCodec(source, facts, picture); },
      [&](gif_detail::GifCode code) {
        facts.result = code;
        return gif_detail::reasonText(facts);
      });
  if (result.loaded()) result.frames = std::max<std::uint32_t>(facts.frames, 1);
  return result;
}

}  // namespace pixelvane
