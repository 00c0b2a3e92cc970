#include "bmp_header.h"

#include <algorithm>
#include <limits>

#include "bmp_detail.h"

namespace pixelvane {

namespace bmp_detail {
namespace {

bool supportedBitCount(std::uint16_t bits) {
  switch (bits) {
    case 1:
    case 2:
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

// OS/2 1.x files hold palettes or 24-bit colour only.
bool supportedCoreBitCount(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

std::uint64_t infoHeaderEnd(const BmpHeader& header) {
  switch (header.kind) {
    case HeaderKind::Os2Core:
      return kCoreHeadersSize;
    case HeaderKind::Os2:
      return kFileHeaderSize + std::uint64_t{header.infoSize};
    case HeaderKind::Windows:
      break;
  }
  return kFileHeaderSize + std::max<std::uint64_t>(header.infoSize, kInfoHeaderSize);
}

// The compression values each kind of header refuses, and what they are.
BmpCode compressionProblem(const BmpHeader& header) {
  const std::uint32_t c = header.compression;
  const std::uint16_t bits = header.bitCount;
  if (c == kCompressionRle8 && bits != 8) return BmpCause::RunLengthDepth;
  if (c == kCompressionRle4 && bits != 4) return BmpCause::RunLengthDepth;
  if (header.kind == HeaderKind::Os2) {
    if (c == kCompressionOs2Huffman) return BmpCause::Os2Huffman;
    if (c == kCompressionOs2Rle24) return BmpCause::Os2Rle24;
    if (c > kCompressionRle4) return BmpCause::UnknownCompression;
    return LoadCode::Complete;
  }
  if (c == kCompressionJpeg) return BmpCause::Jpeg;
  if (c == kCompressionPng) return BmpCause::Png;
  if (c == kCompressionAlphaBitFields && bits != 32) return BmpCause::AlphaBitFieldsDepth;
  if (c > kCompressionAlphaBitFields) return BmpCause::UnknownCompression;
  return LoadCode::Complete;
}

}  // namespace

HeaderKind headerKind(std::uint32_t infoSize) {
  if (infoSize == kCoreHeaderSize) return HeaderKind::Os2Core;
  if (infoSize >= 16 && infoSize <= 64 && infoSize != 40 && infoSize != 52 && infoSize != 56) {
    return HeaderKind::Os2;
  }
  return HeaderKind::Windows;
}

std::size_t headerBytesNeeded(HeaderKind kind, std::uint32_t infoSize) {
  switch (kind) {
    case HeaderKind::Os2Core:
      return kCoreHeadersSize;
    case HeaderKind::Os2:
      // Fields past the 40 standard bytes are not examined.
      return kFileHeaderSize + std::min<std::size_t>(infoSize, kInfoHeaderSize);
    case HeaderKind::Windows:
      break;
  }
  return kHeadersSize;
}

BmpHeader parseHeaders(const std::uint8_t* p) {
  BmpHeader h;
  h.offBits = readU32(p + 10);
  h.infoSize = readU32(p + 14);
  h.kind = headerKind(h.infoSize);
  if (h.kind == HeaderKind::Os2Core) {
    h.width = readU16(p + 18);
    h.height = readU16(p + 20);
    h.bitCount = readU16(p + 24);
    return h;
  }
  h.width = readI32(p + 18);
  h.height = readI32(p + 22);
  h.bitCount = readU16(p + 28);
  // A short OS/2 2.x header may end before the compression field; a field
  // it does not hold whole counts as 0.
  const std::size_t held = headerBytesNeeded(h.kind, h.infoSize);
  h.compression = held >= 34 ? readU32(p + 30) : 0;
  return h;
}

BmpCode headerProblem(const BmpHeader& header, std::uint64_t maxPixels) {
  // The order of the checks decides which refusal, and so which line, a file
  // with several faults gets; it stays fixed so that such a file is always
  // told the same.
  if (const BmpCode problem = compressionProblem(header); problem != LoadCode::Complete) {
    return problem;
  }
  if (header.bitCount == 64) return BmpCause::SixtyFourBits;
  if (header.kind == HeaderKind::Os2Core ? !supportedCoreBitCount(header.bitCount)
                                         : !supportedBitCount(header.bitCount)) {
    return BmpCause::UnsupportedBitCount;
  }
  if (header.compression == kCompressionBitFields && header.kind != HeaderKind::Os2 &&
      header.bitCount != 16 && header.bitCount != 32) {
    return BmpCause::BitFieldsDepth;
  }
  // The most negative height has no positive counterpart.
  if (header.width < 1 || header.height == 0 ||
      header.height == std::numeric_limits<std::int32_t>::min()) {
    return LoadCode::BadSize;
  }
  if (header.topDown() && header.runLength()) return BmpCause::TopDownRunLength;
  // Both factors are below 2^31, so the product fits in 64 bits; the limit
  // then keeps every later size (pixels, bytes, row offsets) far from overflow.
  const std::uint64_t pixels =
      static_cast<std::uint64_t>(header.width) * std::uint64_t{header.rows()};
  if (pixels > maxPixels) return LoadCode::TooLarge;
  if (pixels > std::numeric_limits<std::size_t>::max() / 4 ||
      storedRowBytes(header) > std::numeric_limits<std::size_t>::max() / 2) {
    return LoadCode::TooLargeForMachine;
  }
  return LoadCode::Complete;
}

std::uint64_t storedRowBytes(const BmpHeader& header) {
  const std::uint64_t bits =
      static_cast<std::uint64_t>(header.width) * std::uint64_t{header.bitCount};
  return (bits + 31) / 32 * 4;
}

DataLayout layoutOf(const BmpHeader& header) {
  DataLayout layout;
  const std::uint64_t headerEnd = infoHeaderEnd(header);
  const std::uint64_t offBits = header.offBits;
  if (header.bitCount <= 8) {
    const std::uint64_t entryBytes = header.kind == HeaderKind::Os2Core ? 3 : 4;
    const std::uint64_t tableSize = std::uint64_t{1} << header.bitCount;
    const std::uint64_t room = offBits > headerEnd ? offBits - headerEnd : 0;
    const std::uint64_t supplied = std::min(room / entryBytes, tableSize);
    layout.paletteOffset = headerEnd;
    layout.paletteEntries = static_cast<std::uint32_t>(supplied);
    layout.paletteEntryBytes = static_cast<std::size_t>(entryBytes);
    layout.pixelOffset = supplied < tableSize
                             ? headerEnd + supplied * entryBytes
                             : std::max(offBits, headerEnd + tableSize * entryBytes);
    return layout;
  }
  std::uint64_t end = headerEnd;
  if (header.bitFields()) {
    const bool alpha = header.compression == kCompressionAlphaBitFields ||
                       (header.bitCount == 32 && header.infoSize >= kInfoSizeWithAlphaMask);
    layout.maskBytes = alpha ? kMaskBytesWithAlpha : kMaskBytes;
    end = std::max(end, kMaskOffset + layout.maskBytes);
  }
  layout.pixelOffset = std::max(offBits, end);
  return layout;
}

}  // namespace bmp_detail

}  // namespace pixelvane
