// Console colours from a pair of colour numbers.
//
// 0 to 15 are the sixteen console colours (1 blue, 2 green, 4 red,
// 8 intensity); 16 picks the colour that contrasts with the other side;
// 16 on both sides prints a chart of every combination.
#pragma once

#include "console.h"

namespace pixelvane {

// The colour numbers by name, as a default console shows them. Each is one
// nibble of a console attribute (1 blue, 2 green, 4 red, 8 intensity).
enum class Colour : int {
  Black = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  DarkYellow = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  BrightWhite = 15,
  // The colour that contrasts with the other side; on both sides, the chart.
  Contrast = 16,
};

// Sets the colours of everything written to `console` after the call.
// Out-of-range numbers write " Invalid Color " and change nothing.
void txtColor(Console& console, int fontColour, int backColour);

// The same, by name: txtColor(console, Colour::LightRed, Colour::Black).
inline void txtColor(Console& console, Colour fontColour, Colour backColour) {
  txtColor(console, static_cast<int>(fontColour), static_cast<int>(backColour));
}

}  // namespace pixelvane
