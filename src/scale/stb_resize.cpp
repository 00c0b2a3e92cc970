#include "stb_resize.h"

#include <stb_image_resize.h>

#include <cstdint>

namespace pixelvane {

std::optional<Picture> resizeInLinearLight(const Picture& picture, PictureSize size,
                                           ResizeKernel kernel, bool weighAlpha) {
  std::optional<Picture> scaled = Picture::unfilled(size.width, size.height);
  if (!scaled) return std::nullopt;
  constexpr int kChannels = 4;
  constexpr int kAlphaChannel = 3;
  static_assert(sizeof(Pixel) == kChannels);
  // Without weighing, the Alpha channel is averaged like a premultiplied
  // one, on its own: all 0 in, all 0 out. Either way it stays linear, as
  // alpha is.
  const int flags = weighAlpha ? 0 : STBIR_FLAG_ALPHA_PREMULTIPLIED;
  const stbir_filter filter =
      kernel == ResizeKernel::box ? STBIR_FILTER_BOX : STBIR_FILTER_MITCHELL;
  const auto* in = reinterpret_cast<const unsigned char*>(picture.row(0).data());
  auto* out = reinterpret_cast<unsigned char*>(scaled->pixels().data());
  const int done = stbir_resize_uint8_generic(
      in, picture.width(), picture.height(), picture.width() * kChannels, out, size.width,
      size.height, size.width * kChannels, kChannels, kAlphaChannel, flags, STBIR_EDGE_CLAMP,
      filter, STBIR_COLORSPACE_SRGB, nullptr);
  if (done == 0) return std::nullopt;
  return scaled;
}

}  // namespace pixelvane
