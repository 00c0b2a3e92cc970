// The bitmap reader's own: the causes of its refusals, what a load found,
// the reason, one line of text, that explains each result of a bitmap load,
// and the steps of a load that the whole load and the rows handed over by
// bands share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "bmp_header.h"
#include "bmp_rows.h"
#include "forward_reader.h"
#include "load_result.h"

namespace pixelvane {

namespace bmp_detail {

// The bitmap reader's own causes, each under the shared code it belongs to:
// Unsupported for a bit count, depth or compression this reader does not
// read, Broken for headers or masks that contradict the format itself.
enum class BmpCause : std::uint8_t {
  None,
  UnsupportedBitCount,  // Unsupported: a bit count of no kind of bitmap this reader reads
  SixtyFourBits,        // Unsupported: 64 bits per pixel
  RunLengthDepth,       // Unsupported: compression 1 other than at 8 bits, or 2 other than at 4
  TopDownRunLength,     // Broken: RLE with top-down rows, which the format does not allow
  BitFieldsDepth,       // Unsupported: bit-field masks at other than 16 and 32 bits
  AlphaBitFieldsDepth,  // Unsupported: alpha bit fields (compression 6) at other than 32 bits
  BrokenMasks,          // Broken: a 32-bit mask that is not one run of bits, or two that overlap
  Jpeg,                 // Unsupported: compression 4, a JPEG picture inside the bitmap
  Png,                  // Unsupported: compression 5, a PNG picture inside the bitmap
  Os2Huffman,           // Unsupported: compression 3 in an OS/2 2.x header, Huffman 1D
  Os2Rle24,             // Unsupported: compression 4 in an OS/2 2.x header, RLE24
  UnknownCompression,   // Unsupported: any other compression value
  FileShrank,           // CutShort: the file grew shorter while its rows were read at offsets
  FileChanged,          // Broken: the rows read again at offsets differ from their first reading
};

constexpr LoadCode sharedCode(BmpCause cause) {
  switch (cause) {
    case BmpCause::None:
      return LoadCode::Complete;
    case BmpCause::TopDownRunLength:
    case BmpCause::BrokenMasks:
    case BmpCause::FileChanged:
      return LoadCode::Broken;
    case BmpCause::FileShrank:
      return LoadCode::CutShort;
    case BmpCause::UnsupportedBitCount:
    case BmpCause::SixtyFourBits:
    case BmpCause::RunLengthDepth:
    case BmpCause::BitFieldsDepth:
    case BmpCause::AlphaBitFieldsDepth:
    case BmpCause::Jpeg:
    case BmpCause::Png:
    case BmpCause::Os2Huffman:
    case BmpCause::Os2Rle24:
    case BmpCause::UnknownCompression:
      return LoadCode::Unsupported;
  }
  return LoadCode::Unsupported;
}

using BmpCode = ReaderCode<BmpCause>;

// The code of a load's result as this reader sees it.
inline BmpCode bmpCodeOf(const LoadResult& result) {
  return readerCodeOf<BmpCause>(result, PictureFormat::Bmp);
}

// Why a picture with these headers cannot be loaded; Complete when it can.
// Covers the pixel limit as well, so a header that passes describes a
// picture whose sizes all fit in memory arithmetic.
BmpCode headerProblem(const BmpHeader& header, std::uint64_t maxPixels);

// What a diagnostic line may mention; each result uses the facts it needs.
struct BmpFacts {
  BmpCode result;
  BmpHeader header;
  std::size_t headerBytesRead = 0;    // ShortHeader
  std::size_t headerBytesNeeded = 0;  // ShortHeader
  std::uint64_t maxPixels = 0;        // TooLarge
  MaskFields masks{};                 // BrokenMasks
  std::size_t rowsRead = 0;           // Truncated, uncompressed: complete rows decoded
  bool reachedPixels = false;         // Truncated: some pixel data or codes were present
};

// The reason for `facts.result`, without a line break; empty for Complete
// and for the results told before a reader is chosen.
std::string reasonText(const BmpFacts& facts);

// The masks and the palette, which come before the pixel data.
struct Prelude {
  bool complete = true;  // false when the file ends inside them
  ColourMasks masks = defaultMasks();
  Palette palette = paletteFrom(nullptr, 0);
};

// Reads the headers into `facts` and checks them: Complete when they
// describe a picture this reader loads within `facts.maxPixels`.
BmpCode readHeaders(ForwardReader& source, BmpFacts& facts);

// Reads the masks and the palette the layout places; BrokenMasks when the
// 32-bit masks are not sound, else Complete (also when the file ends inside
// them: `prelude.complete` tells).
BmpCode readPrelude(ForwardReader& source, const DataLayout& layout, BmpFacts& facts,
                    Prelude& prelude);

// The rest of the whole load once the prelude is read: the picture's memory,
// then the pixel data read forward from `source`. `picture` gets the new
// picture as soon as its memory is had.
BmpCode decodePixels(ForwardReader& source, const DataLayout& layout, const Prelude& prelude,
                     BmpFacts& facts, Picture& picture);

// The decoder of the stored rows of an uncompressed bitmap; it refers to
// `prelude`'s palette, which must outlive it.
RowDecoder rowDecoderFor(const BmpHeader& header, const Prelude& prelude, const MaskFields& masks);

}  // namespace bmp_detail

}  // namespace pixelvane
