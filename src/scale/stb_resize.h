// The smooth filter: stb_image_resize's Mitchell cubic, in linear light.
#pragma once

#include <optional>

#include "picture.h"
#include "picture_size.h"

namespace pixelvane {

// `picture` resized to `size` with the Mitchell-Netravali cubic (B = C =
// 1/3), sRGB decoded before and encoded after the filtering. With
// `weighAlpha` colours count by their Alpha and the Alpha is filtered too
// (linearly); without it the colours are filtered alone and every pixel gets
// Alpha 0. Nothing when memory runs out.
std::optional<Picture> cubicInLinearLight(const Picture& picture, PictureSize size,
                                          bool weighAlpha);

}  // namespace pixelvane
