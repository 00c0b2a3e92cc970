/*
 * Checks both colour numbers, resolves a contrast request against the other side and packs the
 * pair into one attribute.
 */
#include "consolegraphics.h"

#include <cstdint>
#include <string>

#include "colour_choice.h"
#include "shade_tip.h"

namespace pixelvane {

namespace {

constexpr int kContrast = static_cast<int>(Colour::Contrast);
// The contrasting colour of a colour number n is kBrightest - n.
constexpr int kBrightest = static_cast<int>(Colour::BrightWhite);

void writeColourChart(Console& console) {
  console.write("\n");
  for (int attribute = 0; attribute <= 255; ++attribute) {
    console.setAttribute(static_cast<std::uint16_t>(attribute));
    console.write(std::to_string(attribute));
    console.write(" ");
  }
  // The last chart entry leaves attribute 255, the same colour for text and background, so the tip
  // would be unreadable without this.
  console.setAttribute(kPlainGrey);
  console.write("\n");
  console.write(shadeTip());
  console.setAttribute(kPlainGrey);
  console.write("\n\n");
}

std::uint16_t attributeOf(int foreground, int background) {
  return static_cast<std::uint16_t>(foreground + 16 * background);
}

}  // namespace

void txtColor(Console& console, int fontColour, int backColour) {
  if (fontColour > kContrast || backColour > kContrast || fontColour < 0 || backColour < 0) {
    console.write(" Invalid Color ");
    return;
  }
  // Tested first, since the next branch would otherwise turn a background of 16 into the
  // foreground 15 - 16 = -1.
  if (fontColour == kContrast && backColour == kContrast) {
    writeColourChart(console);
  } else if (fontColour == kContrast) {
    // With background 1 the foreground is 15 - 1 = 14, and the attribute 14 + 16 = 30.
    console.setAttribute(attributeOf(kBrightest - backColour, backColour));
  } else if (backColour == kContrast) {
    console.setAttribute(attributeOf(fontColour, kBrightest - fontColour));
  } else {
    console.setAttribute(attributeOf(fontColour, backColour));
  }
}

}  // namespace pixelvane
