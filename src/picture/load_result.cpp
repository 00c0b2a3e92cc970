#include "load_result.h"

namespace pixelvane {

const char* loadCodeName(LoadCode code) {
  switch (code) {
    case LoadCode::Complete:
      return "Complete";
    case LoadCode::Truncated:
      return "Truncated";
    case LoadCode::CannotOpen:
      return "CannotOpen";
    case LoadCode::NotAPicture:
      return "NotAPicture";
    case LoadCode::EmptyFile:
      return "EmptyFile";
    case LoadCode::ShortHeader:
      return "ShortHeader";
    case LoadCode::BadSize:
      return "BadSize";
    case LoadCode::TooLarge:
      return "TooLarge";
    case LoadCode::TooLargeForMachine:
      return "TooLargeForMachine";
    case LoadCode::OutOfMemory:
      return "OutOfMemory";
    case LoadCode::UnsupportedBitCount:
      return "UnsupportedBitCount";
    case LoadCode::SixtyFourBits:
      return "SixtyFourBits";
    case LoadCode::RunLengthDepth:
      return "RunLengthDepth";
    case LoadCode::TopDownRunLength:
      return "TopDownRunLength";
    case LoadCode::BitFieldsDepth:
      return "BitFieldsDepth";
    case LoadCode::AlphaBitFieldsDepth:
      return "AlphaBitFieldsDepth";
    case LoadCode::BrokenMasks:
      return "BrokenMasks";
    case LoadCode::Jpeg:
      return "Jpeg";
    case LoadCode::Png:
      return "Png";
    case LoadCode::Os2Huffman:
      return "Os2Huffman";
    case LoadCode::Os2Rle24:
      return "Os2Rle24";
    case LoadCode::UnknownCompression:
      return "UnknownCompression";
    case LoadCode::PngTruncated:
      return "PngTruncated";
    case LoadCode::PngChecksum:
      return "PngChecksum";
    case LoadCode::PngBadHeader:
      return "PngBadHeader";
    case LoadCode::PngBadData:
      return "PngBadData";
    case LoadCode::PngBroken:
      return "PngBroken";
    case LoadCode::JpegTruncated:
      return "JpegTruncated";
    case LoadCode::JpegBroken:
      return "JpegBroken";
    case LoadCode::JpegTwelveBit:
      return "JpegTwelveBit";
    case LoadCode::JpegLossless:
      return "JpegLossless";
    case LoadCode::GifTruncated:
      return "GifTruncated";
    case LoadCode::GifBroken:
      return "GifBroken";
    case LoadCode::GifNoPalette:
      return "GifNoPalette";
    case LoadCode::GifNoImage:
      return "GifNoImage";
    case LoadCode::WebpTruncated:
      return "WebpTruncated";
    case LoadCode::WebpBroken:
      return "WebpBroken";
    case LoadCode::WebpNoCodec:
      return "WebpNoCodec";
  }
  return "?";
}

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
    default:
      return {};
  }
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
  }
  return "";
}

}  // namespace pixelvane
