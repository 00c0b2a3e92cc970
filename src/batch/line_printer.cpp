#include "line_printer.h"

#include <utility>

#include "batch_progress.h"
#include "message_line.h"

namespace pixelvane {

namespace {

std::size_t standardErrorColumns() { return terminalColumns(StandardStream::Error); }

}  // namespace

LinePrinter LinePrinter::onStandardStreams(bool progressShown, Clock::time_point lastDrawn) {
  // Plain functions, which std::function holds without memory of its own.
  return {progressShown, writeToStream, standardErrorColumns, lastDrawn};
}

LinePrinter::LinePrinter(bool progressShown, Write write, Columns columns,
                         Clock::time_point lastDrawn)
    : write_(std::move(write)) {
  // A printer without a progress line has none to make, and so needs no
  // memory: main's last line, for want of memory, is written through one.
  if (!progressShown) return;
  progress_ = std::make_unique<ProgressLine>(
      progressShown,
      [write = write_](std::string_view text) {
        // A terminal that takes no more text leaves nothing to tell it on.
        static_cast<void>(write(StandardStream::Error, text));
      },
      std::move(columns), lastDrawn);
}

LinePrinter::LinePrinter(LinePrinter&&) noexcept = default;
LinePrinter& LinePrinter::operator=(LinePrinter&&) noexcept = default;
LinePrinter::~LinePrinter() = default;

bool LinePrinter::progressShown() const { return progress_ != nullptr; }

bool LinePrinter::progressDue(Clock::time_point now) const {
  return progress_ && progress_->due(now);
}

void LinePrinter::drawProgress(std::string_view text, Clock::time_point now) {
  if (progress_) progress_->draw(text, now);
}

void LinePrinter::clearProgress() {
  if (progress_) progress_->clear();
}

void LinePrinter::error(std::string_view text) {
  clearProgress();
  static_cast<void>(write_(StandardStream::Error, text));
}

void LinePrinter::errorPieces(std::initializer_list<std::string_view> pieces) {
  clearProgress();
  for (const std::string_view piece : pieces)
    static_cast<void>(write_(StandardStream::Error, piece));
}

void LinePrinter::output(std::string_view text) {
  clearProgress();
  writeOutput(text);
}

bool LinePrinter::outputBeside(std::string_view text) {
  writeOutput(text);
  return !outputFailed_;
}

void LinePrinter::writeOutput(std::string_view text) {
  if (outputFailed_) return;
  const auto failure = write_(StandardStream::Output, text);
  if (!failure) return;
  outputFailed_ = true;
  readerGone_ = failure->kind == FailureKind::ReaderGone;
  // A reader that has gone, as `head` does once it has its lines, is no
  // fault to report: the run only stops.
  if (readerGone_) return;
  error(messageLine("write error: " + failure->reason));
}

}  // namespace pixelvane
