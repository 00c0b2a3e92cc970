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
    case LoadCode::NotABitmap:
      return "NotABitmap";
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

}  // namespace pixelvane
