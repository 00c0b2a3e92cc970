#include "standard_input_conversion.h"

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>

#include "batch_messages.h"
#include "batch_progress.h"
#include "handled_failure.h"
#include "line_break.h"
#include "line_printer.h"
#include "load_picture.h"
#include "picture_preparation.h"
#include "script_writer.h"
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
    LinePrinter::onStandardStreams(false).error(messageLine("the script would go to the terminal; redirect standard output, "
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
    if (const std::string never = neverLoadingPicture(announcedSize(head), scaling);
        !never.empty()) {
      printer.error(failureLine(kInputName, never));
      return 1;
    }
    LoadResult loaded = loadPicture(input.whole());
    const PreparedPicture prepared = preparePicture(loaded, scaling);
    if (!prepared.ready) {
      printer.error(failureLine(kInputName, prepared.problem));
      return 1;
    }
    if (!prepared.warning.empty()) {
      printer.error(warningLine(kInputName, prepared.warning));
    }
    const Picture& picture = loaded.picture;
    const PictureSize pictureSize{picture.width(), picture.height()};
    std::uint64_t bytes = 0;
    BufferedWriter script([&](const char* data, std::size_t size) {
      bytes += size;
      return printer.outputBeside({data, size});
    });
    // The same bytes as the script file: the host's line breaks. Nothing is
    // written of a script the game could not load.
    const LoadableScript loadable =
        writeScriptTheGameLoads(picture, script, progress, hostLineBreak());
    if (loadable.pastGameLimit) {
      printer.error(
          failureLine(kInputName, pastGameLimitReason(pictureSize, *loadable.pastGameLimit)));
      return 1;
    }
    const bool written = script.flush();
    printer.clearProgress();
    if (!written) return 1;  // the write error is told already
    if (!options.quiet) {
      if (const std::string note = drawingTimeNote(pictureSize); !note.empty()) {
        printer.error(noteLine(kInputName, note));
      }
      printer.error(messageLine(std::string(kInputName) + " -> standard output: " +
                                preparedSummary(prepared, loaded.picture, bytes)));
    }
    return 0;
  } catch (...) {
    printer.error(failureLine(kInputName, std::string(handledFailureWords())));
  }
  return 1;
}

}  // namespace pixelvane
