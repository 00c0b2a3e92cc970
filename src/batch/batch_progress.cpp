/*
 * Makes the progress text and redraws it over itself by carriage return; shownLength_ carries the
 * columns to blank from one draw() to the next draw() or to clear().
 */
#include "batch_progress.h"

#include <algorithm>
#include <utility>

namespace pixelvane {

std::string progressLineText(std::size_t picturesDone, std::size_t pictures,
                             std::uint64_t pixelsDone, std::uint64_t pixels) {
  // A total of 0 counts as done, which avoids dividing by zero, and a count past the total stays
  // at 100; 2 of 3 pixels give 66.
  const std::uint64_t percent =
      pixels == 0 ? 100 : (pixelsDone >= pixels ? 100 : pixelsDone * 100 / pixels);
  return "Converting: " + std::to_string(picturesDone) + " of " + std::to_string(pictures) +
         " pictures done, " + std::to_string(percent) + "% of the pixels";
}

ProgressLine::ProgressLine(bool shown, Write write, Columns columns, Clock::time_point lastDrawn)
    : shown_(shown),
      write_(std::move(write)),
      columns_(std::move(columns)),
      lastDrawn_(lastDrawn) {}

std::size_t ProgressLine::room() const {
  const std::size_t columns = columns_();
  return columns == 0 ? std::string_view::npos : columns - 1;
}

void ProgressLine::draw(std::string_view text, Clock::time_point now) {
  const std::size_t fits = room();
  text = text.substr(0, fits);
  std::string line = "\r";
  line += text;
  // After 50 characters, a text of 45 gets 5 blanks; in a window now 40 columns wide, both are
  // held to 39.
  const std::size_t blanks = std::min(shownLength_, fits);
  if (blanks > text.size()) line.append(blanks - text.size(), ' ');
  write_(line);
  shownLength_ = std::max(blanks, text.size());
  lastDrawn_ = now;
}

void ProgressLine::clear() {
  if (shownLength_ == 0) return;
  const std::size_t blanks = std::min(shownLength_, room());
  write_("\r" + std::string(blanks, ' ') + "\r");
  shownLength_ = 0;
}

}  // namespace pixelvane
