// Pixelvane: turns a picture (BMP, PNG, JPEG, GIF or WebP, or an image script
// read back) into an image script for Sauerbraten.
//
// Started without arguments it is the dialogue, one picture after another.
// With arguments it converts the pictures they name (see command_line.h).

#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "batch.h"
#include "command_line.h"
#include "command_line_arguments.h"
#include "console.h"
#include "console_window.h"
#include "dialogue.h"
#include "handled_failure.h"
#include "interrupt_cleanup.h"
#include "line_printer.h"
#include "message_line.h"
#include "pasted_names.h"
#include "pause.h"
#include "program_folder.h"
#include "standard_output.h"
#include "terminal.h"
#include "typed_input.h"

namespace pixelvane {
namespace {

// Standard output's text alone, as --help and --version write it.
int writeOnly(std::string_view text) {
  LinePrinter printer = LinePrinter::onStandardStreams(false);
  printer.output(text);
  return printer.outputFailed() ? 1 : 0;
}

// The pictures with each pattern among them (Windows: an unquoted argument
// with "*" or "?") replaced by the files it matches; one that matches none
// stays as it is, and is told as a pattern that matches nothing.
void expandPictures(CommandLine& commandLine, const std::vector<CommandLineArgument>& arguments) {
  BatchOptions& options = commandLine.options;
  std::vector<std::string> pictures;
  for (std::size_t n = 0; n < options.pictures.size(); ++n) {
    const std::string& picture = options.pictures[n];
    const bool pattern = arguments[commandLine.pictureArguments[n]].pattern;
    std::vector<std::string> matches;
    if (pattern) matches = filesMatching(picture);
    if (matches.empty()) {
      if (pattern) options.patternsMatchingNothing.push_back(pictures.size());
      matches.push_back(picture);
    }
    pictures.insert(pictures.end(), matches.begin(), matches.end());
  }
  options.pictures = std::move(pictures);
}

int runCommandLine(const std::vector<CommandLineArgument>& arguments) {
  // A broken pipe is a failed write here, which ends the run quietly.
  ignoreBrokenPipeSignal();
  std::vector<std::string> texts;
  texts.reserve(arguments.size());
  for (const CommandLineArgument& argument : arguments) texts.push_back(argument.text);
  CommandLine commandLine = parseCommandLine(texts);
  expandPictures(commandLine, arguments);
  switch (commandLine.action) {
    case CommandLine::Action::Help:
      return writeOnly(usageText());
    case CommandLine::Action::Version:
      return writeOnly(kVersionText);
    case CommandLine::Action::UsageError:
      // The status tells the mistake whether or not its lines reach standard error.
      LinePrinter::onStandardStreams(false).error(messageLine(commandLine.problem) +
                                                  messageLine(kUsageHint));
      return 2;
    case CommandLine::Action::Convert:
      break;
  }
  return runBatch(commandLine.options);
}

int run(int argc, char** argv) {
  const auto device = makeStandardOutputDevice();
  const ColourReset reset = device->colourReset();
  installInterruptCleanup(reset.bytes, reset.attribute);
  const std::vector<CommandLineArgument> arguments = commandLineArguments(argc, argv);
  if (!arguments.empty()) {
    const int status = runCommandLine(arguments);
    // Pictures dropped onto the program in Explorer: its console window
    // would vanish with the lines just written.
    if (consoleWindowClosesWithProgram()) waitBeforeConsoleCloses();
    return status;
  }
  try {
    Console console(*device);
    TypedInput answers;
    runDialogue(
        DialogueIo{answers.stream(), console, pauseFor, programFolder(), pastedNameRules()});
  } catch (...) {
    device->restoreColours();
    throw;
  }
  device->restoreColours();
  return 0;
}

// What ends the program when a failure reaches it here: the dialogue and the
// command line catch their own for each picture, so only one outside any
// picture's work (at start-up, say) gets this far. Said on standard error in
// the command line's form, in pieces through a printer without progress,
// neither of which needs memory; a line that cannot be written leaves only
// the status to tell, as it does.
int stoppedBy(std::string_view reason) {
  LinePrinter::onStandardStreams(false).errorPieces({kMessagePrefix, reason, "\n"});
  return 1;
}

// How much memory must be free when the program starts. The C++ runtime
// takes the memory it keeps for exceptions (some 70 KiB) as the program
// loads, and where it could not, the first throw, out of memory or not, ends
// the program at once with std::terminate. Where even this much is not free
// that may have happened, and nothing could be converted anyway.
constexpr std::size_t kRoomToStart = std::size_t{256} * 1024;

// Whether kRoomToStart is free, asked of malloc, which says so without a
// throw. The volatile keeps the compiler from taking the allocation away.
bool hasRoomToStart() {
  void* volatile room = std::malloc(kRoomToStart);
  const bool free = room != nullptr;
  std::free(room);
  return free;
}

int runCatching(int argc, char** argv) {
  if (!hasRoomToStart()) return stoppedBy(kNotEnoughMemory);
  try {
    return run(argc, argv);
  } catch (...) {
    return stoppedBy(handledFailureWords());
  }
}

}  // namespace
}  // namespace pixelvane

int main(int argc, char** argv) { return pixelvane::runCatching(argc, argv); }
