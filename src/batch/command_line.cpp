#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace pixelvane {

namespace {

constexpr std::string_view kUsage =
    "Usage: pixelvane [OPTIONS] PICTURE...\n"
    "Converts each PICTURE, a BMP, PNG, JPEG, GIF or WebP file, into an image\n"
    "script for Sauerbraten; of an animation, its first frame.\n"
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

// A job count: decimal digits only, from 1 to kMaxJobs.
bool parseJobs(std::string_view text, unsigned& jobs) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  if (value < 1 || value > kMaxJobs) return false;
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

// What one argument is, before any value is read.
enum class ArgumentKind { picture, endOfOptions, help, version, quiet, optionWithValue };

ArgumentKind kindOf(const std::string& argument, bool optionsEnded) {
  if (optionsEnded || argument.size() < 2 || argument.front() != '-') return ArgumentKind::picture;
  if (argument == "--") return ArgumentKind::endOfOptions;
  if (argument == "-h" || argument == "--help") return ArgumentKind::help;
  if (argument == "--version") return ArgumentKind::version;
  if (argument == "-q" || argument == "--quiet") return ArgumentKind::quiet;
  return ArgumentKind::optionWithValue;
}

// An option that takes a value, as one argument holds it: the value is
// attached to a short option (-j4) or follows "=" after a long one (--jobs=4).
struct OptionArgument {
  std::string_view name;
  std::string value;
  bool attached = false;
};

OptionArgument splitOption(const std::string& argument) {
  if (argument.starts_with("--")) {
    const auto equals = argument.find('=');
    if (equals == std::string::npos) return {argument, {}, false};
    return {std::string_view(argument).substr(0, equals), argument.substr(equals + 1), true};
  }
  if (argument.size() > 2)
    return {std::string_view(argument).substr(0, 2), argument.substr(2), true};
  return {argument, {}, false};
}

enum class ValueOption { outputDir, jobs, size, filter, unknown };

ValueOption valueOptionNamed(std::string_view name) {
  if (name == "-o" || name == "--output-dir") return ValueOption::outputDir;
  if (name == "-j" || name == "--jobs") return ValueOption::jobs;
  if (name == "-s" || name == "--size") return ValueOption::size;
  if (name == "--filter") return ValueOption::filter;
  return ValueOption::unknown;
}

// What an option's value is, for the message when it is missing.
const char* valueNeeded(ValueOption option) {
  switch (option) {
    case ValueOption::outputDir:
      return "a folder";
    case ValueOption::jobs:
      return "a number";
    case ValueOption::size:
      return "a size";
    case ValueOption::filter:
    case ValueOption::unknown:
      break;
  }
  return "a name";
}

// Stores an option's value; returns what is wrong with it, or nothing.
std::string storeValue(ValueOption option, const OptionArgument& given, BatchOptions& options) {
  const std::string& value = given.value;
  switch (option) {
    case ValueOption::outputDir:
      if (value.empty()) return "option '" + std::string(given.name) + "' needs a folder";
      options.outputDir = value;
      return {};
    case ValueOption::jobs:
      if (parseJobs(value, options.jobs)) return {};
      return "'" + value + "' is not a number of jobs from 1 to " + std::to_string(kMaxJobs);
    case ValueOption::size:
      options.size = parseSizeBound(value);
      if (options.size) return {};
      return "'" + value + "' is not a size such as 64x36, 64x or x36";
    case ValueOption::filter:
      if (const auto named = parseScaleFilter(value)) {
        options.filter = *named;
        return {};
      }
      return "'" + value + "' is not a filter: nearest, area or smooth";
    case ValueOption::unknown:
      break;
  }
  return "unknown option '" + std::string(given.name) + "'";
}

// Reads the option at arguments[n] and its value, from the same argument or
// the next one; `n` moves past the arguments used. Returns what is wrong, or
// nothing.
std::string readOption(const std::vector<std::string>& arguments, std::size_t& n,
                       BatchOptions& options) {
  const std::string& argument = arguments[n];
  OptionArgument given = splitOption(argument);
  const ValueOption option = valueOptionNamed(given.name);
  if (option == ValueOption::unknown) return "unknown option '" + argument + "'";
  if (!given.attached) {
    if (n + 1 == arguments.size()) {
      return "option '" + argument + "' needs " + valueNeeded(option);
    }
    given.value = arguments[++n];
  }
  return storeValue(option, given, options);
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
    switch (kindOf(arguments[n], optionsEnded)) {
      case ArgumentKind::picture:
        result.options.pictures.push_back(arguments[n]);
        break;
      case ArgumentKind::endOfOptions:
        optionsEnded = true;
        break;
      case ArgumentKind::help:
        result.action = CommandLine::Action::help;
        return result;
      case ArgumentKind::version:
        result.action = CommandLine::Action::version;
        return result;
      case ArgumentKind::quiet:
        result.options.quiet = true;
        break;
      case ArgumentKind::optionWithValue:
        if (std::string problem = readOption(arguments, n, result.options); !problem.empty()) {
          return usageError(std::move(problem));
        }
        break;
    }
  }
  if (result.options.pictures.empty()) return usageError("no picture named");
  if (std::string problem = standardInputProblem(result.options); !problem.empty()) {
    return usageError(std::move(problem));
  }
  return result;
}

}  // namespace pixelvane
