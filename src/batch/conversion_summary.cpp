/*
 * Builds the text for a converted picture; without a script length, both the byte count and the
 * load warning are left out.
 */
#include "conversion_summary.h"

#include "image_script.h"

namespace pixelvane {

std::string conversionSummary(int width, int height, std::optional<std::uint64_t> scriptBytes) {
  std::string text = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (scriptBytes) {
    text += ", " + std::to_string(*scriptBytes) + " bytes";
    if (!gameCanLoad(*scriptBytes)) text += "; too large for the game to load";
  }
  return text;
}

}  // namespace pixelvane
