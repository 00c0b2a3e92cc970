/*
 * Puts the outcome of a JPEG load into words. The reader's own causes are answered first, then the
 * limit on scans, and what remains goes to sizeReason() with the size and limits held in the
 * facts.
 */
#include <string>

#include "jpeg_detail.h"

namespace pixelvane::jpeg_detail {

std::string reasonText(const JpegFacts& f) {
  switch (f.result.cause) {
    case JpegCause::None:
      break;
    case JpegCause::Truncated:
      return "file ends before the end of the JPEG data (its EOI marker)";
    case JpegCause::Broken:
      return "the JPEG data is damaged (" + f.detail + ")";
    case JpegCause::TwelveBit:
      return "JPEG pictures of 12 bits a sample are not read, only of 8";
    case JpegCause::Lossless:
      return "lossless JPEG pictures are not read";
  }
  // A mostScans other than 0 marks a TooLarge that came from the scan limit. It must be tested
  // before the sizeReason() call, which is given no scan count.
  if (f.result == LoadCode::TooLarge && f.mostScans != 0) {
    return "picture of " + std::to_string(f.frame.width) + " x " + std::to_string(f.frame.height) +
           " pixels has more than " + std::to_string(f.mostScans) +
           " scans, the most its size allows";
  }
  // The size refusals, worded as every reader words them; empty for Complete.
  return sizeReason(f.result.code, f.frame.width, f.frame.height, f.maxPixels, f.overDecoderMemory,
                    f.decoderMemory >> 20);
}

}  // namespace pixelvane::jpeg_detail
