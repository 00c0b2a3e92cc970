// The reader of GIF files: it decodes a file into a Picture and knows no
// other format. giflib decodes it, the same version on every system.
//
// Read: GIF87a and GIF89a, the first image of the file drawn at its place on
// a canvas the size of the logical screen, interlaced or not; an animation
// gives its first frame and counts its frames.
// Values: each pixel's palette colour (local palette, else the global one).
// The canvas the image does not cover is 0 0 0 0. With a transparent index
// in the first image's Graphic Control Extension, or with a part of the
// screen left uncovered, that index keeps its palette colour with Alpha 0
// and every other drawn pixel has Alpha 255; otherwise every pixel has
// Alpha 0, as in any picture without alpha.
// Refused, each with its own result: a file that ends before the first
// image's data does, broken blocks or compressed data (an LZW code size
// above 8 among them), an image with no palette, a file with no image, a
// screen or image of more pixels than the load's limit; all that the
// header and the first image's descriptor tell before the canvas is
// allocated. There are no partial GIF pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "forward_reader.h"
#include "load_result.h"

namespace pixelvane {

// The bytes of the signature: "GIF87a" or "GIF89a".
inline constexpr std::size_t kGifSignatureBytes = 6;

bool startsGif(std::span<const std::uint8_t> head);

// Loads the GIF file that `source` holds from offset 0; its first bytes must
// pass startsGif(). The result's frame count is the file's.
LoadResult readGif(ForwardReader& source, const LoadOptions& options);

// The size of the logical screen, read from `source` without decoding
// anything.
AnnouncedSize announcedGifSize(ForwardReader& source, const LoadOptions& options);

}  // namespace pixelvane
