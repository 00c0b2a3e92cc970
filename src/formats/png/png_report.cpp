#include <string>

#include "png_header.h"

namespace pixelvane::png_detail {

namespace {

std::string sizeText(const PngHeader& h) {
  return std::to_string(h.width) + " x " + std::to_string(h.height);
}

std::string explanation(const PngFacts& f) {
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
    case LoadCode::BadSize:
      return "unsupported picture size " + sizeText(f.header) +
             " (width and height must be at least 1)";
    case LoadCode::TooLarge:
      if (f.overDecoderMemory) {
        return "picture of " + sizeText(f.header) + " pixels needs more than " +
               std::to_string(kDecoderMemory >> 20) + " MiB of decoder memory";
      }
      return "picture of " + sizeText(f.header) + " pixels is larger than the limit of " +
             std::to_string(f.maxPixels) + " pixels";
    case LoadCode::TooLargeForMachine:
      return "picture of " + sizeText(f.header) + " pixels is too large for this machine";
    case LoadCode::OutOfMemory:
      return "not enough memory for a picture of " + sizeText(f.header) + " pixels";
    default:
      // The bitmap reader's results, and those told before a reader is chosen.
      return {};
  }
}

}  // namespace

std::string reasonText(const PngFacts& facts) { return explanation(facts); }

}  // namespace pixelvane::png_detail
