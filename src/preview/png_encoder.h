// PNG encoding with libspng, the same version on every system, so that a
// preview is the same file everywhere.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "failure.h"
#include "picture.h"

namespace pixelvane::preview_detail {

// Receives the PNG file's bytes in order; false when they could not be kept,
// which ends the encoding.
using PngSink = std::function<bool(const char* data, std::size_t size)>;

// Encodes `picture` as an 8-bit PNG: RGBA with its alpha when `withAlpha`,
// RGB otherwise. Returns why not, in the codec's words, when the encoding
// failed or the sink refused bytes; nothing when the PNG is whole.
[[nodiscard]] std::optional<Failure> encodePng(const Picture& picture, bool withAlpha,
                                               const PngSink& sink);

}  // namespace pixelvane::preview_detail
