/*
 * Checks a WebP file's first 30 bytes, reads the rest into memory within a bound, and hands it to
 * the codec. The size and flags found in the head go into WebpFacts, where the memory bound, the
 * decoder and the reason text pick them up. The head is consumed from the forward-only source, so
 * readFile() copies it back to the front of the buffer before reading on.
 */
#include <algorithm>
#include <array>

#include "webp_detail.h"
#include "webp_reader.h"

namespace pixelvane {

namespace webp_detail {

namespace {

// "RIFF", its size, "WEBP", the first chunk's name and size, and the ten
// bytes of it that hold the size: enough for VP8X, VP8 and VP8L.
constexpr std::size_t kHeadBytes = 30;
constexpr std::size_t kChunkData = 20;

// Little-endian, as RIFF stores its numbers; bytes 7F 07 00 give 0x77F = 1919.
std::uint32_t u24(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}
std::uint32_t u32(const std::uint8_t* p) { return u24(p) | std::uint32_t{p[3]} << 24; }

// Compares four characters and leaves out the literal's closing null, so "VP8 " needs its space to
// be told from "VP8L" and "VP8X".
bool named(const std::uint8_t* p, const char (&name)[5]) { return std::equal(p, p + 4, name); }

// Fills facts.header from whichever of the three chunk kinds comes first. The size is stored
// before it is judged, so a TooLarge refusal can still name it.
LoadCode headerProblem(const std::uint8_t* head, WebpFacts& facts) {
  const std::uint8_t* data = head + kChunkData;
  WebpHeader& h = facts.header;
  if (named(head + 12, "VP8X")) {
    h.alpha = (data[0] & 0x10) != 0;
    h.animated = (data[0] & 0x02) != 0;
    // VP8X stores each side less one in 24 bits: 1919 means 1920 pixels. The product of two such
    // sides needs up to 48 bits, which is why pixels() works in 64.
    h.width = u24(data + 4) + 1;
    h.height = u24(data + 7) + 1;
  } else if (named(head + 12, "VP8 ")) {
    if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) {
      facts.detail = "a VP8 chunk without its start code";
      return LoadCode::WebpBroken;
    }
    // The low 14 bits are the width and the top two a scaling hint, which is masked off: bytes 80
    // 42 give 0x4280, and 0x0280 = 640 remains. Nothing is added here, so a side can be 0, which
    // the BadSize check below catches.
    h.width = (std::uint32_t{data[6]} | std::uint32_t{data[7]} << 8) & 0x3FFF;
    h.height = (std::uint32_t{data[8]} | std::uint32_t{data[9]} << 8) & 0x3FFF;
  } else if (named(head + 12, "VP8L")) {
    if (data[0] != 0x2F) {
      facts.detail = "a VP8L chunk without its signature";
      return LoadCode::WebpBroken;
    }
    // One 32-bit word packs both sides less one and the alpha bit: 802915 = 49 * 16384 + 99 is 100
    // x 50 without alpha.
    const std::uint32_t bits = u32(data + 1);
    h.width = (bits & 0x3FFF) + 1;
    h.height = (bits >> 14 & 0x3FFF) + 1;
    h.alpha = (bits >> 28 & 1) != 0;
  } else {
    facts.detail = "a first chunk that is neither VP8X, VP8 nor VP8L";
    return LoadCode::WebpBroken;
  }
  if (h.width == 0 || h.height == 0) return LoadCode::BadSize;
  if (h.pixels() > facts.maxPixels) return LoadCode::TooLarge;
  return LoadCode::Complete;
}

LoadCode readHead(ForwardReader& source, std::array<std::uint8_t, kHeadBytes>& head,
                  WebpFacts& facts) {
  if (source.read(head.data(), head.size()) < head.size()) return LoadCode::WebpTruncated;
  return headerProblem(head.data(), facts);
}

}  // namespace

LoadCode readFile(ForwardReader& source, std::vector<std::uint8_t>& file, WebpFacts& facts) {
  std::array<std::uint8_t, kHeadBytes> head{};
  if (const LoadCode problem = readHead(source, head, facts); problem != LoadCode::Complete) {
    return problem;
  }
  // The RIFF size leaves out its own eight-byte header. The sum is made in 64 bits because a size
  // near 4 GiB would wrap in 32.
  const std::uint64_t size = std::uint64_t{u32(head.data() + 4)} + 8;
  // A RIFF size of 22 gives exactly 30 and passes. Anything smaller would make `file` shorter than
  // the head copied into it and `rest` wrap around.
  if (size < kHeadBytes) {
    facts.detail = "a RIFF size too small for its first chunk";
    return LoadCode::WebpBroken;
  }
  // Checked before the buffer is allocated, since the size is just the file's claim. The allowance
  // grows with the picture: 1000 x 1000 pixels add 4,000,000 bytes to kDecoderMemory.
  if (size > kDecoderMemory + 4 * facts.header.pixels()) {
    // Tells this refusal from the one for too many pixels, which has the same code.
    facts.overDecoderMemory = true;
    return LoadCode::TooLarge;
  }
  file.resize(static_cast<std::size_t>(size));
  std::copy(head.begin(), head.end(), file.begin());
  const std::size_t rest = file.size() - head.size();
  if (source.read(file.data() + head.size(), rest) < rest) return LoadCode::WebpTruncated;
  return LoadCode::Complete;
}

std::string reasonText(const WebpFacts& f) {
  switch (f.result) {
    case LoadCode::WebpTruncated:
      return "file ends before the end of the WebP data (its RIFF size)";
    case LoadCode::WebpBroken:
      return "the WebP data is damaged (" + f.detail + ")";
    default:
      return sizeReason(f.result, f.header.width, f.header.height, f.maxPixels,
                        f.overDecoderMemory, kDecoderMemory >> 20);
  }
}

}  // namespace webp_detail

bool startsWebp(std::span<const std::uint8_t> head) {
  return head.size() >= kWebpSignatureBytes && std::equal(head.begin(), head.begin() + 4, "RIFF") &&
         std::equal(head.begin() + 8, head.begin() + 12, "WEBP");
}

std::uint64_t announcedWebpPixels(ForwardReader& source, const LoadOptions& options) {
  std::array<std::uint8_t, webp_detail::kHeadBytes> head{};
  webp_detail::WebpFacts facts;
  facts.maxPixels = options.maxPixels;
  // Any refusal gives 0, including a picture over options.maxPixels. The limit has to be set
  // first, as its default of 0 would refuse every picture.
  if (webp_detail::readHead(source, head, facts) != LoadCode::Complete) return 0;
  return facts.header.pixels();
}

LoadResult readWebp(ForwardReader& source, const LoadOptions& options) {
  webp_detail::WebpFacts facts;
  facts.maxPixels = options.maxPixels;
  LoadResult result = finishLoad(
      PictureFormat::Webp, options,
      [&](Picture& picture) {
        std::vector<std::uint8_t> file;
        const LoadCode problem = webp_detail::readFile(source, file, facts);
        if (problem != LoadCode::Complete) return problem;
        return webp_detail::decodeWithCodec(file, facts, picture);
      },
      [&](LoadCode code) {
        facts.result = code;
        return webp_detail::reasonText(facts);
      });
  if (result.loaded()) result.frames = std::max<std::uint32_t>(facts.frames, 1);
  return result;
}

}  // namespace pixelvane
