#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "webp_detail.h"
#include "webp_reader.h"

namespace pixelvane {

namespace webp_detail {

namespace {

// "RIFF", its size and "WEBP"; a chunk's name and size.
constexpr std::size_t kRiffHeader = 12;
constexpr std::size_t kChunkHeader = 8;
// The bytes of the first chunk that hold the picture's size: the whole of
// VP8X, the frame header of VP8, the signature and sizes of VP8L.
constexpr std::size_t kVp8xHeader = 10;
constexpr std::size_t kVp8Header = 10;
constexpr std::size_t kVp8lHeader = 5;

std::uint32_t u24(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}
std::uint32_t u32(const std::uint8_t* p) { return u24(p) | std::uint32_t{p[3]} << 24; }

bool named(const std::uint8_t* p, const char (&name)[5]) { return std::equal(p, p + 4, name); }

// The bytes of the first chunk its header needs; 0 for a chunk that cannot
// be first.
std::size_t headerBytes(const std::uint8_t* name) {
  if (named(name, "VP8X")) return kVp8xHeader;
  if (named(name, "VP8 ")) return kVp8Header;
  if (named(name, "VP8L")) return kVp8lHeader;
  return 0;
}

// The picture that the first chunk, named at `name` with its header at
// `data`, describes.
WebpCode headerProblem(const std::uint8_t* name, const std::uint8_t* data, WebpFacts& facts) {
  WebpHeader& h = facts.header;
  if (named(name, "VP8X")) {
    h.alpha = (data[0] & 0x10) != 0;
    h.animated = (data[0] & 0x02) != 0;
    h.width = u24(data + 4) + 1;
    h.height = u24(data + 7) + 1;
  } else if (named(name, "VP8 ")) {
    if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) {
      facts.detail = "a VP8 chunk without its start code";
      return WebpCause::Broken;
    }
    h.width = (std::uint32_t{data[6]} | std::uint32_t{data[7]} << 8) & 0x3FFF;
    h.height = (std::uint32_t{data[8]} | std::uint32_t{data[9]} << 8) & 0x3FFF;
  } else {
    if (data[0] != 0x2F) {
      facts.detail = "a VP8L chunk without its signature";
      return WebpCause::Broken;
    }
    const std::uint32_t bits = u32(data + 1);
    h.width = (bits & 0x3FFF) + 1;
    h.height = (bits >> 14 & 0x3FFF) + 1;
    h.alpha = (bits >> 28 & 1) != 0;
  }
  if (h.width == 0 || h.height == 0) return LoadCode::BadSize;
  if (h.pixels() > facts.maxPixels) return LoadCode::TooLarge;
  return LoadCode::Complete;
}

// The file read forward chunk by chunk. What the first frame needs is kept,
// within the decoder's memory: the RIFF header, VP8X, ANIM and ALPH, and
// the first frame's chunk (the first ANMF of an animation, VP8 or VP8L);
// every other chunk is passed over unread. The frames after the first are
// counted from their headers alone, so that no chunk costs memory but the
// kept ones.
class ChunkWalk {
 public:
  ChunkWalk(ForwardReader& source, std::vector<std::uint8_t>& kept, WebpFacts& facts)
      : source_(source), kept_(kept), facts_(facts) {}

  WebpCode read() {
    kept_.resize(kRiffHeader + kChunkHeader);
    if (source_.read(kept_.data(), kept_.size()) < kept_.size()) return WebpCause::Truncated;
    riffEnd_ = std::uint64_t{u32(kept_.data() + 4)} + 8;
    Header first{};
    std::copy_n(kept_.begin() + kRiffHeader, first.size(), first.begin());
    if (const WebpCode code = readFirstChunk(first); code != LoadCode::Complete) return code;
    bool frameKept = !named(first.data(), "VP8X");
    Header header{};
    while (!frameKept && nextHeader(header)) {
      frameKept = endsFrame(header);
      if (facts_.header.animated && named(header.data(), "ANMF")) ++frames_;
      if (keeps(header)) {
        if (const WebpCode code = keep(header); code != LoadCode::Complete) return code;
      } else {
        skipTo(chunkEnd(header));
      }
    }
    if (facts_.header.animated) countFrames();
    if (!reachesEnd()) return WebpCause::Truncated;
    facts_.frames = facts_.header.animated ? std::max<std::uint32_t>(frames_, 1) : 1;
    // The file handed to the decoder holds the kept chunks alone.
    const auto size = static_cast<std::uint32_t>(kept_.size() - 8);
    for (std::size_t n = 0; n < 4; ++n) kept_[4 + n] = static_cast<std::uint8_t>(size >> (8 * n));
    return LoadCode::Complete;
  }

 private:
  using Header = std::array<std::uint8_t, kChunkHeader>;

  // The first chunk's header, checked, and the rest of it kept.
  WebpCode readFirstChunk(const Header& first) {
    const std::size_t needed = headerBytes(first.data());
    if (needed == 0) {
      return brokenUnlessCut("a first chunk that is neither VP8X, VP8 nor VP8L");
    }
    const std::size_t taken = std::min<std::size_t>(needed, u32(first.data() + 4));
    if (!take(taken)) return WebpCause::Truncated;
    if (taken < needed) return brokenUnlessCut("a first chunk too small for its header");
    const WebpCode problem =
        headerProblem(first.data(), kept_.data() + kRiffHeader + kChunkHeader, facts_);
    if (problem == WebpCause::Broken) return brokenUnlessCut(facts_.detail);
    if (problem != LoadCode::Complete) return problem;
    if (riffEnd_ < kRiffHeader + kChunkHeader + needed) {
      facts_.detail = "a RIFF size too small for its first chunk";
      return WebpCause::Broken;
    }
    return keepRest(chunkEnd(first));
  }

  // The next chunk's header, when one starts inside the RIFF size; false at
  // that end, and at the end of the file, which reachesEnd() then tells.
  bool nextHeader(Header& header) {
    headerAt_ = source_.offset();
    if (headerAt_ + kChunkHeader > riffEnd_) return false;
    return source_.read(header.data(), header.size()) == header.size();
  }

  // Where the chunk whose header was read last ends: after its pad byte,
  // and at most at the end of the RIFF size.
  std::uint64_t chunkEnd(const Header& header) const {
    const std::uint64_t size = u32(header.data() + 4);
    return std::min(headerAt_ + kChunkHeader + size + (size & 1), riffEnd_);
  }

  // Whether the chunk is the first frame's own.
  bool endsFrame(const Header& header) const {
    const std::uint8_t* name = header.data();
    return named(name, "VP8 ") || named(name, "VP8L") ||
           (facts_.header.animated && named(name, "ANMF"));
  }

  // Whether the first frame needs the chunk.
  bool keeps(const Header& header) const {
    const std::uint8_t* name = header.data();
    return endsFrame(header) || named(name, "ALPH") ||
           (facts_.header.animated && named(name, "ANIM"));
  }

  WebpCode keep(const Header& header) {
    const std::uint64_t end = chunkEnd(header);
    if (!fitsMemory(kChunkHeader + (end - source_.offset()))) return tooLargeUnlessCut();
    kept_.insert(kept_.end(), header.begin(), header.end());
    return keepRest(end);
  }

  // Keeps the file up to offset `end`, within the decoder's memory.
  WebpCode keepRest(std::uint64_t end) {
    if (end <= source_.offset()) return LoadCode::Complete;
    const std::uint64_t rest = end - source_.offset();
    if (!fitsMemory(rest)) return tooLargeUnlessCut();
    if (!take(static_cast<std::size_t>(rest))) return WebpCause::Truncated;
    return LoadCode::Complete;
  }

  // The chunk headers after the first frame: each ANMF is a frame.
  void countFrames() {
    Header header{};
    while (nextHeader(header)) {
      if (named(header.data(), "ANMF")) ++frames_;
      skipTo(chunkEnd(header));
    }
  }

  // The file holds `more` kept bytes on top of those it has, within the
  // decoder's memory beside four bytes a pixel.
  bool fitsMemory(std::uint64_t more) const {
    return kept_.size() + more <= facts_.decoderMemory + 4 * facts_.header.pixels();
  }

  bool take(std::size_t count) {
    const std::size_t at = kept_.size();
    kept_.resize(at + count);
    return source_.read(kept_.data() + at, count) == count;
  }

  // Passes over the file up to offset `target`, unread. A skip to the end of
  // the RIFF size reads its last byte, as a seek past the end of a file
  // would not be told.
  void skipTo(std::uint64_t target) {
    if (target < riffEnd_) {
      source_.skipTo(target);
    } else {
      reached_ = reachesEnd();
    }
  }

  // Whether the file reaches the end its RIFF size gives.
  bool reachesEnd() {
    if (reached_ || source_.offset() >= riffEnd_) return true;
    source_.skipTo(riffEnd_ - 1);
    std::uint8_t last = 0;
    reached_ = source_.offset() == riffEnd_ - 1 && source_.read(&last, 1) == 1;
    return reached_;
  }

  // A file that ends early is cut, whatever else is wrong with it.
  WebpCode brokenUnlessCut(std::string detail) {
    if (!reachesEnd()) return WebpCause::Truncated;
    facts_.detail = std::move(detail);
    return WebpCause::Broken;
  }
  WebpCode tooLargeUnlessCut() {
    if (!reachesEnd()) return WebpCause::Truncated;
    facts_.overDecoderMemory = true;
    return LoadCode::TooLarge;
  }

  ForwardReader& source_;
  std::vector<std::uint8_t>& kept_;
  WebpFacts& facts_;
  std::uint64_t riffEnd_ = 0;
  std::uint64_t headerAt_ = kRiffHeader;  // the offset of the last chunk header read
  std::uint32_t frames_ = 0;              // the ANMF chunks of an animation
  bool reached_ = false;                  // the RIFF size's last byte has been read
};

}  // namespace

WebpCode readHead(ForwardReader& source, WebpFacts& facts) {
  std::array<std::uint8_t, kRiffHeader + kChunkHeader + kVp8xHeader> head{};
  const std::size_t chunk = kRiffHeader + kChunkHeader;
  if (source.read(head.data(), chunk) < chunk) return WebpCause::Truncated;
  const std::size_t needed = headerBytes(head.data() + kRiffHeader);
  if (needed == 0 || u32(head.data() + kRiffHeader + 4) < needed) return WebpCause::Broken;
  if (source.read(head.data() + chunk, needed) < needed) return WebpCause::Truncated;
  return headerProblem(head.data() + kRiffHeader, head.data() + chunk, facts);
}

WebpCode readFile(ForwardReader& source, std::vector<std::uint8_t>& file, WebpFacts& facts) {
  return ChunkWalk(source, file, facts).read();
}

}  // namespace webp_detail

}  // namespace pixelvane
