/*
 * Turns load outcomes into words for the user: why a picture's size was refused, a note that an
 * animation gives only its first frame, and a format's display name. The functions share no state
 * and depend only on their arguments.
 */
#include "load_result.h"

namespace pixelvane {

// `maxPixels` is read only for TooLarge without `overDecoderMemory`, and `decoderMiB` only with
// it. BadSize with 0 and 5 gives "unsupported picture size 0 x 5 (width and height must be at
// least 1)".
std::string sizeReason(LoadCode code, std::uint64_t width, std::uint64_t height,
                       std::uint64_t maxPixels, bool overDecoderMemory, std::size_t decoderMiB) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  switch (code) {
    case LoadCode::BadSize:
      return "unsupported picture size " + size + " (width and height must be at least 1)";
    case LoadCode::TooLarge:
      if (overDecoderMemory) {
        return "picture of " + size + " pixels needs more than " + std::to_string(decoderMiB) +
               " MiB of decoder memory";
      }
      return "picture of " + size + " pixels is larger than the limit of " +
             std::to_string(maxPixels) + " pixels";
    case LoadCode::TooLargeForMachine:
      return "picture of " + size + " pixels is too large for this machine";
    case LoadCode::OutOfMemory:
      return "not enough memory for a picture of " + size + " pixels";
    // Codes that are not about size give an empty string.
    default:
      return {};
  }
}

std::string animationWarning(std::uint32_t frames) {
  return "an animation of " + std::to_string(frames) + " frames; its first frame is converted";
}

const char* formatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Unknown:
      return "";
    case PictureFormat::Bmp:
      return "BMP";
    case PictureFormat::Png:
      return "PNG";
    case PictureFormat::Jpeg:
      return "JPEG";
    case PictureFormat::Gif:
      return "GIF";
    case PictureFormat::Webp:
      return "WebP";
    case PictureFormat::Script:
      return "Script";
  }
  // Reached only by a value outside the enumerators. With no default above, compilers can warn
  // when a new format lacks its case.
  return "";
}

}  // namespace pixelvane
