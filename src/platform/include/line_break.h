// How text files end their lines on this system.
#pragma once

#include <string_view>

namespace pixelvane {

// "\r\n" on Windows, "\n" elsewhere: what a text-mode stream writes for "\n".
std::string_view hostLineBreak();

}  // namespace pixelvane
