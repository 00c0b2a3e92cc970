// The JPEG reader on Windows: the Windows Imaging Component decodes, the
// codec Explorer itself uses. The file is held in memory and walked to its
// EOI marker by our own rules first, so that a file that is not whole is
// refused as on Linux; the Exif orientation comes from our own reader,
// which turns the picture the same way on both systems.
#include <algorithm>
#include <optional>
#include <vector>

#include "jpeg_head.h"
#include "jpeg_orientation.h"
#include "jpeg_reader.h"
#include "wic_decoder.h"

namespace pixelvane {

namespace {

using jpeg_detail::JpegFacts;
using jpeg_detail::JpegHead;

// True when the markers and coded data from `at` reach an EOI marker.
bool reachesEnd(const std::vector<std::uint8_t>& file, std::size_t at) {
  const std::size_t size = file.size();
  while (at + 1 < size) {
    if (file[at] != 0xFF) {
      ++at;
      continue;
    }
    const std::uint8_t marker = file[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0xD9) return true;
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    if (at + 3 >= size) return false;
    const std::size_t length = std::size_t{file[at + 2]} << 8 | file[at + 3];
    at += 2 + length;
    // After a scan's header, its coded data runs to the next marker that is
    // neither a stuffed zero nor a restart marker; the loop above skips them.
  }
  return false;
}

// The file's rest after the head, read within the decoder's memory and four
// bytes a pixel.
LoadCode readRest(ForwardReader& source, const JpegHead& head, JpegFacts& facts,
                  std::vector<std::uint8_t>& file) {
  const std::uint64_t limit = jpeg_detail::kDecoderMemory + 4 * facts.frame.pixels();
  file = head.bytes;
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  for (;;) {
    if (file.size() > limit) {
      facts.overDecoderMemory = true;
      return LoadCode::TooLarge;
    }
    const std::size_t at = file.size();
    file.resize(at + kChunk);
    const std::size_t got = source.read(file.data() + at, kChunk);
    file.resize(at + got);
    if (got < kChunk) return LoadCode::Complete;
  }
}

LoadCode failed(HRESULT result, JpegFacts& facts) {
  if (result == E_OUTOFMEMORY) return LoadCode::OutOfMemory;
  facts.detail = wic::errorText(result);
  return LoadCode::JpegBroken;
}

// R = (255 - C)(255 - K) / 255, rounded, from the decoder's CMYK, which it
// gives with the samples of Adobe files already turned back.
void cmykToRgb(Pixel* row, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x) {
    Pixel& p = row[x];
    const unsigned k = 255U - p.alpha;
    const auto mix = [k](unsigned c) {
      const unsigned t = (255U - c) * k + 128U;
      return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
    };
    p = Pixel{mix(p.red), mix(p.green), mix(p.blue), 0};
  }
}

// Rows are copied in strips of about this many bytes.
constexpr std::size_t kStripBytes = std::size_t{1} << 20;

HRESULT copyRows(IWICBitmapSource* source, bool cmyk, const JpegFacts& facts,
                 Orientation orientation, Picture& picture) {
  const UINT width = facts.frame.width;
  const UINT height = facts.frame.height;
  const UINT stride = width * 4;
  const UINT rowsPerStrip = static_cast<UINT>(std::max<std::size_t>(1, kStripBytes / stride));
  std::vector<Pixel> strip(std::size_t{width} * rowsPerStrip);
  for (UINT y = 0; y < height; y += rowsPerStrip) {
    const UINT rows = std::min(rowsPerStrip, height - y);
    const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), static_cast<INT>(rows)};
    const HRESULT result =
        source->CopyPixels(&rect, stride, stride * rows, reinterpret_cast<BYTE*>(strip.data()));
    if (FAILED(result)) return result;
    for (UINT r = 0; r < rows; ++r) {
      Pixel* const row = strip.data() + std::size_t{r} * width;
      if (cmyk) {
        cmykToRgb(row, width);
      } else {
        for (UINT x = 0; x < width; ++x) row[x].alpha = 0;
      }
      jpeg_detail::placeRow(picture, orientation, y + r, row, width, height);
    }
  }
  return S_OK;
}

}  // namespace

LoadCode jpeg_detail::decodeWithCodec(ForwardReader& source, const JpegHead& head,
                                      JpegFacts& facts, Picture& picture) {
  std::vector<std::uint8_t> file;
  if (const LoadCode problem = readRest(source, head, facts, file);
      problem != LoadCode::Complete) {
    return problem;
  }
  if (!reachesEnd(file, head.bytes.size())) return LoadCode::JpegTruncated;

  wic::OpenFile open;
  HRESULT result = wic::open(file.data(), file.size(), open);
  if (FAILED(result)) return failed(result, facts);
  UINT width = 0;
  UINT height = 0;
  result = open.frame->GetSize(&width, &height);
  if (FAILED(result)) return failed(result, facts);
  if (width != facts.frame.width || height != facts.frame.height) {
    facts.detail = "a frame size the decoder reads otherwise";
    return LoadCode::JpegBroken;
  }
  WICPixelFormatGUID format{};
  result = open.frame->GetPixelFormat(&format);
  if (FAILED(result)) return failed(result, facts);
  const bool cmyk = IsEqualGUID(format, GUID_WICPixelFormat32bppCMYK) != 0;
  wic::Com<IWICFormatConverter> converter;
  if (!cmyk) {
    result = wic::convert(open, GUID_WICPixelFormat32bppRGBA, converter);
    if (FAILED(result)) return failed(result, facts);
  }
  const Orientation orientation = head.orientation;
  std::optional<Picture> made =
      Picture::unfilled(static_cast<int>(uprightWidth(facts, orientation)),
                        static_cast<int>(uprightHeight(facts, orientation)));
  if (!made) return LoadCode::OutOfMemory;
  picture = std::move(*made);
  IWICBitmapSource* const pixels =
      cmyk ? static_cast<IWICBitmapSource*>(open.frame.get()) : converter.get();
  result = copyRows(pixels, cmyk, facts, orientation, picture);
  if (FAILED(result)) return failed(result, facts);
  return LoadCode::Complete;
}

}  // namespace pixelvane
