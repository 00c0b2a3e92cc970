// Standard output readied for pictures drawn on it.
#pragma once

#include "half_blocks.h"

namespace pixelvane {

struct ShowTerminal {
  // Whether the terminal takes the colour sequences the drawing needs;
  // false only on a console that cannot (Windows before Windows 10).
  bool available = true;
  // The cells a line may take: the terminal's width, or kShowColumns when
  // standard output is no terminal.
  int columns = kShowColumns;
};

// Turns on the colour sequences where the console needs it and measures the
// terminal. NO_COLOR is not asked: the pictures are drawn because the user
// asked for them by name.
ShowTerminal prepareShowTerminal();

}  // namespace pixelvane
