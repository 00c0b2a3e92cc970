// sRGB values to linear light and back, by table: the averaging filters
// decode every source channel and encode every result.
#pragma once

#include <array>
#include <cstdint>

namespace pixelvane {

// The linear light of each sRGB byte value, from 0.0 to 1.0.
const std::array<double, 256>& linearOfSrgb();

// The sRGB byte value nearest to `linear` (0.0 to 1.0; outside, the ends).
std::uint8_t srgbOfLinear(double linear);

}  // namespace pixelvane
