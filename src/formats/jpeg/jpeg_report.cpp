#include <string>

#include "jpeg_detail.h"

namespace pixelvane::jpeg_detail {

std::string reasonText(const JpegFacts& f) {
  switch (f.result) {
    case LoadCode::JpegTruncated:
      return "file ends before the end of the JPEG data (its EOI marker)";
    case LoadCode::JpegBroken:
      return "the JPEG data is damaged (" + f.detail + ")";
    case LoadCode::JpegTwelveBit:
      return "JPEG pictures of 12 bits a sample are not read, only of 8";
    case LoadCode::JpegLossless:
      return "lossless JPEG pictures are not read";
    case LoadCode::TooLarge:
      if (f.mostScans != 0) {
        return "picture of " + std::to_string(f.frame.width) + " x " +
               std::to_string(f.frame.height) + " pixels has more than " +
               std::to_string(f.mostScans) + " scans, the most its size allows";
      }
      return sizeReason(f.result, f.frame.width, f.frame.height, f.maxPixels, f.overDecoderMemory,
                        f.decoderMemory >> 20);
    default:
      return sizeReason(f.result, f.frame.width, f.frame.height, f.maxPixels, f.overDecoderMemory,
                        f.decoderMemory >> 20);
  }
}

}  // namespace pixelvane::jpeg_detail
