// The averaging filters, done by stb_image_resize in linear light.
#pragma once

#include <optional>

#include "picture.h"
#include "picture_size.h"

namespace pixelvane {

enum class ResizeKernel {
  box,    // the coverage-weighted average of the source area under each output pixel
  cubic,  // Mitchell-Netravali (B = C = 1/3)
};

// `picture` resized to `size` with sRGB decoded before and encoded after the
// averaging. With `weighAlpha` colours count by their Alpha and the Alpha is
// averaged (linearly); without it the colours are averaged alone and every
// pixel gets Alpha 0. Nothing when memory runs out.
std::optional<Picture> resizeInLinearLight(const Picture& picture, PictureSize size,
                                           ResizeKernel kernel, bool weighAlpha);

}  // namespace pixelvane
