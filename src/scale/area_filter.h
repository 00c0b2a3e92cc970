// The area filter: each output pixel is the average of the source area it
// covers, a partly covered source pixel weighted by the share of it covered.
#pragma once

#include <optional>

#include "picture.h"
#include "picture_size.h"

namespace pixelvane {

// `picture` averaged down to `size` (no side larger than the picture's) in
// linear light. With `weighAlpha` the colours count by their Alpha and the
// Alpha is averaged; where every pixel under an output pixel has Alpha 0 its
// colour is their plain average. Without it every pixel gets Alpha 0.
// Nothing when memory runs out.
std::optional<Picture> areaAverage(const Picture& picture, PictureSize size, bool weighAlpha);

}  // namespace pixelvane
