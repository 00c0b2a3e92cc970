#include "jpeg_reader.h"

#include "jpeg_detail.h"

namespace pixelvane {

LoadResult readJpeg(ForwardReader& source, const LoadOptions& options) {
  jpeg_detail::JpegFacts facts;
  facts.maxPixels = options.maxPixels;
  return finishLoad(
      PictureFormat::Jpeg, options,
      [&](Picture& picture) {
        jpeg_detail::JpegHead head;
        const LoadCode problem = jpeg_detail::readHead(source, head, facts);
        if (problem != LoadCode::Complete) return problem;
        return jpeg_detail::decodeWithCodec(source, head, facts, picture);
      },
      [&](LoadCode code) {
        facts.result = code;
        return jpeg_detail::reasonText(facts);
      });
}

}  // namespace pixelvane
