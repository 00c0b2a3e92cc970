// The command line's two standard streams, written through one printer: it
// owns the progress line on standard error and every other line of either
// stream, and blanks the progress before a line that would land on it, as
// both streams may show on one terminal. Standard output is checked as the
// coreutils tools check theirs: the first write that fails is told on
// standard error as "pixelvane: write error: <reason>", and nothing more is
// written to standard output after it; a pipe whose reader has closed it is
// not told, the run only ends with the status of a failed write. Standard
// error itself is not checked: there is nowhere left to say that it failed.
// Not thread-safe: one thread prints.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "failure.h"
#include "terminal.h"

namespace pixelvane {

class ProgressLine;

class LinePrinter {
 public:
  using Clock = std::chrono::steady_clock;
  // Writes text to one of the streams, as writeToStream does.
  using Write = std::function<std::optional<Failure>(StandardStream, std::string_view)>;
  // Standard error's terminal width in columns, 0 when it is not known.
  using Columns = std::function<std::size_t()>;

  // The printer of the program's own streams, drawing the progress only when
  // `progressShown`; the first drawing is due an interval after `lastDrawn`.
  // Without the progress, it takes no memory to make.
  static LinePrinter onStandardStreams(bool progressShown, Clock::time_point lastDrawn = {});
  // Without the progress, it takes no memory beyond what `write` and
  // `columns` take to be held.
  LinePrinter(bool progressShown, Write write, Columns columns, Clock::time_point lastDrawn = {});
  LinePrinter(LinePrinter&&) noexcept;
  LinePrinter& operator=(LinePrinter&&) noexcept;
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;
  ~LinePrinter();

  bool progressShown() const;
  // True when the progress is shown and its redraw interval has passed: the
  // caller then makes its text and draws it.
  bool progressDue(Clock::time_point now) const;
  // Draws `text` in place of the progress line, at `now`; nothing when the
  // progress is not shown.
  void drawProgress(std::string_view text, Clock::time_point now);
  // Blanks the progress line, if one is drawn.
  void clearProgress();

  // A line (or lines) for standard error, after the progress is blanked.
  void error(std::string_view text);
  // The same in pieces, written one by one: a line that needs no memory,
  // for when there is none left.
  void errorPieces(std::initializer_list<std::string_view> pieces);

  // Text for standard output, after the progress is blanked, unless an
  // earlier write failed.
  void output(std::string_view text);
  // Text for standard output while the progress stays on standard error:
  // the bytes of a script that goes to a file or a pipe, which the terminal
  // does not show. Returns false once a write failed.
  bool outputBeside(std::string_view text);

  // True once a write to standard output failed: the exit status is then 1.
  bool outputFailed() const { return outputFailed_; }
  // True once it failed because the reader closed the pipe: nothing written
  // from now on is read.
  bool readerGone() const { return readerGone_; }

 private:
  void writeOutput(std::string_view text);

  Write write_;
  std::unique_ptr<ProgressLine> progress_;
  bool outputFailed_ = false;
  bool readerGone_ = false;
};

}  // namespace pixelvane
