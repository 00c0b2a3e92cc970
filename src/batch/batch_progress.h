// The one progress line of a command-line run, redrawn in place on a
// terminal by the run's printer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pixelvane {

// How often the line is redrawn at the most.
inline constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// "Converting: 3 of 40 pictures done, 37% of the pixels": the pictures
// finished and the share of all pixels written, rounded down.
std::string progressLineText(std::size_t picturesDone, std::size_t pictures,
                             std::uint64_t pixelsDone, std::uint64_t pixels);

// A line drawn in place: each drawing goes back to the start of the line,
// writes the new text and blanks what the longer text before it left over.
// The text is cut to one column less than the terminal's width, so that it
// never wraps onto a line that a carriage return cannot reach again; a
// terminal of unknown width cuts nothing. Not thread-safe: one thread draws.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;
  using Write = std::function<void(std::string_view)>;
  // The terminal's width in columns, asked at each drawing (the window may
  // change); 0 when it is not known.
  using Columns = std::function<std::size_t()>;

  // A line drawn only when `shown`, through `write`; the first drawing is
  // due kRedrawInterval after `lastDrawn`. The command line's is its
  // printer's (line_printer.h).
  ProgressLine(bool shown, Write write, Columns columns, Clock::time_point lastDrawn = {});

  bool shown() const { return shown_; }
  // True when the line is shown and kRedrawInterval has passed since it was
  // last drawn: the caller then makes the text and draws it.
  bool due(Clock::time_point now) const { return shown_ && now - lastDrawn_ >= kRedrawInterval; }
  // Draws `text` in place of the line, at `now`.
  void draw(std::string_view text, Clock::time_point now);
  // Blanks the line, if one is drawn, and leaves the cursor at its start,
  // for lines of text to follow.
  void clear();

 private:
  // The most characters a line may have on the terminal now.
  std::size_t room() const;

  bool shown_;
  Write write_;
  Columns columns_;
  Clock::time_point lastDrawn_;
  std::size_t shownLength_ = 0;  // the longest text drawn since the line was last blank
};

}  // namespace pixelvane
