// The opening of every line the command line writes to standard error: the
// program's name, as image tools print theirs, so that its lines can be told
// apart from other programs' in a pipeline or a log.
#pragma once

#include <string>
#include <string_view>

namespace pixelvane {

inline constexpr std::string_view kMessagePrefix = "pixelvane: ";

// "pixelvane: <text>" and a line break.
std::string messageLine(std::string_view text);

}  // namespace pixelvane
