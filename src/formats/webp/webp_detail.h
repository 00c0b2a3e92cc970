// What both halves of the WebP reader share: the first chunk read by our
// own rules, which gives the size before anything is allocated, the chunks
// of the first frame held in memory within their bound, the frames counted,
// and the reasons.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forward_reader.h"
#include "load_result.h"

namespace pixelvane::webp_detail {

// What the first chunk (VP8X, VP8 or VP8L) says of the picture.
struct WebpHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool alpha = false;
  bool animated = false;

  std::uint64_t pixels() const { return std::uint64_t{width} * height; }
};

// The WebP reader's own causes, each under the shared code it belongs to. A
// WebP file loads whole or not at all.
enum class WebpCause : std::uint8_t {
  None,
  Truncated,  // CutShort: the file ends before its chunks do
  Broken,     // Broken: the chunks or the coded data break the format
};

constexpr LoadCode sharedCode(WebpCause cause) {
  switch (cause) {
    case WebpCause::None:
      return LoadCode::Complete;
    case WebpCause::Truncated:
      return LoadCode::CutShort;
    case WebpCause::Broken:
      return LoadCode::Broken;
  }
  return LoadCode::Broken;
}

using WebpCode = ReaderCode<WebpCause>;

// The code of a load's result as this reader sees it.
inline WebpCode webpCodeOf(const LoadResult& result) {
  return readerCodeOf<WebpCause>(result, PictureFormat::Webp);
}

struct WebpFacts {
  WebpCode result;
  WebpHeader header;
  std::uint64_t maxPixels = 0;  // TooLarge
  std::string detail;           // Broken: what is wrong
  bool overDecoderMemory = false;
  std::uint32_t frames = 1;
  // The decoder's working memory beside the picture; the chunks held in
  // memory count against it beyond four bytes a pixel.
  std::size_t decoderMemory = LoadOptions{}.maxDecoderMemory;
};

// Reads the RIFF header and the first chunk's header from `source` and
// checks them, which is all that tells the picture's size.
WebpCode readHead(ForwardReader& source, WebpFacts& facts);

// Reads the RIFF file from `source` and checks its first chunk: Complete
// when it describes a picture within `facts.maxPixels` and the file reaches
// the end its RIFF size gives. `file` gets a RIFF file of the chunks the
// first frame needs (VP8X, ANIM, ALPH, and the first ANMF, VP8 or VP8L);
// the others are passed over unread, and an animation's ANMF chunks are
// counted into `facts.frames` from their headers.
WebpCode readFile(ForwardReader& source, std::vector<std::uint8_t>& file, WebpFacts& facts);

// The reason for `facts.result`, without a line break; empty for Complete.
std::string reasonText(const WebpFacts& facts);

// Decodes the first frame of `file`, as readFile() made it, with libwebp.
WebpCode decodeWithCodec(const std::vector<std::uint8_t>& file, WebpFacts& facts, Picture& picture);

}  // namespace pixelvane::webp_detail
