// The one progress line of a command-line run, redrawn in place on a
// terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pixelvane {

// How often the line is redrawn at the most.
inline constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// "Converting: 3 of 40 pictures done, 37% of the pixels": the pictures
// finished and the share of all pixels written, rounded down.
std::string progressLineText(std::size_t picturesDone, std::size_t pictures,
                             std::uint64_t pixelsDone, std::uint64_t pixels);

// Text that moves back over a line drawn in place and writes `text` there,
// blanking what the previous line of `shownLength` characters left over.
std::string redrawnLine(const std::string& text, std::size_t shownLength);
// Text that blanks such a line and leaves the cursor at its start.
std::string clearedLine(std::size_t shownLength);

}  // namespace pixelvane
