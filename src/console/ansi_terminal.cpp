/*
 * Builds one SGR sequence from the low eight bits of an attribute, each nibble choosing its own
 * range and index.
 */
#include "ansi_terminal.h"

namespace pixelvane {

namespace {

int ansiIndex(unsigned nibble) {
  return ((nibble & 4U) != 0 ? 1 : 0) | ((nibble & 2U) != 0 ? 2 : 0) | ((nibble & 1U) != 0 ? 4 : 0);
}

}  // namespace

std::string ansiSequenceFor(std::uint16_t attribute) {
  const unsigned foreground = attribute & 0x0FU;
  const unsigned background = (attribute >> 4U) & 0x0FU;
  // For attribute 0x1E, fg is 90 + 3 = 93 and bg is 40 + 4 = 44.
  const int fg = ((foreground & 8U) != 0 ? 90 : 30) + ansiIndex(foreground);
  const int bg = ((background & 8U) != 0 ? 100 : 40) + ansiIndex(background);
  return "\x1b[" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

}  // namespace pixelvane
