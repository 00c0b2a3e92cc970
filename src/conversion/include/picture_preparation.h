// A loaded picture made ready for its script: refused with the reader's
// reason, or scaled down when the command line bounds the size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "failure.h"
#include "load_result.h"
#include "picture_size.h"
#include "scale_picture.h"

namespace pixelvane {

// How the pictures are sized: scaled down to fit a bound, or left alone.
struct Scaling {
  std::optional<SizeBound> bound;
  ScaleFilter filter = ScaleFilter::Area;
};

struct PreparedPicture {
  std::optional<Failure> failure;  // why there is no picture to convert
  std::string warning;             // what to tell of a picture read in part, or of an animation
  PictureSize loadedSize;          // the picture as the file holds it
  std::optional<ScaleFilter> scaledWith;  // the filter, when it was scaled
};

// Why a picture of the size its headers announce is not even loaded: without
// a size bound, no script of it could load (script_length.h's neverLoads()),
// and its decoding would be for nothing. Nothing for any other picture.
[[nodiscard]] std::optional<Failure> neverLoadingPicture(AnnouncedSize announced,
                                                         const Scaling& scaling);

// The warning for a picture that loaded: the reader's reason for one it
// read only in part, the frame count of an animation; empty for others.
std::string loadWarning(const LoadResult& loaded);

// Checks the load and scales its picture in place when the bound asks for it;
// the loaded picture's memory goes back before the function returns, so that
// only the small one is kept.
PreparedPicture preparePicture(LoadResult& loaded, const Scaling& scaling);

// What the line after the arrow says: the picture's size, what it was scaled
// to, and the script's length when it is known.
std::string preparedSummary(const PreparedPicture& prepared, const Picture& picture,
                            std::optional<std::uint64_t> scriptBytes);

}  // namespace pixelvane
