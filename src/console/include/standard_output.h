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
  // Puts the console back in its own default colours.
  virtual void restoreColours() = 0;
  // What restoreColours() does, as data.
  virtual ColourReset colourReset() const = 0;
};

// Standard output as the dialogue writes it: bytes as given, on every
// system, with colours only when a terminal or console shows them and
// NO_COLOR is unset or empty.
std::unique_ptr<StandardOutputDevice> makeStandardOutputDevice();

}  // namespace pixelvane
