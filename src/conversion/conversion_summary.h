// What the command line says of a picture it converted, after the arrow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pixelvane {

// The size a picture was scaled down to, and the filter that did it.
struct ScaledSize {
  int width;
  int height;
  std::string_view filter;
};

// "640 x 480 pixels, 3901234 bytes": the picture's size and the script's
// length when it is known; for a scaled picture "1920 x 1080 pixels scaled
// to 64 x 36 (area), 9812 bytes". No script that the game cannot load
// gets this far: the command line refuses it before it is written.
std::string conversionSummary(int width, int height, std::optional<std::uint64_t> scriptBytes,
                              std::optional<ScaledSize> scaled = std::nullopt);

}  // namespace pixelvane
