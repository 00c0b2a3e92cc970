// PNG encoding: libspng's encoder, fed one row at a time, so that
// an opaque preview needs only one row of RGB beside the picture.
#include <spng.h>

#include <memory>
#include <optional>
#include <vector>

#include "png_encoder.h"

namespace pixelvane::preview_detail {

namespace {

struct FreeContext {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

int writeToSink(spng_ctx*, void* user, void* data, std::size_t length) {
  const PngSink& sink = *static_cast<const PngSink*>(user);
  return sink(static_cast<const char*>(data), length) ? 0 : SPNG_IO_ERROR;
}

Failure failed(int error) { return Failure{spng_strerror(error)}; }

}  // namespace

std::optional<Failure> encodePng(const Picture& picture, bool withAlpha, const PngSink& sink) {
  const std::unique_ptr<spng_ctx, FreeContext> context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) {
    return Failure{"no memory for the PNG encoder"};
  }
  spng_ctx* const ctx = context.get();
  // The sink outlives the encoding; libspng keeps only its address.
  if (const int error = spng_set_png_stream(ctx, writeToSink, const_cast<PngSink*>(&sink))) {
    return failed(error);
  }
  spng_ihdr header{};
  header.width = static_cast<std::uint32_t>(picture.width());
  header.height = static_cast<std::uint32_t>(picture.height());
  header.bit_depth = 8;
  header.color_type = withAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  if (const int error = spng_set_ihdr(ctx, &header)) return failed(error);
  if (const int error = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE)) {
    return failed(error);
  }
  const auto width = static_cast<std::size_t>(picture.width());
  std::vector<unsigned char> rgb(withAlpha ? 0 : 3 * width);
  for (int y = 0; y < picture.height(); ++y) {
    const std::span<const Pixel> row = picture.row(y);
    const void* data = row.data();
    std::size_t size = 4 * width;
    if (!withAlpha) {
      for (std::size_t x = 0; x < width; ++x) {
        rgb[3 * x] = row[x].red;
        rgb[3 * x + 1] = row[x].green;
        rgb[3 * x + 2] = row[x].blue;
      }
      data = rgb.data();
      size = rgb.size();
    }
    const int error = spng_encode_row(ctx, data, size);
    // The last row ends the image: libspng says so with SPNG_EOI.
    if (error != 0 && !(error == SPNG_EOI && y + 1 == picture.height())) {
      return failed(error);
    }
  }
  return std::nullopt;
}

}  // namespace pixelvane::preview_detail
