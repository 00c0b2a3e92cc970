/*
 * Turns the first 54 bytes of a bitmap file into header fields, decides whether they describe a
 * picture that can be decoded, and works out where the palette, masks and pixels lie. parseHeaders
 * judges nothing, so headerProblem must accept its result before layoutOf is used: the row and
 * table arithmetic relies on a positive width and a known bit count.
 */
#include "bmp_header.h"

#include <algorithm>
#include <limits>

namespace bmp_detail {
namespace {

bool supportedBitCount(std::uint16_t bits) {
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// An infoSize below 40 counts as 40, so the result is at least 54. The sum is made in 64 bits and
// cannot wrap for an infoSize near 2^32.
std::uint64_t infoHeaderEnd(const BmpHeader& header) {
  return kFileHeaderSize + std::max<std::uint64_t>(header.infoSize, kInfoHeaderSize);
}

}  // namespace

BmpHeader parseHeaders(const std::array<std::uint8_t, kHeadersSize>& bytes) {
  const std::uint8_t* p = bytes.data();
  BmpHeader h;
  h.offBits = readU32(p + 10);
  h.infoSize = readU32(p + 14);
  h.width = readI32(p + 18);
  h.height = readI32(p + 22);
  h.bitCount = readU16(p + 28);
  h.compression = readU32(p + 30);
  return h;
}

std::string headerProblem(const BmpHeader& header, std::uint64_t maxPixels) {
  const std::string c = std::to_string(header.compression);
  if (header.compression == kCompressionRle8 || header.compression == kCompressionRle4) {
    return "unsupported compression " + c + " (run-length encoding)";
  }
  if (header.compression > kCompressionBitFields) {
    return "unsupported compression " + c;
  }
  if (!supportedBitCount(header.bitCount)) {
    return "unsupported bit count " + std::to_string(header.bitCount);
  }
  if (header.compression == kCompressionBitFields && header.bitCount != 16) {
    return "bit-field compression is supported only at 16 bits, not at " +
           std::to_string(header.bitCount);
  }
  // This has to come before the multiplication below, where a negative side cast to unsigned would
  // turn into a huge number.
  if (header.width < 1 || header.height < 1) {
    std::string text = "unsupported picture size " + std::to_string(header.width) + " x " +
                       std::to_string(header.height);
    if (header.height < 0) return text + " (top-down bitmaps are not supported)";
    return text + " (width and height must be at least 1)";
  }
  // Both factors are below 2^31, so the product fits in 64 bits; the limit
  // then keeps every later size (pixels, bytes, row offsets) far from overflow.
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height);
  if (pixels > maxPixels) {
    return "picture of " + std::to_string(header.width) + " x " +
           std::to_string(header.height) + " pixels is larger than the limit of " +
           std::to_string(maxPixels) + " pixels";
  }
  // This matters where size_t has 32 bits: at 4 bytes per decoded pixel, at most 2^30 - 1 pixels
  // can be addressed.
  if (pixels > std::numeric_limits<std::size_t>::max() / 4 ||
      storedRowBytes(header) > std::numeric_limits<std::size_t>::max() / 2) {
    return "picture of " + std::to_string(header.width) + " x " +
           std::to_string(header.height) + " pixels is too large for this machine";
  }
  return {};
}

std::uint64_t storedRowBytes(const BmpHeader& header) {
  const std::uint64_t bits =
      static_cast<std::uint64_t>(header.width) * std::uint64_t{header.bitCount};
  // Adding 31 rounds up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, 271 / 32 gives 8
  // words, so 32 bytes.
  return (bits + 31) / 32 * 4;
}

DataLayout layoutOf(const BmpHeader& header) {
  DataLayout layout;
  const std::uint64_t headerEnd = infoHeaderEnd(header);
  const std::uint64_t offBits = header.offBits;
  if (header.bitCount <= 8) {
    const std::uint64_t tableSize = std::uint64_t{1} << header.bitCount;
    // An offBits inside the headers leaves no room; the plain unsigned subtraction would wrap.
    const std::uint64_t room = offBits > headerEnd ? offBits - headerEnd : 0;
    const std::uint64_t supplied = std::min(room / kPaletteEntryBytes, tableSize);
    layout.paletteOffset = headerEnd;
    layout.paletteEntries = static_cast<std::uint32_t>(supplied);
    // At 8 bits with a 40-byte info header, offBits 120 leaves 66 bytes: 16 whole entries, so the
    // pixels start at 54 + 64 = 118, not at 120.
    layout.pixelOffset = supplied < tableSize
                             ? headerEnd + supplied * kPaletteEntryBytes
                             : std::max(offBits, headerEnd + tableSize * kPaletteEntryBytes);
    return layout;
  }
  std::uint64_t end = headerEnd;
  if (header.compression == kCompressionBitFields) {
    layout.hasMasks = true;
    // The masks fill bytes 54 to 65. A 40-byte info header ends at 54, so the end moves to 66; a
    // 108-byte one ends at 122 and already covers them.
    end = std::max(end, kMaskOffset + kMaskBytes);
  }
  layout.pixelOffset = std::max(offBits, end);
  return layout;
}

}  // namespace bmp_detail
