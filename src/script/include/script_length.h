// How long a script will be, found before its first byte is written, and the
// words that tell a user that the game cannot load it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "image_script.h"
#include "picture.h"

namespace pixelvane {

// The script's exact length when it would be longer than `limit`, the
// game's unless a test asks for less; nothing when it would not. `scan` and
// `form` are the picture's own, as the writer finds them. The blocks of a
// concat form are counted only when the script comes near the limit.
std::optional<std::uint64_t> lengthPastGameLimit(const Picture& picture, const PictureScan& scan,
                                                 const DataLineForm& form,
                                                 std::string_view lineBreak,
                                                 std::uint64_t limit = kGameLoadLimit);

// A number with its digits in groups of three: "3,584,002,420".
std::string groupedDigits(std::uint64_t number);

// "3,584,002,420 bytes, more than the game loads (2,147,483,647)".
std::string pastGameLimitText(std::uint64_t scriptBytes);

}  // namespace pixelvane
