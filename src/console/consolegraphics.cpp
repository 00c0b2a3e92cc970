#include "consolegraphics.h"

#include <cstdint>
#include <string>

namespace pixelvane {

namespace {

constexpr int kContrast = static_cast<int>(Colour::Contrast);
// The contrasting colour of a colour number n is kBrightest - n.
constexpr int kBrightest = static_cast<int>(Colour::BrightWhite);

// The light, medium and dark shade blocks: code page 437's 176, 177 and 178
// on a Windows console, their Unicode equivalents on UTF-8 terminals.
#ifdef _WIN32
constexpr std::string_view kShadeTip =
    "*TIP* Use these characters for shading: 176= \xB0  177= \xB1  178= \xB2";
#else
constexpr std::string_view kShadeTip =
    "*TIP* Use these characters for shading: 176= \u2591  177= \u2592  178= \u2593";
#endif

void writeColourChart(Console& console) {
  console.write("\n");
  for (int attribute = 0; attribute <= 255; ++attribute) {
    console.setAttribute(static_cast<std::uint16_t>(attribute));
    console.write(std::to_string(attribute));
    console.write(" ");
  }
  console.setAttribute(kPlainGrey);
  console.write("\n");
  console.write(kShadeTip);
  console.setAttribute(kPlainGrey);
  console.write("\n\n");
}

std::uint16_t attributeOf(int foreground, int background) {
  return static_cast<std::uint16_t>(foreground + 16 * background);
}

}  // namespace

void txtColor(Console& console, int FontColor, int BackColor) {
  if (FontColor > kContrast || BackColor > kContrast || FontColor < 0 || BackColor < 0) {
    console.write(" Invalid Color ");
    return;
  }
  if (FontColor == kContrast && BackColor == kContrast) {
    writeColourChart(console);
  } else if (FontColor == kContrast) {
    console.setAttribute(attributeOf(kBrightest - BackColor, BackColor));
  } else if (BackColor == kContrast) {
    console.setAttribute(attributeOf(FontColor, kBrightest - FontColor));
  } else {
    console.setAttribute(attributeOf(FontColor, BackColor));
  }
}

}  // namespace pixelvane
