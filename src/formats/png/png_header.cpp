/*
 * Checks the start of a PNG file before anything is decoded, and holds the chunk rules that go
 * with it. readHead() takes 33 bytes from the source, tests the IHDR chunk's length, type and CRC
 * in turn, then fills facts.header and lets headerProblem() judge the fields. announcedPngSize()
 * takes the same path and keeps only the size.
 */
#include "png_detail.h"

#include <algorithm>
#include <limits>
#include <span>

#include "png_reader.h"

namespace pixelvane {

namespace png_detail {

namespace {

// The byte-at-a-time table of the reflected polynomial 0xEDB88320.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    // Eight shifts, low bit first, give the entry for one byte value. 128 reaches 1 after seven
    // shifts, so its entry is the polynomial itself.
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

// PNG's largest width and height.
constexpr std::uint32_t kMaxSide = std::numeric_limits<std::int32_t>::max();

// The bit depths each colour type allows, as a set of bits.
std::uint32_t allowedDepths(std::uint8_t colourType) {
  // Bit n stands for depth n, so 8 and 16 give 0x10100. The empty set marks an unknown colour
  // type.
  switch (colourType) {
    case 0:
      return 1U << 1 | 1U << 2 | 1U << 4 | 1U << 8 | 1U << 16;
    case 3:
      return 1U << 1 | 1U << 2 | 1U << 4 | 1U << 8;
    case 2:
    case 4:
    case 6:
      return 1U << 8 | 1U << 16;
    default:
      return 0;
  }
}

PngCode headerProblem(const PngHeader& h, PngFacts& facts) {
  if (h.width == 0 || h.height == 0) return LoadCode::BadSize;
  if (h.width > kMaxSide || h.height > kMaxSide) {
    facts.detail = "a width or height beyond 2^31 - 1";
    return PngCause::BadHeader;
  }
  const std::uint32_t depths = allowedDepths(h.colourType);
  if (depths == 0) {
    facts.detail = "unknown colour type " + std::to_string(h.colourType);
    return PngCause::BadHeader;
  }
  // The depth is a raw byte up to 255, and shifting a 32-bit value by 32 or more is undefined, so
  // the range test must come first. Depth 4 with colour type 2 fails the second test: 0x10 is not
  // in 0x10100.
  if (h.bitDepth > 16 || (depths & (1U << h.bitDepth)) == 0) {
    facts.detail = "bit depth " + std::to_string(h.bitDepth) + " with colour type " +
                   std::to_string(h.colourType);
    return PngCause::BadHeader;
  }
  if (h.compression != 0 || h.filter != 0 || h.interlace > 1) {
    facts.detail = "unknown " +
                   std::string(h.compression != 0 ? "compression"
                               : h.filter != 0    ? "filter"
                                                  : "interlace") +
                   " method";
    return PngCause::BadHeader;
  }
  // Comes last, so a malformed header is reported as such even when its size is also over the
  // limit.
  if (h.pixels() > facts.maxPixels) return LoadCode::TooLarge;
  return LoadCode::Complete;
}

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
  // Undoes the inversion of the return below, so a returned value can be passed in again to
  // continue; a new CRC starts from 0.
  crc = ~crc;
  for (std::size_t n = 0; n < count; ++n) crc = kCrcTable[(crc ^ bytes[n]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

PngCode readHead(ForwardReader& source, std::array<std::uint8_t, kHeadBytes>& head,
                 PngFacts& facts) {
  if (source.read(head.data(), head.size()) < head.size()) return PngCause::Truncated;
  // The signature is stepped over here; startsPng() is what compares it.
  const std::uint8_t* chunk = head.data() + kSignature.size();
  if (readU32(chunk) != 13 || !std::equal(chunk + 4, chunk + 8, "IHDR")) {
    facts.detail = "the file does not start with a 13-byte IHDR chunk";
    return PngCause::BadHeader;
  }
  // The CRC covers the type and data, 4 + 13 = 17 bytes, and is stored after them at 4 + 17 = 21.
  // Testing it first keeps unverified fields out of facts.header.
  if (crc32(0, chunk + 4, 17) != readU32(chunk + 21)) return PngCause::Checksum;
  const std::uint8_t* data = chunk + 8;
  PngHeader& h = facts.header;
  h.width = readU32(data);
  h.height = readU32(data + 4);
  h.bitDepth = data[8];
  h.colourType = data[9];
  h.compression = data[10];
  h.filter = data[11];
  h.interlace = data[12];
  return headerProblem(h, facts);
}

bool isLeftOut(const std::uint8_t* head) {
  // Bit 0x20 makes the type's first letter lower case: set in 't' (0x74), clear in 'I' (0x49).
  const bool ancillary = (head[4] & 0x20) != 0;
  return ancillary && readU32(head) <= kMaxChunkLength && !isChunk(head, "tRNS");
}

}  // namespace png_detail

bool startsPng(std::span<const std::uint8_t> head) {
  // The length test guards std::equal, which reads eight bytes of head whatever its size.
  return head.size() >= kPngSignatureBytes &&
         std::equal(png_detail::kSignature.begin(), png_detail::kSignature.end(), head.begin());
}

AnnouncedSize announcedPngSize(ForwardReader& source, const LoadOptions& options) {
  std::array<std::uint8_t, png_detail::kHeadBytes> head{};
  png_detail::PngFacts facts;
  facts.maxPixels = options.maxPixels;
  facts.decoderMemory = options.maxDecoderMemory;
  // A refusal of any kind, a picture over maxPixels included, gives the default AnnouncedSize.
  if (png_detail::readHead(source, head, facts) != LoadCode::Complete) return {};
  return {facts.header.width, facts.header.height};
}

}  // namespace pixelvane
