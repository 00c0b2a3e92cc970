// File names as the user typed them, turned into paths the system opens.
#pragma once

#include <filesystem>
#include <string>

// On Windows a typed name is text in the console's input code page; on other
// systems it is used byte for byte.
std::filesystem::path pathFromTyped(const std::string& typed);

// False for paths the system cannot take as they are: empty ones, and ones
// holding a NUL character (the system would stop reading the name there).
bool namesAFile(const std::filesystem::path& path);

// True when `path` names a regular file (following symbolic links) that can
// be opened for reading: not a folder, a named pipe or a device.
bool canOpenForReading(const std::filesystem::path& path);
