/*
 * Turns the start of a WebP stream into an announced size and a whole stream into a LoadResult.
 * One WebpFacts carries a call's limits in and its findings out: the head check or file walk fills
 * it, the codec reads it, and the reason text is built from it. The limits must therefore be set
 * before the source is read.
 */
#include "webp_reader.h"

#include <algorithm>
#include <cassert>

#include "webp_detail.h"

namespace pixelvane {

bool startsWebp(std::span<const std::uint8_t> head) {
  return head.size() >= kWebpSignatureBytes && std::equal(head.begin(), head.begin() + 4, "RIFF") &&
         std::equal(head.begin() + 8, head.begin() + 12, "WEBP");
}

AnnouncedSize announcedWebpSize(ForwardReader& source, const LoadOptions& options) {
  webp_detail::WebpFacts facts;
  facts.maxPixels = options.maxPixels;
  facts.decoderMemory = options.maxDecoderMemory;
  if (webp_detail::readHead(source, facts) != LoadCode::Complete) return {};
  return {facts.header.width, facts.header.height};
}

LoadResult readWebp(ForwardReader& source, const LoadOptions& options) {
  // The front door chose this reader by the file's first bytes.
  assert(source.offset() == 0 && startsWebp(source.peek(kWebpSignatureBytes)));
  webp_detail::WebpFacts facts;
  facts.maxPixels = options.maxPixels;
  facts.decoderMemory = options.maxDecoderMemory;
  LoadResult result = finishLoad(
      PictureFormat::Webp, options,
      [&](Picture& picture) {
        std::vector<std::uint8_t> file;
        const webp_detail::WebpCode problem = webp_detail::readFile(source, file, facts);
        if (problem != LoadCode::Complete) return problem;
        // The frames are the walk's count; the codec sees the first alone.
        const std::uint32_t frames = facts.frames;
        const webp_detail::WebpCode decoded = webp_detail::decodeWithCodec(file, facts, picture);
        // Restored after a failed decode too. An animation of 12 frames reaches the codec as a
        // file of one, and a codec that writes its own count would leave 1 here.
        facts.frames = frames;
        return decoded;
      },
      [&](webp_detail::WebpCode code) {
        facts.result = code;
        return webp_detail::reasonText(facts);
      });
  if (result.loaded()) result.frames = std::max<std::uint32_t>(facts.frames, 1);
  return result;
}

}  // namespace pixelvane
