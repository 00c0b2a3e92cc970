// What only the tests and the fuzz targets ask of a picture and a load: one
// pixel by its place, a result code's name, and the pixel limit of a load
// with the default options.
#pragma once

#include <cstddef>
#include <cstdint>

#include "load_result.h"
#include "picture.h"

namespace pixelvane {

// Column i (0 = leftmost), row j (0 = top). Outside the picture: white, Alpha 0.
inline Pixel pixelOf(const Picture& picture, int i, int j) {
  if (i < 0 || j < 0 || i >= picture.width() || j >= picture.height()) return Pixel{};
  return picture.row(j)[static_cast<std::size_t>(i)];
}

// The code's name, as in its enumeration ("Complete", "TopDownRunLength");
// "?" for a value that is none of them. The switch names every code: the
// warnings-as-errors build fails on one it leaves out.
inline const char* loadCodeName(LoadCode code) {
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
    case LoadCode::CutShort:
      return "CutShort";
    case LoadCode::Broken:
      return "Broken";
    case LoadCode::Unsupported:
      return "Unsupported";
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
    case LoadCode::ScriptNoWidth:
      return "ScriptNoWidth";
    case LoadCode::ScriptBadValue:
      return "ScriptBadValue";
    case LoadCode::ScriptBadCount:
      return "ScriptBadCount";
    case LoadCode::ScriptCut:
      return "ScriptCut";
    case LoadCode::ScriptBadDataLine:
      return "ScriptBadDataLine";
    case LoadCode::ScriptUnknownLine:
      return "ScriptUnknownLine";
  }
  return "?";
}

// The largest picture a load accepts unless its options say otherwise.
inline constexpr std::uint64_t kMaxPixels = LoadOptions{}.maxPixels;

}  // namespace pixelvane
