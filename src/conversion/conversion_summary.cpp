/*
 * Joins the picture's own size, the scaled size with its filter, and the script's length into one
 * line; an optional part that is absent adds nothing, not even its separator.
 */
#include "conversion_summary.h"

namespace pixelvane {

std::string conversionSummary(int width, int height, std::optional<std::uint64_t> scriptBytes,
                              std::optional<ScaledSize> scaled) {
  std::string text = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (scaled) {
    text += " scaled to " + std::to_string(scaled->width) + " x " + std::to_string(scaled->height) +
            " (" + std::string(scaled->filter) + ")";
  }
  if (scriptBytes) {
    text += ", " + std::to_string(*scriptBytes) + " bytes";
  }
  return text;
}

}  // namespace pixelvane
