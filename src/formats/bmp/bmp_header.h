// The two headers at the start of a bitmap file, and where they say the
// palette, the colour masks and the pixel data lie.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixelvane {

namespace bmp_detail {

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
// The file header and the biSize field: enough to tell the kind of header.
inline constexpr std::size_t kKindBytes = kFileHeaderSize + 4;
// The OS/2 1.x core header: 12 bytes with 16-bit sizes and no compression.
inline constexpr std::uint32_t kCoreHeaderSize = 12;
inline constexpr std::size_t kCoreHeadersSize = kFileHeaderSize + kCoreHeaderSize;

// Bit-field files keep their masks here, whatever the size of the info
// header: red, green and blue, then alpha where the file has one.
inline constexpr std::uint64_t kMaskOffset = kHeadersSize;
inline constexpr std::size_t kMaskBytes = 12;
inline constexpr std::size_t kMaskBytesWithAlpha = 16;
// Windows info headers from this size on hold an alpha mask after the others.
inline constexpr std::uint32_t kInfoSizeWithAlphaMask = 56;

// Compression values that this reader knows by name.
inline constexpr std::uint32_t kCompressionNone = 0;
inline constexpr std::uint32_t kCompressionRle8 = 1;
inline constexpr std::uint32_t kCompressionRle4 = 2;
inline constexpr std::uint32_t kCompressionBitFields = 3;
inline constexpr std::uint32_t kCompressionJpeg = 4;
inline constexpr std::uint32_t kCompressionPng = 5;
inline constexpr std::uint32_t kCompressionAlphaBitFields = 6;
// The same values 3 and 4 in an OS/2 2.x header.
inline constexpr std::uint32_t kCompressionOs2Huffman = 3;
inline constexpr std::uint32_t kCompressionOs2Rle24 = 4;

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

// Which info header a file has, told by biSize alone.
enum class HeaderKind {
  Windows,  // 40 bytes and the longer V2 to V5 headers; any other size is read as 40 bytes
  Os2Core,  // OS/2 1.x, 12 bytes
  Os2,      // OS/2 2.x, 16 to 64 bytes
};

HeaderKind headerKind(std::uint32_t infoSize);

// How many bytes from the start of the file the reader needs to read the
// header's fields. A file shorter than that fails.
std::size_t headerBytesNeeded(HeaderKind kind, std::uint32_t infoSize);

// The header fields the reader acts on; all others are ignored.
struct BmpHeader {
  HeaderKind kind = HeaderKind::Windows;
  std::uint32_t offBits = 0;      // bfOffBits: where the pixel data is meant to start
  std::uint32_t infoSize = 0;     // biSize
  std::int32_t width = 0;         // biWidth
  std::int32_t height = 0;        // biHeight as stored; negative means top-down rows
  std::uint16_t bitCount = 0;     // biBitCount
  std::uint32_t compression = 0;  // biCompression; 0 where the header has no such field

  bool topDown() const { return height < 0; }
  // The number of rows. Only meaningful for headers that passed headerProblem() (bmp_detail.h).
  std::uint32_t rows() const {
    const auto stored = static_cast<std::uint32_t>(height);
    return height < 0 ? 0u - stored : stored;
  }
  bool runLength() const {
    return compression == kCompressionRle8 || compression == kCompressionRle4;
  }
  bool bitFields() const {
    return kind == HeaderKind::Windows &&
           (compression == kCompressionBitFields || compression == kCompressionAlphaBitFields);
  }
};

// Reads the fields from the first headerBytesNeeded() bytes of the file.
BmpHeader parseHeaders(const std::uint8_t* bytes);

// Bytes of one stored row: the pixels' bits rounded up to a multiple of 4 bytes.
// Only meaningful for headers that passed headerProblem() (bmp_detail.h).
std::uint64_t storedRowBytes(const BmpHeader& header);

// Where the parts after the headers lie, as file offsets.
struct DataLayout {
  std::size_t maskBytes = 0;          // mask fields at kMaskOffset: 0, 12 or 16
  std::uint64_t paletteOffset = 0;    // first palette entry (1 to 8 bits)
  std::uint32_t paletteEntries = 0;   // entries the file supplies, at most the full table
  std::size_t paletteEntryBytes = 4;  // 3 in OS/2 1.x files
  std::uint64_t pixelOffset = 0;      // first byte of the first stored row or code
};

// Places the masks, the palette and the pixel data: the palette follows the
// info header (a Windows one taken as 40 bytes unless biSize says more, an
// OS/2 one as long as biSize says); the pixel data, or the first RLE code,
// starts at bfOffBits unless that points into what precedes it, and right
// after the last supplied entry when the palette is shorter than its full
// table.
DataLayout layoutOf(const BmpHeader& header);

}  // namespace bmp_detail

}  // namespace pixelvane
