// The process's standard output as a console device.
#pragma once

#include <memory>

#include "console.h"

class StandardOutputDevice : public ConsoleDevice {
 public:
  // True when colour changes reach the screen (a terminal or a console),
  // false when output is redirected or colours are turned off.
  virtual bool showsColours() const = 0;
  // Puts the console back in its own default colours.
  virtual void restoreColours() = 0;
};

std::unique_ptr<StandardOutputDevice> makeStandardOutputDevice();
