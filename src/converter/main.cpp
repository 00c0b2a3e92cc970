// Pixelvane: turns a Windows bitmap into an image script for Sauerbraten.
#include <iostream>

#include "console.h"
#include "dialogue.h"
#include "interrupt_cleanup.h"
#include "pause.h"
#include "standard_output.h"

int main() {
  const auto device = makeStandardOutputDevice();
  const ColourReset reset = device->colourReset();
  installInterruptCleanup(reset.bytes, reset.attribute);
  {
    Console console(*device);
    runDialogue(DialogueIo{std::cin, console, pauseFor});
  }
  device->restoreColours();
  return 0;
}
