// The WebP reader on Windows: the Windows Imaging Component decodes, with
// the WebP codec that Windows 10 and 11 ship (the WebP Image Extensions).
// Without it the file is refused with a line that says so.
#include <algorithm>
#include <optional>

#include "webp_detail.h"
#include "webp_reader.h"
#include "wic_decoder.h"

namespace pixelvane {

namespace {

using webp_detail::WebpFacts;

LoadCode failed(HRESULT result, WebpFacts& facts) {
  if (result == E_OUTOFMEMORY) return LoadCode::OutOfMemory;
  if (result == WINCODEC_ERR_COMPONENTNOTFOUND) return LoadCode::WebpNoCodec;
  facts.detail = wic::errorText(result);
  return LoadCode::WebpBroken;
}

}  // namespace

LoadCode webp_detail::decodeWithCodec(const std::vector<std::uint8_t>& file, WebpFacts& facts,
                                      Picture& picture) {
  wic::OpenFile open;
  HRESULT result = wic::open(file.data(), file.size(), open);
  if (FAILED(result)) return failed(result, facts);
  facts.frames = std::max<UINT>(open.frames, 1);
  UINT width = 0;
  UINT height = 0;
  result = open.frame->GetSize(&width, &height);
  if (FAILED(result)) return failed(result, facts);
  if (width != facts.header.width || height != facts.header.height) {
    facts.detail = "the system's decoder gives the first frame at another size";
    return LoadCode::WebpBroken;
  }
  wic::Com<IWICFormatConverter> converter;
  result = wic::convert(open, GUID_WICPixelFormat32bppRGBA, converter);
  if (FAILED(result)) return failed(result, facts);
  std::optional<Picture> made =
      Picture::unfilled(static_cast<int>(width), static_cast<int>(height));
  if (!made) return LoadCode::OutOfMemory;
  picture = std::move(*made);
  const UINT stride = width * 4;
  // Strips of rows, so that no single copy is larger than 4 GiB.
  const UINT rowsPerStrip = std::max<UINT>(1, (1U << 24) / stride);
  Pixel* const first = picture.pixels().data();
  for (UINT y = 0; y < height; y += rowsPerStrip) {
    const UINT rows = std::min(rowsPerStrip, height - y);
    const WICRect rect{0, static_cast<INT>(y), static_cast<INT>(width), static_cast<INT>(rows)};
    result = converter->CopyPixels(&rect, stride, stride * rows,
                                   reinterpret_cast<BYTE*>(first + std::size_t{y} * width));
    if (FAILED(result)) return failed(result, facts);
  }
  if (!facts.header.alpha) {
    for (Pixel& p : picture.pixels()) p.alpha = 0;
  }
  return LoadCode::Complete;
}

}  // namespace pixelvane
