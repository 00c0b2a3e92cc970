#include <string>

#include "jpeg_head.h"

namespace pixelvane::jpeg_detail {

namespace {

std::string sizeText(const JpegFrame& f) {
  return std::to_string(f.width) + " x " + std::to_string(f.height);
}

}  // namespace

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
    case LoadCode::BadSize:
      return "unsupported picture size " + sizeText(f.frame) +
             " (width and height must be at least 1)";
    case LoadCode::TooLarge:
      if (f.overDecoderMemory) {
        return "picture of " + sizeText(f.frame) + " pixels needs more than " +
               std::to_string(kDecoderMemory >> 20) + " MiB of decoder memory";
      }
      return "picture of " + sizeText(f.frame) + " pixels is larger than the limit of " +
             std::to_string(f.maxPixels) + " pixels";
    case LoadCode::TooLargeForMachine:
      return "picture of " + sizeText(f.frame) + " pixels is too large for this machine";
    case LoadCode::OutOfMemory:
      return "not enough memory for a picture of " + sizeText(f.frame) + " pixels";
    default:
      return {};
  }
}

}  // namespace pixelvane::jpeg_detail
