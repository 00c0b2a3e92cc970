// The line under the colour chart that shows the light, medium and dark
// shade blocks: code page 437's 176, 177 and 178 on a Windows console, their
// Unicode equivalents on the UTF-8 terminals of other systems.
#pragma once

#include <string_view>

namespace pixelvane {

std::string_view shadeTip();

}  // namespace pixelvane
