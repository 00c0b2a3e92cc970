// A picture drawn with text on a terminal: each character cell is the upper
// half block U+2580 in 24-bit colour, its foreground the upper of two pixels
// and its background the lower one, so that a cell shows two square pixels.
#pragma once

#include <string>

#include "picture.h"

namespace pixelvane {

// The terminal's width when it does not tell one: standard output is a pipe
// or a file.
inline constexpr int kShowColumns = 80;

// The lines that draw `picture`, as the game gets it from the script,
// `columns` cells wide at most: a wider picture is scaled down with the area
// filter, a narrower one drawn as it is. With `drawAlpha` (the script has
// the alpha line) each pixel lies over a grey checkerboard, blended by its
// Alpha; without it every pixel is opaque. The lower half of the last cell
// row of an odd number of rows keeps the terminal's own background. Every
// line ends with a colour reset and a line break. Empty when the memory to
// scale is not to be had.
std::string halfBlockPicture(const Picture& picture, bool drawAlpha, int columns);

}  // namespace pixelvane
