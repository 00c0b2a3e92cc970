#include "stb_resize.h"

#include <stb_image_resize.h>

namespace pixelvane {

std::optional<Picture> cubicInLinearLight(const Picture& picture, PictureSize size,
                                          bool weighAlpha) {
  std::optional<Picture> scaled = Picture::unfilled(size.width, size.height);
  if (!scaled) return std::nullopt;
  constexpr int kChannels = 4;
  constexpr int kAlphaChannel = 3;
  static_assert(sizeof(Pixel) == kChannels);
  // Without weighing, the Alpha channel is averaged like a premultiplied
  // one, on its own: all 0 in, all 0 out. Either way it stays linear, as
  // alpha is.
  const int flags = weighAlpha ? 0 : STBIR_FLAG_ALPHA_PREMULTIPLIED;
  const auto* in = reinterpret_cast<const unsigned char*>(picture.row(0).data());
  auto* out = reinterpret_cast<unsigned char*>(scaled->pixels().data());
  const int done = stbir_resize_uint8_generic(
      in, picture.width(), picture.height(), picture.width() * kChannels, out, size.width,
      size.height, size.width * kChannels, kChannels, kAlphaChannel, flags, STBIR_EDGE_CLAMP,
      STBIR_FILTER_MITCHELL, STBIR_COLORSPACE_SRGB, nullptr);
  if (done == 0) return std::nullopt;
  return scaled;
}

}  // namespace pixelvane
