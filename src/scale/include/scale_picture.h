// Scaling a picture down to a smaller size with one of three filters.
#pragma once

#include <optional>
#include <string_view>

#include "picture.h"
#include "picture_size.h"

namespace pixelvane {

enum class ScaleFilter {
  Nearest,  // each output pixel is the source pixel under its centre: for pixel art
  Area,     // the average of the source area each output pixel covers: drawings, screenshots
  Smooth,   // a cubic (Mitchell) filter: photos
};

// "nearest", "area" or "smooth"; nothing for any other name.
std::optional<ScaleFilter> parseScaleFilter(std::string_view name);

// The filter's name as parseScaleFilter reads it.
std::string_view scaleFilterName(ScaleFilter filter);

// The picture scaled to `size` (each side at least 1 and at most the
// picture's own). `area` and `smooth` average in linear light. When any
// pixel has an Alpha other than 0 (the picture's script has an alpha line),
// colours are weighted by their Alpha and the Alpha is averaged too;
// otherwise the picture is filtered as opaque and every pixel keeps Alpha 0.
// Nothing when the memory for the result or the filter's work is not to be
// had.
std::optional<Picture> scalePicture(const Picture& picture, PictureSize size, ScaleFilter filter);

}  // namespace pixelvane
