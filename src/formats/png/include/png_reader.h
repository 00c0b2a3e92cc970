// The reader of PNG files: it decodes a file into a Picture and knows no
// other format. libspng decodes it, the same version on every system.
//
// Read: every colour type and bit depth, palettes, tRNS transparency,
// Adam7 interlacing; an animated PNG gives its default image.
// Values: the stored samples, without gamma or colour management (gAMA,
// cHRM, sRGB and iCCP are ignored). A 16-bit sample keeps its high byte; grey
// becomes red = green = blue, scaled at 1, 2 and 4 bits (x255, x85, x17).
// Alpha: from the alpha channel or tRNS (palette entries beyond tRNS are 255;
// a colour key gives Alpha 0 where the stored samples match it at full
// precision, 16 bits included). A picture with no alpha channel and no tRNS
// has Alpha 0 in every pixel, as a 24-bit bitmap does.
// Refused, each with its own result: a file that ends early, a critical
// chunk with a bad CRC, a bad IHDR, damaged compressed data, any other
// broken chunk, more pixels than the load's limit. There are no partial
// PNG pictures. An ancillary chunk with a bad CRC is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "forward_reader.h"
#include "load_result.h"
#include "row_source.h"

namespace pixelvane {

// The bytes of the signature at the start of every PNG file.
inline constexpr std::size_t kPngSignatureBytes = 8;

// True when `head`, the first bytes of a file, hold the whole PNG signature.
bool startsPng(std::span<const std::uint8_t> head);

// Loads the PNG file that `source` holds from offset 0; its first bytes must
// pass startsPng(). The picture is complete, or the load is refused with the
// start-up picture and the reason.
LoadResult readPng(ForwardReader& source, const LoadOptions& options);

// The same load, with the rows handed over as they are decoded where the
// picture has no alpha (no alpha channel, no tRNS) and no interlacing: the
// rows once libspng has read the chunks up to the image data; otherwise
// the whole load's result, a refusal or the picture decoded whole.
OpenedRows readPngRows(ForwardReader& source, const LoadOptions& options);

// The size the IHDR chunk announces, read from `source` as readPng() would,
// without decoding anything.
AnnouncedSize announcedPngSize(ForwardReader& source, const LoadOptions& options);

}  // namespace pixelvane
