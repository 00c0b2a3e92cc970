// The WebP reader's decoding: libwebp decodes the picture straight into the
// Picture's memory; libwebpdemux finds an animation's first frame and its
// place on the canvas, in a file that holds that frame alone.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "webp_detail.h"
#include "webp_reader.h"

namespace pixelvane {

namespace {

using webp_detail::WebpCause;
using webp_detail::WebpCode;
using webp_detail::WebpFacts;

// Gives the wording for facts.detail. The statuses that codeFor() maps to a code of their own do
// not get here.
const char* statusText(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameters";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "a broken bitstream";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "a feature libwebp does not read";
    default:
      return "libwebp could not decode it";
  }
}

// Data that runs out becomes Truncated and lack of memory keeps its shared code. Everything else
// is Broken, the one result here that needs facts.detail filled for the reason text.
WebpCode codeFor(VP8StatusCode status, WebpFacts& facts) {
  switch (status) {
    case VP8_STATUS_OK:
      return LoadCode::Complete;
    case VP8_STATUS_OUT_OF_MEMORY:
      return LoadCode::OutOfMemory;
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return WebpCause::Truncated;
    default:
      facts.detail = statusText(status);
      return WebpCause::Broken;
  }
}

struct FreeDemux {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

// Decodes `data` into the picture's rectangle at (left, top), `width` x
// `height` pixels, with libwebp's default options.
WebpCode decodeInto(const std::uint8_t* data, std::size_t size, Picture& picture, int left, int top,
                    WebpFacts& facts) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) return LoadCode::OutOfMemory;
  // The features are read first, so that a header libwebp refuses ends the call before any pixel
  // is written.
  VP8StatusCode status = WebPGetFeatures(data, size, &config.input);
  if (status != VP8_STATUS_OK) return codeFor(status, facts);
  const auto stride = static_cast<std::size_t>(picture.width()) * sizeof(Pixel);
  auto* const first = reinterpret_cast<std::uint8_t*>(picture.pixels().data());
  // Byte offset of the frame's top left pixel. In a picture 400 pixels wide with four-byte pixels,
  // a frame at (10, 20) starts at 20 * 1600 + 10 * 4 = 32040.
  const std::size_t at =
      static_cast<std::size_t>(top) * stride + static_cast<std::size_t>(left) * sizeof(Pixel);
  config.output.colorspace = MODE_RGBA;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = first + at;
  // The stride is that of the whole picture, not of the frame, so each decoded row lands under the
  // one before it and the canvas to either side stays as it was.
  config.output.u.RGBA.stride = static_cast<int>(stride);
  // The room left from the frame's first byte to the end of the picture, which libwebp checks its
  // output against.
  config.output.u.RGBA.size = picture.pixels().size_bytes() - at;
  status = WebPDecode(data, size, &config);
  // Frees what libwebp allocated for itself; the pixels are external memory and stay with the
  // picture.
  WebPFreeDecBuffer(&config.output);
  return codeFor(status, facts);
}

std::optional<Picture> canvasFor(const WebpFacts& facts) {
  return Picture::unfilled(static_cast<int>(facts.header.width),
                           static_cast<int>(facts.header.height));
}

// Draws the first frame on a transparent canvas of the announced size. The demuxer and the frame's
// fragment point into `file` rather than copy it, so `file` must stay unchanged until this
// returns.
WebpCode decodeAnimation(const std::vector<std::uint8_t>& file, WebpFacts& facts,
                         Picture& picture) {
  const WebPData data{file.data(), file.size()};
  const std::unique_ptr<WebPDemuxer, FreeDemux> demux(WebPDemux(&data));
  if (!demux) {
    facts.detail = "chunks the demuxer cannot read";
    return WebpCause::Broken;
  }
  if (WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH) != facts.header.width ||
      WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT) != facts.header.height) {
    facts.detail = "a canvas size the demuxer reads otherwise";
    return WebpCause::Broken;
  }
  WebPIterator frame{};
  // Frame numbers start at 1; libwebpdemux takes 0 to mean the last frame.
  if (WebPDemuxGetFrame(demux.get(), 1, &frame) == 0) {
    facts.detail = "an animation without frames";
    return WebpCause::Broken;
  }
  // The demuxer has checked that the frame lies within the canvas.
  std::optional<Picture> made = canvasFor(facts);
  // Stands if no canvas could be made. That case falls through instead of returning, so that the
  // iterator is released on both paths, before the demuxer goes.
  WebpCode code = LoadCode::OutOfMemory;
  if (made) {
    picture = std::move(*made);
    // The canvas comes unfilled and the frame may cover just a part of it, so the rest has to be
    // made transparent before decoding.
    std::fill(picture.pixels().begin(), picture.pixels().end(), Pixel{0, 0, 0, 0});
    code = decodeInto(frame.fragment.bytes, frame.fragment.size, picture, frame.x_offset,
                      frame.y_offset, facts);
  }
  WebPDemuxReleaseIterator(&frame);
  return code;
}

}  // namespace

webp_detail::WebpCode webp_detail::decodeWithCodec(const std::vector<std::uint8_t>& file,
                                                   WebpFacts& facts, Picture& picture) {
  WebpCode code = LoadCode::Complete;
  if (facts.header.animated) {
    code = decodeAnimation(file, facts, picture);
  } else {
    std::optional<Picture> made = canvasFor(facts);
    if (!made) return LoadCode::OutOfMemory;
    picture = std::move(*made);
    code = decodeInto(file.data(), file.size(), picture, 0, 0, facts);
  }
  if (code != LoadCode::Complete) return code;
  // MODE_RGBA writes an alpha byte for every pixel, even when the file has no alpha, so the header
  // decides whether those bytes are kept.
  if (!facts.header.alpha) {
    clearAlpha(picture.pixels());
  }
  return LoadCode::Complete;
}

}  // namespace pixelvane
