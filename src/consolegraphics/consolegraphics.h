// Console colours from a pair of colour numbers.
//
// 0 to 15 are the sixteen console colours (1 blue, 2 green, 4 red,
// 8 intensity); 16 picks the colour that contrasts with the other side;
// 16 on both sides prints a chart of every combination.
#pragma once

#include "console.h"

// Sets the colours of everything written to `console` after the call.
// Out-of-range numbers write " Invalid Color " and change nothing.
void txtColor(Console& console, int FontColor, int BackColor);
