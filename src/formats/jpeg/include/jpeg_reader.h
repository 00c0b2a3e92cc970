// The reader of JPEG files: it decodes a file into a Picture and knows no
// other format. libjpeg-turbo decodes it, the same version on every system.
//
// Read: baseline, extended, progressive and arithmetic-coded files at 8 bits
// a sample; grey, YCbCr, RGB, CMYK and YCCK.
// Values: RGB as the decoder gives it with its defaults (the accurate integer
// IDCT, smooth chroma upsampling); grey gives red = green = blue; CMYK and
// YCCK give R = (255 - C)(255 - K) / 255 rounded, and so on, with the samples
// of Adobe files (which store them inverted) turned back first. Alpha is 0 in
// every pixel, as in a 24-bit bitmap. The Exif orientation is applied, so the
// picture stands as the camera's viewer shows it.
// Refused, each with its own result: a file that ends before its EOI marker,
// damaged markers or coded data, 12-bit and lossless files, more pixels than
// the load's limit, more than 1000 scans, and for a large picture more scans
// than its size allows (2^33 pixels times scans, 32 scans at 2^28 pixels).
// There are no partial JPEG pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "forward_reader.h"
#include "load_result.h"
#include "row_source.h"

namespace pixelvane {

// The bytes of the signature at the start of every JPEG file: SOI and the
// first byte of the next marker.
inline constexpr std::size_t kJpegSignatureBytes = 3;

// True when `head`, the first bytes of a file, start with FF D8 FF.
bool startsJpeg(std::span<const std::uint8_t> head);

// Loads the JPEG file that `source` holds from offset 0; its first bytes must
// pass startsJpeg(). The picture is complete, or the load is refused with the
// start-up picture and the reason.
LoadResult readJpeg(ForwardReader& source, const LoadOptions& options);

// The same load, with the rows of an upright picture handed over as they are
// decoded: the rows when the header has been read and the decoder has
// started; otherwise the whole load's result, a refusal or (for a picture
// the Exif orientation turns) the picture decoded whole.
OpenedRows readJpegRows(ForwardReader& source, const LoadOptions& options);

// The size the frame header announces, turned as the Exif orientation found
// before the first scan says, read from `source` as readJpeg() would,
// without decoding anything. A file that ends after its frame header
// announces the frame as far as it was read.
AnnouncedSize announcedJpegSize(ForwardReader& source, const LoadOptions& options);

}  // namespace pixelvane
