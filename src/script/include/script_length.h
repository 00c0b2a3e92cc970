// The words that tell a user how long a script is and that the game cannot
// load it.
#pragma once

#include <cstdint>
#include <string>

namespace pixelvane {

// The most bytes one pixel takes in a script: its group, a space and four
// values of three digits (" 255 255 255 255").
inline constexpr std::uint64_t kMostScriptBytesPerPixel = 16;

// The fewest: four values of one digit (" 0 0 0 0").
inline constexpr std::uint64_t kLeastScriptBytesPerPixel = 8;

// Whether a script of `pixels` pixels is longer than the game loads whatever
// their values: from 2^28 pixels on, its groups alone pass the limit.
bool neverLoads(std::uint64_t pixels);

// A number with its digits in groups of three: "3,584,002,420".
std::string groupedDigits(std::uint64_t number);

// "3,584,002,420 bytes, more than the game loads (2,147,483,647)".
std::string pastGameLimitText(std::uint64_t scriptBytes);

}  // namespace pixelvane
