// The reader of Windows bitmap (.bmp) files: it decodes a file into a
// Picture and knows no other format.
//
// Read: the Windows headers (40 bytes and the longer V2 to V5 ones) and the
// OS/2 1.x (12-byte) and 2.x (16 to 64 bytes) headers; palettes at 1, 2, 4
// and 8 bits; 16, 24 and 32 bits uncompressed; bit-field masks at 16 and 32
// bits, alpha bit fields (compression 6) at 32; RLE8 and RLE4; rows stored
// bottom-up or, except with RLE, top-down.
// Refused, each with its own result: JPEG and PNG inside a bitmap, OS/2
// Huffman 1D and RLE24, 64 bits per pixel, masks that are not one run of bits
// each or that overlap, RLE at another depth or top-down, unknown
// compression values, pictures of more than 2^28 pixels.
// Quirks a user will meet:
// - Alpha of a palette picture is each entry's fourth byte, which most
//   writers leave 0; entries the file does not supply are white, Alpha 0.
// - 16-bit channels keep their top five bits, so 16-bit white reads as 248.
// - 24-bit pictures, and 32-bit ones whose masks hold no alpha, have Alpha 0.
// - A file whose data ends early still loads: the rows it does not reach, and
//   the pixels an RLE file never sets, are white with Alpha 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "forward_reader.h"
#include "load_result.h"
#include "row_source.h"

namespace pixelvane {

// The bytes of the "BM" signature at the start of every bitmap file.
inline constexpr std::size_t kBmpSignatureBytes = 2;

// True when `head`, the first bytes of a file, start a bitmap: the "BM"
// signature, or fewer bytes than it, which the reader then refuses as a file
// too short for the headers.
bool startsBitmap(std::span<const std::uint8_t> head);

// Loads the bitmap that `source` holds from offset 0; its first bytes must
// pass startsBitmap(). Gaps before the pixel data are seeked over where the
// stream allows. A load succeeds when the headers describe a picture this
// reader decodes; if the pixel data ends early, the pixels it does not reach
// are white with Alpha 0 (and the diagnostic says so). Headers announcing
// more than the limit fail before anything is allocated.
LoadResult readBmp(ForwardReader& source, const LoadOptions& options);

// The same load, with the rows handed over as they are read where that
// gives what the whole load gives: a regular file, uncompressed (no
// run-length codes), that holds every stored row in full. Then the rows,
// top row first, read from the file at offsets once the headers and the
// palette have been read; otherwise the whole load's result.
OpenedRows readBmpRows(ForwardReader& source, const LoadOptions& options);

// The size a bitmap's headers announce, read from `source` as readBmp()
// would, without decoding anything.
AnnouncedSize announcedBmpSize(ForwardReader& source, const LoadOptions& options);

}  // namespace pixelvane
