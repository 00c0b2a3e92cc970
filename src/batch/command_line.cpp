#include "command_line.h"

#include <algorithm>
#include <charconv>

#include "interrupt_cleanup.h"

namespace pixelvane {

namespace {

constexpr std::string_view kUsage =
    "Usage: pixelvane [OPTIONS] PICTURE...\n"
    "Converts each PICTURE, a Windows bitmap or a PNG file, into an image script\n"
    "for Sauerbraten.\n"
    "Each script goes beside its picture, named after it with \".cfg\" in place of\n"
    "its extension (maps/pic.bmp gives maps/pic.cfg). An existing script of that\n"
    "name is replaced. Started without arguments, pixelvane asks for one picture\n"
    "after another instead.\n"
    "A PICTURE of \"-\" is read from standard input, and its script is written to\n"
    "standard output; it must be the only PICTURE, without -o.\n"
    "\n"
    "Options:\n"
    "  -o, --output-dir DIR  write the scripts into DIR, which must exist\n"
    "  -j, --jobs N          convert N pictures at once (default: one per core)\n"
    "  -s, --size WxH        scale each picture down to fit W x H pixels, keeping its\n"
    "                        shape (64x or x64 bounds one side); never enlarges\n"
    "      --filter NAME     how --size scales: nearest (for pixel art), area (the\n"
    "                        default, for drawings and screenshots) or smooth (for\n"
    "                        photos)\n"
    "  -q, --quiet           leave out the lines of converted pictures and the\n"
    "                        progress; failures are still reported\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "      --                take every later argument as a picture\n"
    "\n"
    "Example:\n"
    "  pixelvane -o Sauerbraten/zedo-art castle.bmp tree.bmp\n"
    "\n"
    "Exit status: 0 when every picture was converted, 1 when any could not be\n"
    "(the others are still converted), 2 for a mistake on the command line.\n";

// A job count: decimal digits only, from 1 to the most files the program
// writes at once.
bool parseJobs(std::string_view text, unsigned& jobs) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  if (value < 1 || value > kMaxFilesToRemove) return false;
  jobs = value;
  return true;
}

CommandLine usageError(std::string problem) {
  CommandLine result;
  result.action = CommandLine::Action::usageError;
  result.problem = std::move(problem);
  return result;
}

// Why the pictures cannot be converted together with standard input's: its
// script goes to standard output, which holds nothing else, and no folder
// applies to it. Empty when they can.
std::string standardInputProblem(const BatchOptions& options) {
  const auto named =
      std::count(options.pictures.begin(), options.pictures.end(), std::string(kStandardInputName));
  if (named == 0) return {};
  if (options.pictures.size() > 1) {
    return "'-' (standard input) must be the only picture: its script goes to standard output";
  }
  if (!options.outputDir.empty()) {
    return "option '-o' does not apply to '-': its script goes to standard output";
  }
  return {};
}

}  // namespace

std::string_view usageText() { return kUsage; }

bool readsStandardInput(const BatchOptions& options) {
  return options.pictures.size() == 1 && options.pictures.front() == kStandardInputName;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine result;
  result.action = CommandLine::Action::convert;
  bool optionsEnded = false;
  for (std::size_t n = 0; n < arguments.size(); ++n) {
    const std::string& argument = arguments[n];
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      result.options.pictures.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "-h" || argument == "--help") {
      result.action = CommandLine::Action::help;
      return result;
    }
    if (argument == "--version") {
      result.action = CommandLine::Action::version;
      return result;
    }
    if (argument == "-q" || argument == "--quiet") {
      result.options.quiet = true;
      continue;
    }

    // An option with a value: which one, and the value if it came attached.
    std::string_view name = argument;
    std::string value;
    bool attached = false;
    if (argument.starts_with("--")) {
      if (const auto equals = argument.find('='); equals != std::string::npos) {
        name = std::string_view(argument).substr(0, equals);
        value = argument.substr(equals + 1);
        attached = true;
      }
    } else if (argument.size() > 2) {
      name = std::string_view(argument).substr(0, 2);
      value = argument.substr(2);
      attached = true;
    }
    const bool output = name == "-o" || name == "--output-dir";
    const bool jobs = name == "-j" || name == "--jobs";
    const bool size = name == "-s" || name == "--size";
    const bool filter = name == "--filter";
    if (!output && !jobs && !size && !filter) {
      return usageError("unknown option '" + argument + "'");
    }
    if (!attached) {
      if (n + 1 == arguments.size()) {
        const char* needed = output ? "a folder" : jobs ? "a number" : size ? "a size" : "a name";
        return usageError("option '" + argument + "' needs " + needed);
      }
      value = arguments[++n];
    }
    if (output) {
      if (value.empty()) return usageError("option '" + std::string(name) + "' needs a folder");
      result.options.outputDir = value;
    } else if (jobs) {
      if (!parseJobs(value, result.options.jobs)) {
        return usageError("'" + value + "' is not a number of jobs from 1 to " +
                          std::to_string(kMaxFilesToRemove));
      }
    } else if (size) {
      result.options.size = parseSizeBound(value);
      if (!result.options.size) {
        return usageError("'" + value + "' is not a size such as 64x36, 64x or x36");
      }
    } else if (const auto named = parseScaleFilter(value)) {
      result.options.filter = *named;
    } else {
      return usageError("'" + value + "' is not a filter: nearest, area or smooth");
    }
  }
  if (result.options.pictures.empty()) return usageError("no picture named");
  if (std::string problem = standardInputProblem(result.options); !problem.empty()) {
    return usageError(std::move(problem));
  }
  return result;
}

}  // namespace pixelvane
