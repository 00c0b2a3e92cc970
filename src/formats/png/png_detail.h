// The start of a PNG file, which both decoders read the same way: the
// signature and the IHDR chunk, checked by our own rules so that both
// systems refuse the same headers with the same words.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "forward_reader.h"
#include "load_result.h"
#include "row_source.h"

namespace pixelvane::png_detail {

inline constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1A, '\n'};

// Signature, IHDR length and type, its 13 bytes of data and its CRC.
inline constexpr std::size_t kHeadBytes = 33;

// The fields of IHDR.
struct PngHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitDepth = 0;
  std::uint8_t colourType = 0;
  std::uint8_t compression = 0;
  std::uint8_t filter = 0;
  std::uint8_t interlace = 0;

  std::uint64_t pixels() const { return std::uint64_t{width} * height; }
  bool interlaced() const { return interlace == 1; }
  // Colour types 4 and 6 store alpha beside each pixel.
  bool hasAlphaChannel() const { return colourType == 4 || colourType == 6; }
};

// The PNG reader's own causes, each under the shared code it belongs to. A
// PNG loads whole or not at all.
enum class PngCause : std::uint8_t {
  None,
  Truncated,  // CutShort: the file ends before its IEND chunk
  Checksum,   // Broken: a critical chunk fails its CRC check
  BadHeader,  // Broken: an IHDR chunk that describes no PNG picture (other than a zero size)
  BadData,    // Broken: the compressed picture data is damaged: zlib stream, filters, length
  Broken,     // Broken: any other fault of the chunks: order, palette, transparency, sizes
};

constexpr LoadCode sharedCode(PngCause cause) {
  switch (cause) {
    case PngCause::None:
      return LoadCode::Complete;
    case PngCause::Truncated:
      return LoadCode::CutShort;
    case PngCause::Checksum:
    case PngCause::BadHeader:
    case PngCause::BadData:
    case PngCause::Broken:
      return LoadCode::Broken;
  }
  return LoadCode::Broken;
}

using PngCode = ReaderCode<PngCause>;

// The code of a load's result as this reader sees it.
inline PngCode pngCodeOf(const LoadResult& result) {
  return readerCodeOf<PngCause>(result, PictureFormat::Png);
}

// What the diagnostic line may mention.
struct PngFacts {
  PngCode result;
  PngHeader header;
  std::uint64_t maxPixels = 0;  // TooLarge
  // Broken and BadData: the decoder's own words for the fault.
  std::string detail;
  // TooLarge: the limit that was passed is the decoder's working memory,
  // not the pixel limit.
  bool overDecoderMemory = false;
  // The decoder's working memory beside the picture: row buffers, the zlib
  // state and the chunks it keeps. A picture that would need more is refused.
  std::size_t decoderMemory = LoadOptions{}.maxDecoderMemory;
};

// The CRC-32 of PNG chunks (ISO 3309, the one zlib computes), continued
// from `crc` over `bytes`.
std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);

inline std::uint32_t readU32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

// A chunk's length and type, the eight bytes in front of its data.
inline constexpr std::size_t kChunkHeadBytes = 8;
// Its CRC, after the data.
inline constexpr std::size_t kChunkCrcBytes = 4;
// The longest chunk data the format allows.
inline constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFU;

// Whether the chunk whose length and type are `head` is one the readers
// leave out unread: every ancillary chunk but tRNS, the one whose content
// the picture's values depend on. Text, Exif, ICC profiles, colour and
// animation chunks then cost neither memory nor the picture, whatever they
// hold or announce, and their CRC is not checked. A length past the
// format's is kept, for the decoder to refuse.
bool isLeftOut(const std::uint8_t* head);

// Whether the chunk whose length and type are `head` is `type`.
inline bool isChunk(const std::uint8_t* head, const char (&type)[5]) {
  return std::equal(head + 4, head + 8, type);
}

// Reads the first kHeadBytes of `source` into `head` and checks them:
// Complete when they are a PNG signature and an IHDR chunk that describes a
// picture within `facts.maxPixels`; `facts.header` gets the fields.
PngCode readHead(ForwardReader& source, std::array<std::uint8_t, kHeadBytes>& head,
                 PngFacts& facts);

// The reason for `facts.result`, without a line break; empty for Complete.
std::string reasonText(const PngFacts& facts);

// Decodes the whole PNG from `source` into `picture` with libspng; the code
// says how it went.
PngCode decodeWithCodec(ForwardReader& source, PngFacts& facts, Picture& picture);

// The same, with the rows handed over as they are decoded for a picture
// without alpha (no alpha channel, no tRNS) and without interlacing: then
// Complete with the rows in `rows`. Any other picture is decoded whole into
// `picture`; a refusal gives its code.
PngCode startRows(ForwardReader& source, PngFacts& facts, const LoadOptions& options,
                  Picture& picture, std::unique_ptr<RowSource>& rows);

}  // namespace pixelvane::png_detail
