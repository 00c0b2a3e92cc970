// Windows error codes in the system's own words.
#pragma once

#include <windows.h>

#include <string>

namespace pixelvane {

// The system's message for an error code, in UTF-8, without its closing
// full stop and line break: "error N" when it has none.
std::string windowsErrorText(DWORD error);

}  // namespace pixelvane
