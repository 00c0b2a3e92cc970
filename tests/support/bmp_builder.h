// Builds Windows bitmap files byte by byte for tests.
//
// This is a separate, deliberately plain writer of the format, so that tests
// can state exactly which bytes a file holds without going through the reader
// they check.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace pixelvane {

namespace testbmp {

struct Rgba {
  std::uint8_t r, g, b, a;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Everything that goes into a file. Fields not listed here are written with
// fixed values: bfSize is the file's length, biPlanes 1, biSizeImage the
// length of pixelData, 2835 pixels per metre both ways, biClrUsed the number
// of palette entries, everything else zero.
struct BmpLayout {
  std::int32_t width = 1, height = 1;
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  // biSize as written. The info header occupies max(infoSize, 40) bytes; bytes
  // past the 40 standard ones are zero, apart from masks that fall there.
  // Two sizes are written as OS/2 headers instead: 12 is the core header
  // (16-bit width, height, planes and bit count; no compression) with 3-byte
  // palette entries, and 16 to 39 is a 2.x header cut short after infoSize
  // bytes.
  std::uint32_t infoSize = 40;
  // Raw entries as stored: blue, green, red, fourth byte (dropped in a core
  // header). Written right after the headers (and masks).
  std::vector<std::array<std::uint8_t, 4>> palette;
  // Red, green and blue masks, written at offset 54 when compression is 3 or
  // 6: after a 40-byte info header, inside a longer one.
  std::array<std::uint32_t, 3> masks{};
  // An alpha mask, written at offset 66 after the others when given.
  std::optional<std::uint32_t> alphaMask;
  // bfOffBits. Default: right after the headers, masks and palette. A larger
  // value leaves a zero-filled gap before pixelData; a smaller one is written
  // as given while pixelData still follows right after what precedes it.
  std::optional<std::uint32_t> offBits;
  // The stored rows (bottom-up, or top-down with a negative height, padded)
  // or run-length codes, exactly as in the file.
  std::vector<std::uint8_t> pixelData;
};

// The whole file.
std::vector<std::uint8_t> build(const BmpLayout& plan);

// Bytes of one stored row of `width` pixels at `bitCount` bits, padding included.
std::size_t rowBytes(std::int32_t width, std::uint16_t bitCount);

// Stored rows of a top-down picture (rows[0] = top row): bottom row first,
// each padded to 4 bytes. 24 bits: blue, green, red. 32 bits: blue, green,
// red, alpha. 16 bits: 5-5-5 (red in bits 10-14, green 5-9, blue 0-4, each
// channel's top five bits), little-endian. All rows must be equally long.
// With `topDown`, the top row comes first instead.
std::vector<std::uint8_t> storeRows(const std::vector<std::vector<Rgba>>& rows,
                                    std::uint16_t bitCount, bool topDown = false);

// Stored rows of palette indices at 1, 2, 4 or 8 bits (indices[0] = top row),
// the leftmost pixel in the high-order bits of each byte.
std::vector<std::uint8_t> storeIndexRows(const std::vector<std::vector<std::uint8_t>>& indices,
                                         std::uint16_t bitCount, bool topDown = false);

// A complete uncompressed file of a top-down picture at 24 or 32 bits, or at
// 16 bits with the default 5-5-5 masks.
std::vector<std::uint8_t> encode(const std::vector<std::vector<Rgba>>& rows,
                                 std::uint16_t bitCount);

// A complete palette file at 1, 2, 4 or 8 bits: indices top-down, the palette as
// stored entries (blue, green, red, fourth byte).
std::vector<std::uint8_t> encodeIndexed(const std::vector<std::vector<std::uint8_t>>& indices,
                                        std::uint16_t bitCount,
                                        const std::vector<std::array<std::uint8_t, 4>>& palette);

// A 24-bit file of a side x side square whose channels follow the position
// (x, y, x ^ y): a picture with a large script, for tests that need the
// writing to take a while.
std::vector<std::uint8_t> patternSquare(std::size_t side);

// Overwrites a little-endian field of a built file, for headers no BmpLayout
// describes.
void setU16(std::vector<std::uint8_t>& file, std::size_t offset, std::uint16_t value);
void setU32(std::vector<std::uint8_t>& file, std::size_t offset, std::uint32_t value);

// Writes the bytes to a file, replacing it; throws std::runtime_error on failure.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace testbmp

}  // namespace pixelvane
