// The process's standard output as a console device.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "console.h"

namespace pixelvane {

// What puts the console back in its own colours, for code that must do it
// without the device (the interrupt cleanup): bytes to write to standard
// output, or a console attribute to set. Both empty when colours never
// reach the screen.
struct ColourReset {
  std::string_view bytes;
  std::optional<std::uint16_t> attribute;
};

class StandardOutputDevice : public ConsoleDevice {
 public:
  // True when colour changes reach the screen (a terminal or a console),
  // false when output is redirected or colours are turned off.
  virtual bool showsColours() const = 0;
  // Puts the console back in its own default colours.
  virtual void restoreColours() = 0;
  // What restoreColours() does, as data.
  virtual ColourReset colourReset() const = 0;
};

// Whether colours should be shown: the output is a terminal (or, on
// Windows, a console) and NO_COLOR is unset or empty.
bool coloursWanted(bool outputShowsColours, const char* noColor);

std::unique_ptr<StandardOutputDevice> makeStandardOutputDevice();

}  // namespace pixelvane
