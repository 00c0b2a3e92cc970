#include "standard_input_conversion.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "batch_messages.h"
#include "batch_progress.h"
#include "handled_failure.h"
#include "line_printer.h"
#include "load_picture.h"
#include "picture_conversion.h"
#include "size_advice.h"
#include "standard_input.h"
#include "stream_head.h"
#include "terminal.h"

namespace pixelvane {

namespace {

constexpr std::string_view kInputName = "standard input";

// The progress line of the one picture, drawn by the printer as the rows
// are reached; the clock is read once a row, outside the pixels.
class ProgressOnError final : public PassProgress {
 public:
  explicit ProgressOnError(LinePrinter& printer) : printer_(printer) {}

  void startRow(int row, int height, std::size_t width) override {
    if (!printer_.progressShown()) return;
    const LinePrinter::Clock::time_point now = LinePrinter::Clock::now();
    if (!printer_.progressDue(now)) return;
    const std::uint64_t pixels = static_cast<std::uint64_t>(height) * width;
    printer_.drawProgress(progressLineText(0, 1, static_cast<std::uint64_t>(row) * width, pixels),
                          now);
  }

 private:
  LinePrinter& printer_;
};

}  // namespace

int convertStandardInput(const BatchOptions& options) {
  // A script on the screen is of no use, and would bury the line after it,
  // glued to its last value: as gzip does, the run is refused unread.
  if (isTerminal(StandardStream::Output)) {
    LinePrinter::onStandardStreams(false).error(
        messageLine("the script would go to the terminal; redirect standard output, "
                    "for example pixelvane - < arrow.png > arrow.cfg"));
    return 2;
  }
  const bool showProgress = !options.quiet && isTerminal(StandardStream::Error);
  // The first drawing is due an interval after the start.
  LinePrinter printer = LinePrinter::onStandardStreams(showProgress, LinePrinter::Clock::now());
  ProgressOnError progress(printer);
  try {
    const Scaling scaling{options.size, options.filter};
    // The headers first, so that a picture no script of which could load is
    // refused before it is decoded.
    StreamHead input(binaryStandardInput());
    std::istringstream head(input.head());
    const AnnouncedSize announced = announcedSize(head);
    // The same bytes as a script file: the host's line breaks.
    ScriptStreamSink sink(
        [&printer](std::string_view bytes) { return printer.outputBeside(bytes); });
    const Conversion conversion =
        convertPicture({announced, [&input] { return loadPicture(input.whole()); }, {}}, scaling,
                       &sink, progress, [&printer](const std::string& warning) {
                         printer.error(warningLine(kInputName, warning));
                       });
    printer.clearProgress();
    if (!conversion.converted()) {
      // A failed write is told already.
      if (conversion.failure->kind != FailureKind::AlreadyTold) {
        printer.error(failureLine(kInputName, conversion.failure->reason));
      }
      return 1;
    }
    const Picture& picture = conversion.picture();
    if (!options.quiet) {
      if (const std::string note = drawingTimeNote({picture.width(), picture.height()});
          !note.empty()) {
        printer.error(noteLine(kInputName, note));
      }
      printer.error(messageLine(std::string(kInputName) + " -> standard output: " +
                                preparedSummary(conversion.prepared, picture, conversion.bytes)));
    }
    return 0;
  } catch (...) {
    printer.error(failureLine(kInputName, std::string(handledFailureWords())));
  }
  return 1;
}

}  // namespace pixelvane
