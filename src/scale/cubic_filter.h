// The smooth filter: the Mitchell-Netravali cubic, in linear light.
#pragma once

#include <optional>

#include "picture.h"
#include "picture_size.h"

namespace pixelvane {

// `picture` resized to `size` (no side larger than the picture's) with the
// Mitchell-Netravali cubic (B = C = 1/3), widened to the scale when it
// shrinks, sRGB decoded before and encoded after the filtering, edges
// clamped. Along an axis that shrinks by more than kMostCubicShrink, the
// area filter first brings the picture down to that many times the target,
// so that the work and the filter's tables stay in proportion to the
// picture whatever its shape. With `weighAlpha` colours count by their
// Alpha and the Alpha is filtered too; without it the colours are filtered
// alone and every pixel gets Alpha 0. Nothing when memory runs out.
std::optional<Picture> cubicInLinearLight(const Picture& picture, PictureSize size,
                                          bool weighAlpha);

// The most source pixels per output pixel the cubic itself filters.
inline constexpr int kMostCubicShrink = 4;

}  // namespace pixelvane
