// Which colours the console shows, and which it leaves behind.
#pragma once

#include <cstdint>

namespace pixelvane {

// Light grey on black: a console's ordinary text, the colours the program
// leaves behind.
inline constexpr std::uint16_t kPlainGrey = 7;

// Whether colours should be shown: the output is a terminal (or, on
// Windows, a console) and NO_COLOR is unset or empty.
bool coloursWanted(bool outputShowsColours, const char* noColor);

}  // namespace pixelvane
