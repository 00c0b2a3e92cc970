// The program without its pauses: the same dialogue, console and files as
// pixelvane, with every pause returning at once. The comparison script times
// this to see the conversion's own cost; it is never installed or shipped.
#include <iostream>

#include "console.h"
#include "dialogue.h"
#include "interrupt_cleanup.h"
#include "standard_output.h"

int main() {
  using namespace pixelvane;
  const auto device = makeStandardOutputDevice();
  const ColourReset reset = device->colourReset();
  installInterruptCleanup(reset.bytes, reset.attribute);
  {
    Console console(*device);
    runDialogue(DialogueIo{std::cin, console, [](int) {}});
  }
  device->restoreColours();
  return 0;
}
