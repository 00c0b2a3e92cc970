#include "batch_progress.h"

namespace pixelvane {

std::string progressLineText(std::size_t picturesDone, std::size_t pictures,
                             std::uint64_t pixelsDone, std::uint64_t pixels) {
  const std::uint64_t percent =
      pixels == 0 ? 100 : (pixelsDone >= pixels ? 100 : pixelsDone * 100 / pixels);
  return "Converting: " + std::to_string(picturesDone) + " of " + std::to_string(pictures) +
         " pictures done, " + std::to_string(percent) + "% of the pixels";
}

std::string redrawnLine(const std::string& text, std::size_t shownLength) {
  std::string line = "\r" + text;
  if (shownLength > text.size()) line.append(shownLength - text.size(), ' ');
  return line;
}

std::string clearedLine(std::size_t shownLength) {
  return "\r" + std::string(shownLength, ' ') + "\r";
}

}  // namespace pixelvane
