#include "standard_input_conversion.h"

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>

#include "batch_messages.h"
#include "batch_progress.h"
#include "checked_output.h"
#include "handled_failure.h"
#include "line_break.h"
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

// The progress line of the one picture on standard error, first drawn
// kRedrawInterval after the start, as the rows are reached; the clock is
// read once a row, outside the pixels.
class ProgressOnError final : public PassProgress {
 public:
  explicit ProgressOnError(bool shown)
      : line_(ProgressLine::onStandardError(shown, ProgressLine::Clock::now())) {}

  void startRow(int row, int height, std::size_t width) override {
    if (!line_.shown()) return;
    const ProgressLine::Clock::time_point now = ProgressLine::Clock::now();
    if (!line_.due(now)) return;
    const std::uint64_t pixels = static_cast<std::uint64_t>(height) * width;
    line_.draw(progressLineText(0, 1, static_cast<std::uint64_t>(row) * width, pixels), now);
  }

  // Blanks the line, if one was drawn, before the picture's own line.
  void clear() { line_.clear(); }

 private:
  ProgressLine line_;
};

}  // namespace

int convertStandardInput(const BatchOptions& options) {
  // A script on the screen is of no use, and would bury the line after it,
  // glued to its last value: as gzip does, the run is refused unread.
  if (isTerminal(StandardStream::Output)) {
    writeToStream(StandardStream::Error,
                  messageLine("the script would go to the terminal; redirect standard output, "
                              "for example pixelvane - < arrow.png > arrow.cfg"));
    return 2;
  }
  const bool showProgress = !options.quiet && isTerminal(StandardStream::Error);
  ProgressOnError progress(showProgress);
  CheckedOutput output;
  try {
    const Scaling scaling{options.size, options.filter};
    // The headers first, so that a picture no script of which could load is
    // refused before it is decoded.
    StreamHead input(binaryStandardInput());
    std::istringstream head(input.head());
    if (const std::string never = neverLoadingPicture(announcedSize(head), scaling);
        !never.empty()) {
      writeToStream(StandardStream::Error, failureLine(kInputName, never));
      return 1;
    }
    LoadResult loaded = loadPicture(input.whole());
    const PreparedPicture prepared = preparePicture(loaded, scaling);
    if (!prepared.ready) {
      writeToStream(StandardStream::Error, failureLine(kInputName, prepared.problem));
      return 1;
    }
    if (!prepared.warning.empty()) {
      writeToStream(StandardStream::Error, warningLine(kInputName, prepared.warning));
    }
    const Picture& picture = loaded.picture;
    const PictureSize pictureSize{picture.width(), picture.height()};
    std::uint64_t bytes = 0;
    BufferedWriter script([&](const char* data, std::size_t size) {
      output.write({data, size});
      bytes += size;
      return !output.failed();
    });
    // The same bytes as the script file: the host's line breaks. Nothing is
    // written of a script the game could not load.
    const LoadableScript loadable =
        writeScriptTheGameLoads(picture, script, progress, hostLineBreak());
    if (loadable.pastGameLimit) {
      writeToStream(StandardStream::Error, failureLine(kInputName, pastGameLimitReason(
                                                                       pictureSize,
                                                                       *loadable.pastGameLimit)));
      return 1;
    }
    const bool written = script.flush();
    progress.clear();
    if (!written) return 1;  // the write error is told already
    if (!options.quiet) {
      if (const std::string note = drawingTimeNote(pictureSize); !note.empty()) {
        writeToStream(StandardStream::Error, noteLine(kInputName, note));
      }
      writeToStream(StandardStream::Error,
                    messageLine(std::string(kInputName) + " -> standard output: " +
                                preparedSummary(prepared, loaded.picture, bytes)));
    }
    return 0;
  } catch (...) {
    progress.clear();
    writeToStream(StandardStream::Error,
                  failureLine(kInputName, std::string(handledFailureWords())));
  }
  return 1;
}

}  // namespace pixelvane
