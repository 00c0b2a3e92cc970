// The names the user types, completed the way the converter uses them.
#pragma once

#include <string>

// The picture to read: ".bmp" is appended unless the name already ends in
// exactly ".bmp" (case counts) after at least one other character.
std::string bitmapNameFor(std::string typed);

// The script to write: ".cfg" is always appended.
std::string scriptNameFor(const std::string& typed);
