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

// True when `path` names something that can be opened for reading as a
// file (a directory cannot).
bool canOpenForReading(const std::filesystem::path& path);
