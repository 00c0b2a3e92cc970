// Colour attributes as ANSI SGR escape sequences, for terminals other than
// the Windows console.
#pragma once

#include <cstdint>
#include <string>

namespace pixelvane {

// The sequence that gives text the colours of a console attribute. Each
// nibble's bits (1 blue, 2 green, 4 red) become the ANSI colour index
// (1 red, 2 green, 4 blue); bit 8 selects the bright range.
std::string ansiSequenceFor(std::uint16_t attribute);

// Resets a terminal to its own default colours.
inline constexpr char kAnsiReset[] = "\x1b[0m";

}  // namespace pixelvane
