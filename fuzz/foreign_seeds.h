// Seeds for the JPEG, GIF, WebP and Exif targets: files of every kind the
// readers take, made by the libraries' own encoders, whole and cut short.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pixelvane {

using Seeds = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

// The seeds of the JPEG, GIF, WebP and Exif targets, in that order.
std::vector<Seeds> foreignSeeds();

}  // namespace pixelvane
