#include "gif_detail.h"

namespace pixelvane::gif_detail {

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

}  // namespace pixelvane::gif_detail
