// The one test of whether a Windows handle is a console, for every part of
// the platform that asks it of a standard stream.
#pragma once

#include <windows.h>

namespace pixelvane {

// True for a console's input or screen buffer; false for a file, a pipe,
// a missing handle or INVALID_HANDLE_VALUE.
bool isConsole(HANDLE handle);

}  // namespace pixelvane
