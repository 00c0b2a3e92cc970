// The reader of WebP files: it decodes a file into a Picture and knows no
// other format. libwebp decodes it, the same version on every system.
//
// Read: lossy and lossless files, with and without alpha; an animation gives
// its first frame, at its place on a canvas whose other pixels are 0 0 0 0,
// and counts its frames. Only the chunks the first frame needs are held in
// memory; the others are passed over, those of later frames counted.
// Values: as libwebp decodes them by default (lossy files with fancy
// upsampling). A picture with alpha keeps it; one without has Alpha 0 in
// every pixel.
// Refused, each with its own result: a file that ends before its RIFF size
// says, broken chunks or coded data, more pixels than the load's limit.
// There are no partial WebP pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "forward_reader.h"
#include "load_result.h"

namespace pixelvane {

// The bytes of the signature: "RIFF", the size, "WEBP".
inline constexpr std::size_t kWebpSignatureBytes = 12;

bool startsWebp(std::span<const std::uint8_t> head);

// Loads the WebP file that `source` holds from offset 0; its first bytes
// must pass startsWebp(). The result's frame count is the file's.
LoadResult readWebp(ForwardReader& source, const LoadOptions& options);

// The size the first chunk announces (an animation's canvas), read from
// `source` without decoding anything.
AnnouncedSize announcedWebpSize(ForwardReader& source, const LoadOptions& options);

}  // namespace pixelvane
