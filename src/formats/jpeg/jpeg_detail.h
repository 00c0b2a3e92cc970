// The start of a JPEG file, walked by our own rules on every system: the
// markers up to the frame header, which give the size and the coding before
// any decoder allocates a thing, and on to the first scan for the Exif
// orientation.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exif_orientation.h"
#include "forward_reader.h"
#include "load_result.h"
#include "row_source.h"

namespace pixelvane::jpeg_detail {

// What the frame header says.
struct JpegFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t precision = 0;
  std::uint8_t components = 0;
  std::uint8_t marker = 0;  // the SOF marker: 0xC0 baseline, 0xC2 progressive, ...

  std::uint64_t pixels() const { return std::uint64_t{width} * height; }
};

// The JPEG reader's own causes, each under the shared code it belongs to. A
// JPEG loads whole or not at all.
enum class JpegCause : std::uint8_t {
  None,
  Truncated,  // CutShort: the file ends before the end of the picture (its EOI marker)
  Broken,     // Broken: the markers or the coded data break the format
  TwelveBit,  // Unsupported: 12-bit samples
  Lossless,   // Unsupported: lossless coding (SOF3, SOF7, SOF11, SOF15)
};

constexpr LoadCode sharedCode(JpegCause cause) {
  switch (cause) {
    case JpegCause::None:
      return LoadCode::Complete;
    case JpegCause::Truncated:
      return LoadCode::CutShort;
    case JpegCause::Broken:
      return LoadCode::Broken;
    case JpegCause::TwelveBit:
    case JpegCause::Lossless:
      return LoadCode::Unsupported;
  }
  return LoadCode::Broken;
}

using JpegCode = ReaderCode<JpegCause>;

// The code of a load's result as this reader sees it.
inline JpegCode jpegCodeOf(const LoadResult& result) {
  return readerCodeOf<JpegCause>(result, PictureFormat::Jpeg);
}

// What the reason may mention.
struct JpegFacts {
  JpegCode result;
  JpegFrame frame;
  std::uint64_t maxPixels = 0;     // TooLarge
  std::string detail;              // Broken: what is wrong, in the decoder's words or ours
  bool overDecoderMemory = false;  // TooLarge: the decoder's memory, not the pixel limit
  int mostScans = 0;  // TooLarge, when not 0: more scans than a picture of its size may have
  // The load's limits. The decoder's working memory beside the picture, and
  // beside the coefficients of a file of several scans: a file that needs
  // more is refused. The most scans a file may have, each a pass over every
  // block, and the most pixels times scans.
  std::size_t decoderMemory = LoadOptions{}.maxDecoderMemory;
  int maxScans = LoadOptions{}.maxJpegScans;
  std::uint64_t maxScanPixels = LoadOptions{}.maxJpegScanPixels;
};

// The walk's result: the bytes read, to be given to the decoder as the
// file's start, and the orientation.
struct JpegHead {
  std::vector<std::uint8_t> bytes;
  Orientation orientation = Orientation::Upright;
};

// The most scans a picture of the frame's size may have, by the limits in
// `facts`.
inline int mostScans(const JpegFacts& facts) {
  const std::uint64_t bound =
      facts.maxScanPixels / std::max<std::uint64_t>(facts.frame.pixels(), 1);
  return static_cast<int>(
      std::min<std::uint64_t>(bound, static_cast<std::uint64_t>(facts.maxScans)));
}

// Reads the markers from the start of `source` up to and with the frame
// header into `head`, and checks it: Complete when it describes an 8-bit
// picture within `facts.maxPixels` in a coding the decoders read. The walk
// goes on to the first scan's marker, for the first Exif block wherever it
// stands, and leaves what it finds wrong there to the decoder.
JpegCode readHead(ForwardReader& source, JpegHead& head, JpegFacts& facts);

// The size of the picture once turned upright.
inline std::uint32_t uprightWidth(const JpegFacts& f, Orientation o) {
  return swapsSides(o) ? f.frame.height : f.frame.width;
}
inline std::uint32_t uprightHeight(const JpegFacts& f, Orientation o) {
  return swapsSides(o) ? f.frame.width : f.frame.height;
}

// The reason for `facts.result`, without a line break; empty for Complete.
std::string reasonText(const JpegFacts& facts);

// Decodes the whole JPEG into `picture`, upright, with libjpeg-turbo, after
// readHead() has read `head`.
JpegCode decodeWithCodec(ForwardReader& source, const JpegHead& head, JpegFacts& facts,
                         Picture& picture);

// Sets up libjpeg-turbo for an upright picture's rows after readHead() has
// read `head`, which the rows then keep: Complete with the rows in `rows`,
// or why the decoder refused the file.
JpegCode startRows(ForwardReader& source, std::unique_ptr<JpegHead>& head, JpegFacts& facts,
                   const LoadOptions& options, std::unique_ptr<RowSource>& rows);

}  // namespace pixelvane::jpeg_detail
