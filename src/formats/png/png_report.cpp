/*
 * Turns the recorded facts of a PNG load into the one line that tells why it was refused, choosing
 * by cause first and by size limits last.
 */
#include <string>

#include "png_detail.h"

namespace pixelvane::png_detail {

std::string reasonText(const PngFacts& f) {
  if (f.result == LoadCode::Complete) return {};
  switch (f.result.cause) {
    // With no PNG cause the switch is left, and sizeReason() words the result from its LoadCode.
    case PngCause::None:
      break;
    case PngCause::Truncated:
      return "file ends before the end of the PNG data (its IEND chunk)";
    case PngCause::Checksum:
      return "a critical chunk fails its CRC check: the file is damaged";
    case PngCause::BadHeader:
      return "the IHDR chunk describes no PNG picture (" + f.detail + ")";
    // The decoder must have set detail before this, or the brackets stay empty.
    case PngCause::BadData:
      return "the compressed picture data is damaged (" + f.detail + ")";
    case PngCause::Broken:
      return "the chunks break the PNG format (" + f.detail + ")";
  }
  // The size refusals, worded as every reader words them.
  return sizeReason(f.result.code, f.header.width, f.header.height, f.maxPixels,
                    f.overDecoderMemory, f.decoderMemory >> 20);
}

}  // namespace pixelvane::png_detail
