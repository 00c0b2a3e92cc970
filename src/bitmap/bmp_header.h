// The two headers at the start of a bitmap file, and where they say the
// palette, the colour masks and the pixel data lie.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bmp_detail {

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

// 16-bit bit-field files keep their red, green and blue masks here, whatever
// the size of the info header.
inline constexpr std::uint64_t kMaskOffset = kHeadersSize;
inline constexpr std::size_t kMaskBytes = 12;

inline constexpr std::size_t kPaletteEntryBytes = 4;

// Compression values of the info header that this reader knows by name.
inline constexpr std::uint32_t kCompressionNone = 0;
inline constexpr std::uint32_t kCompressionRle8 = 1;
inline constexpr std::uint32_t kCompressionRle4 = 2;
inline constexpr std::uint32_t kCompressionBitFields = 3;

// Little-endian field reads, byte by byte so that the host's byte order and
// alignment never matter.
inline std::uint16_t readU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t readU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
inline std::int32_t readI32(const std::uint8_t* p) {
  // Since C++20 this conversion is defined as two's complement.
  return static_cast<std::int32_t>(readU32(p));
}

inline bool hasSignature(const std::uint8_t* firstTwo) {
  return firstTwo[0] == 'B' && firstTwo[1] == 'M';
}

// The header fields the reader acts on; all others are ignored.
struct BmpHeader {
  std::uint32_t offBits = 0;      // bfOffBits: where the pixel data is meant to start
  std::uint32_t infoSize = 0;     // biSize
  std::int32_t width = 0;         // biWidth
  std::int32_t height = 0;        // biHeight; negative means top-down, which is refused
  std::uint16_t bitCount = 0;     // biBitCount
  std::uint32_t compression = 0;  // biCompression
};

BmpHeader parseHeaders(const std::array<std::uint8_t, kHeadersSize>& bytes);

// Why a picture with these headers cannot be loaded, as the text of one
// diagnostic line; empty when it can. Covers the pixel limit as well, so a
// header that passes describes a picture whose sizes all fit in memory
// arithmetic.
std::string headerProblem(const BmpHeader& header, std::uint64_t maxPixels);

// Bytes of one stored row: the pixels' bits rounded up to a multiple of 4 bytes.
// Only meaningful for headers that passed headerProblem().
std::uint64_t storedRowBytes(const BmpHeader& header);

// Where the parts after the headers lie, as file offsets.
struct DataLayout {
  bool hasMasks = false;              // three mask fields at kMaskOffset
  std::uint64_t paletteOffset = 0;    // first palette entry (1, 4 and 8 bits)
  std::uint32_t paletteEntries = 0;   // entries the file supplies, at most the full table
  std::uint64_t pixelOffset = 0;      // first byte of the bottom row
};

// Places the masks, the palette and the pixel data: the palette follows the
// info header (taken as 40 bytes unless biSize says more); the pixel data
// starts at bfOffBits unless that points into what precedes it, and right after
// the last supplied entry when the palette is shorter than its full table.
DataLayout layoutOf(const BmpHeader& header);

}  // namespace bmp_detail
