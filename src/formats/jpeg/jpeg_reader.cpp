#include "jpeg_reader.h"

#include <cassert>

#include "jpeg_detail.h"

namespace pixelvane {

LoadResult readJpeg(ForwardReader& source, const LoadOptions& options) {
  // The front door chose this reader by the file's first bytes.
  assert(source.offset() == 0 && startsJpeg(source.peek(kJpegSignatureBytes)));
  jpeg_detail::JpegFacts facts;
  facts.maxPixels = options.maxPixels;
  facts.decoderMemory = options.maxDecoderMemory;
  facts.maxScans = options.maxJpegScans;
  facts.maxScanPixels = options.maxJpegScanPixels;
  return finishLoad(
      PictureFormat::Jpeg, options,
      [&](Picture& picture) {
        jpeg_detail::JpegHead head;
        const jpeg_detail::JpegCode problem = jpeg_detail::readHead(source, head, facts);
        if (problem != LoadCode::Complete) return problem;
        return jpeg_detail::decodeWithCodec(source, head, facts, picture);
      },
      [&](jpeg_detail::JpegCode code) {
        facts.result = code;
        return jpeg_detail::reasonText(facts);
      });
}

}  // namespace pixelvane
