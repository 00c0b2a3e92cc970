// Builds PNG files byte by byte for tests.
//
// A deliberately plain writer of the format, apart from the reader it helps
// to check: the image data goes into stored (uncompressed) deflate blocks,
// with the CRCs and the Adler-32 computed here, so that tests can say
// exactly which samples and chunks a file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixelvane {

namespace testpng {

using Bytes = std::vector<std::uint8_t>;
// Each pixel's samples as stored (grey; grey, alpha; red, green, blue; a
// palette index; ...), rows top-down.
using Samples = std::vector<std::vector<std::vector<std::uint16_t>>>;

struct Chunk {
  std::string type;  // four letters
  Bytes data;
};

// Everything that goes into a file.
struct PngPlan {
  std::uint32_t width = 1, height = 1;
  std::uint8_t bitDepth = 8;
  std::uint8_t colourType = 2;
  std::uint8_t interlace = 0;
  // Chunks between IHDR and the image data (PLTE, tRNS, ancillary ones).
  std::vector<Chunk> before;
  // The filtered scanlines, filter bytes included, as the zlib stream holds
  // them; see scanlines().
  Bytes raw;
  // The zlib stream is split over this many IDAT chunks.
  std::size_t idatChunks = 1;
  // Chunks between the image data and IEND.
  std::vector<Chunk> after;
};

// The samples each pixel of a colour type holds.
std::size_t samplesPerPixel(std::uint8_t colourType);

// The scanlines of `samples` at `bitDepth`, each with filter byte 0 (none),
// samples packed from the high bits at depths below 8, big-endian at 16;
// with `interlace`, the seven Adam7 passes one after another.
Bytes scanlines(const Samples& samples, std::uint8_t bitDepth, std::uint8_t colourType,
                bool interlace);

// `raw` in a zlib stream of stored deflate blocks.
Bytes zlibStored(const Bytes& raw);

// A zlib stream that inflates to `count` zero bytes, nearly 160 times
// smaller: fixed Huffman codes, each a copy of the longest length.
Bytes zlibZeros(std::size_t count);

// CRC-32 as PNG chunks use it, over `bytes`.
std::uint32_t crc32(const Bytes& bytes);

// One chunk: length, type, data, CRC.
Bytes chunk(const Chunk& c);

// The 13 bytes of IHDR's data.
Bytes ihdrData(std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth,
               std::uint8_t colourType, std::uint8_t interlace);

// The whole file: signature, IHDR, `before`, IDAT, `after`, IEND.
Bytes build(const PngPlan& plan);

// A whole file of `samples`, with `before` between IHDR and the image data.
Bytes encode(const Samples& samples, std::uint8_t bitDepth, std::uint8_t colourType,
             bool interlace = false, std::vector<Chunk> before = {});

// Where each chunk of a file starts (the offset of its length field), the
// signature's end first and the file's end last.
std::vector<std::size_t> chunkOffsets(const Bytes& file);

// Big-endian 16-bit values, as tRNS and the 16-bit samples store them.
Bytes u16s(std::initializer_list<std::uint16_t> values);

}  // namespace testpng

}  // namespace pixelvane
