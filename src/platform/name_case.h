// How this system's file systems compare names: byte for byte on POSIX
// systems, ignoring case on Windows.
#pragma once

#include <filesystem>

namespace pixelvane {

// The text in the one form that names equal to the file system share.
std::filesystem::path::string_type inComparedCase(std::filesystem::path::string_type text);

}  // namespace pixelvane
