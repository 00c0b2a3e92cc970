#include "webp_detail.h"

namespace pixelvane::webp_detail {

std::string reasonText(const WebpFacts& f) {
  switch (f.result) {
    case LoadCode::WebpTruncated:
      return "file ends before the end of the WebP data (its RIFF size)";
    case LoadCode::WebpBroken:
      return "the WebP data is damaged (" + f.detail + ")";
    default:
      return sizeReason(f.result, f.header.width, f.header.height, f.maxPixels, f.overDecoderMemory,
                        f.decoderMemory >> 20);
  }
}

}  // namespace pixelvane::webp_detail
