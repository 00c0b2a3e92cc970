#include "gif_detail.h"

namespace pixelvane::gif_detail {

std::string reasonText(const GifFacts& f) {
  switch (f.result.cause) {
    case GifCause::None:
      break;
    case GifCause::Truncated:
      return "file ends before the end of the first GIF image";
    case GifCause::Broken:
      return "the GIF data is damaged (" + f.detail + ")";
    case GifCause::NoPalette:
      return "the first GIF image has neither a local nor a global palette";
    case GifCause::NoImage:
      return "the GIF file holds no image";
  }
  // The size refusals, worded as every reader words them; empty for Complete.
  return sizeReason(f.result.code, f.screenWidth, f.screenHeight, f.maxPixels);
}

}  // namespace pixelvane::gif_detail
