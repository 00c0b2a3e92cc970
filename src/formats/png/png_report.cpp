#include <string>

#include "png_detail.h"

namespace pixelvane::png_detail {

std::string reasonText(const PngFacts& f) {
  switch (f.result) {
    case LoadCode::Complete:
      return {};
    case LoadCode::PngTruncated:
      return "file ends before the end of the PNG data (its IEND chunk)";
    case LoadCode::PngChecksum:
      return "a critical chunk fails its CRC check: the file is damaged";
    case LoadCode::PngBadHeader:
      return "the IHDR chunk describes no PNG picture (" + f.detail + ")";
    case LoadCode::PngBadData:
      return "the compressed picture data is damaged (" + f.detail + ")";
    case LoadCode::PngBroken:
      return "the chunks break the PNG format (" + f.detail + ")";
    default:
      // The size refusals, worded as every reader words them; empty for the
      // other readers' results and those told before a reader is chosen.
      return sizeReason(f.result, f.header.width, f.header.height, f.maxPixels, f.overDecoderMemory,
                        f.decoderMemory >> 20);
  }
}

}  // namespace pixelvane::png_detail
