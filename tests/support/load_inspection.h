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

// The code's name, as in its enumeration ("Complete", "TooLargeForMachine");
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
  }
  return "?";
}

// The largest picture a load accepts unless its options say otherwise.
inline constexpr std::uint64_t kMaxPixels = LoadOptions{}.maxPixels;

}  // namespace pixelvane
