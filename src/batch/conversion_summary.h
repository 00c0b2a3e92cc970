// What the command line says of a picture it converted, after the arrow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pixelvane {

// "640 x 480 pixels, 3901234 bytes": the picture's size and the script's
// length when it is known. A script too long for the game (gameCanLoad) gets
// "; too large for the game to load" after it: it is written all the same.
std::string conversionSummary(int width, int height, std::optional<std::uint64_t> scriptBytes);

}  // namespace pixelvane
