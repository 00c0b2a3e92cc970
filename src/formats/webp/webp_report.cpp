#include "webp_detail.h"

namespace pixelvane::webp_detail {

std::string reasonText(const WebpFacts& f) {
  switch (f.result.cause) {
    case WebpCause::None:
      break;
    case WebpCause::Truncated:
      return "file ends before the end of the WebP data (its RIFF size)";
    case WebpCause::Broken:
      return "the WebP data is damaged (" + f.detail + ")";
  }
  // The size refusals, worded as every reader words them; empty for Complete.
  return sizeReason(f.result.code, f.header.width, f.header.height, f.maxPixels,
                    f.overDecoderMemory, f.decoderMemory >> 20);
}

}  // namespace pixelvane::webp_detail
