// The PNG reader on Windows: the Windows Imaging Component decodes, the
// codec Explorer itself uses. The chunks are walked first by our own rules,
// so that a file that is not whole is refused as on Linux, with the same
// result and words, before the system's decoder sees it.
#include <algorithm>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "png_header.h"
#include "png_reader.h"
#include "wic_decoder.h"

namespace pixelvane {

namespace {

using png_detail::PngFacts;
using png_detail::PngHeader;
using png_detail::readU32;

using wic::Com;

// The file as the system's decoder gets it, and what the walk learnt.
struct Walked {
  std::vector<std::uint8_t> bytes;
  bool transparency = false;  // a tRNS chunk
};

// Reads the chunks after IHDR up to IEND into `walked`, checking the CRC of
// every critical chunk. The chunks the readers leave out (isLeftOut) are
// skipped unread, as is a tRNS chunk with a bad CRC, which libspng drops.
// The file held in memory stays within the decoder's memory and eight bytes
// a pixel, the most a stored row of PNG holds.
LoadCode walkChunks(ForwardReader& source, const PngFacts& facts, Walked& walked,
                    bool& overMemory) {
  const std::uint64_t rowBytes = facts.header.width * std::uint64_t{8} + 1;
  const std::uint64_t limit = png_detail::kDecoderMemory + rowBytes * facts.header.height;
  for (;;) {
    std::uint8_t head[png_detail::kChunkHeadBytes];
    if (source.read(head, sizeof head) < sizeof head) return LoadCode::PngTruncated;
    const std::uint32_t length = readU32(head);
    if (length > png_detail::kMaxChunkLength) return LoadCode::PngBroken;
    if (png_detail::isLeftOut(head)) {
      // One that announces more than the file holds ends the walk as cut.
      source.skipTo(source.offset() + length + png_detail::kChunkCrcBytes);
      continue;
    }
    if (walked.bytes.size() + length + 12 > limit) {
      overMemory = true;
      return LoadCode::TooLarge;
    }
    const std::size_t at = walked.bytes.size();
    walked.bytes.insert(walked.bytes.end(), head, head + 8);
    walked.bytes.resize(at + 12 + length);
    std::uint8_t* const chunk = walked.bytes.data() + at;
    if (source.read(chunk + 8, length + 4) < length + 4) return LoadCode::PngTruncated;
    const bool critical = (chunk[4] & 0x20) == 0;
    const bool sound = png_detail::crc32(0, chunk + 4, length + 4) == readU32(chunk + 8 + length);
    if (!sound && critical) return LoadCode::PngChecksum;
    if (!sound) {
      walked.bytes.resize(at);
      continue;
    }
    if (png_detail::isChunk(chunk, "tRNS")) walked.transparency = true;
    if (png_detail::isChunk(chunk, "IEND")) return LoadCode::Complete;
  }
}

// Rows are copied in strips of about this many bytes.
constexpr std::size_t kStripBytes = std::size_t{1} << 20;

HRESULT copyPixels(IWICFormatConverter* converter, const PngHeader& header, bool wide,
                   Picture& picture) {
  const UINT width = header.width;
  const UINT height = header.height;
  const UINT stride = width * (wide ? 8 : 4);
  const UINT rowsPerStrip = static_cast<UINT>(std::max<std::size_t>(1, kStripBytes / stride));
  std::vector<std::uint8_t> strip(wide ? std::size_t{stride} * rowsPerStrip : 0);
  Pixel* const first = picture.pixels().data();
  for (UINT y = 0; y < height; y += rowsPerStrip) {
    const UINT rows = std::min(rowsPerStrip, height - y);
    const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), static_cast<INT>(rows)};
    Pixel* const out = first + std::size_t{y} * width;
    if (!wide) {
      const HRESULT result =
          converter->CopyPixels(&rect, stride, stride * rows, reinterpret_cast<BYTE*>(out));
      if (FAILED(result)) return result;
      continue;
    }
    const HRESULT result = converter->CopyPixels(&rect, stride, stride * rows, strip.data());
    if (FAILED(result)) return result;
    // Little-endian 16-bit samples: each keeps its high byte.
    const std::size_t pixels = std::size_t{width} * rows;
    for (std::size_t n = 0; n < pixels; ++n) {
      const std::uint8_t* s = strip.data() + n * 8;
      out[n] = Pixel{s[1], s[3], s[5], s[7]};
    }
  }
  return S_OK;
}

}  // namespace

LoadCode png_detail::decodeWithCodec(ForwardReader& source, PngFacts& facts, Picture& picture) {
  std::array<std::uint8_t, png_detail::kHeadBytes> head{};
  if (const LoadCode problem = png_detail::readHead(source, head, facts);
      problem != LoadCode::Complete) {
    return problem;
  }
  Walked walked;
  walked.bytes.assign(head.begin(), head.end());
  if (const LoadCode problem = walkChunks(source, facts, walked, facts.overDecoderMemory);
      problem != LoadCode::Complete) {
    if (problem == LoadCode::PngBroken) facts.detail = "a chunk longer than 2^31 - 1 bytes";
    return problem;
  }

  wic::OpenFile open;
  HRESULT result = wic::open(walked.bytes.data(), walked.bytes.size(), open);
  Com<IWICImagingFactory>& factory = open.factory;
  Com<IWICBitmapFrameDecode>& frame = open.frame;
  Com<IWICFormatConverter> converter;
  if (SUCCEEDED(result)) result = factory->CreateFormatConverter(converter.out());
  // 16-bit samples go to 64 bits a pixel, whose high bytes we keep; a codec
  // without that conversion (Wine's) makes 32 bits a pixel of them itself.
  bool wide = facts.header.bitDepth == 16;
  if (SUCCEEDED(result) && wide) {
    result =
        converter->Initialize(frame.get(), GUID_WICPixelFormat64bppRGBA, WICBitmapDitherTypeNone,
                              nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (FAILED(result)) {
      wide = false;
      converter = Com<IWICFormatConverter>();
      result = factory->CreateFormatConverter(converter.out());
    }
  }
  if (SUCCEEDED(result) && !wide) {
    result =
        converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                              nullptr, 0.0, WICBitmapPaletteTypeCustom);
  }
  if (FAILED(result)) {
    if (result == E_OUTOFMEMORY) return LoadCode::OutOfMemory;
    facts.detail = wic::errorText(result);
    return LoadCode::PngBadData;
  }
  std::optional<Picture> made = Picture::unfilled(static_cast<int>(facts.header.width),
                                                  static_cast<int>(facts.header.height));
  if (!made) return LoadCode::OutOfMemory;
  picture = std::move(*made);
  result = copyPixels(converter.get(), facts.header, wide, picture);
  if (FAILED(result)) {
    if (result == E_OUTOFMEMORY) return LoadCode::OutOfMemory;
    facts.detail = wic::errorText(result);
    return LoadCode::PngBadData;
  }
  // A picture with no alpha channel and no tRNS has Alpha 0, where the
  // codec gives 255.
  if (!facts.header.hasAlphaChannel() && !walked.transparency) {
    for (Pixel& p : picture.pixels()) p.alpha = 0;
  }
  return LoadCode::Complete;
}

}  // namespace pixelvane
