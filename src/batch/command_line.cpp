/*
 * Turns the program's arguments into a CommandLine: pictures and settings for a batch, a request
 * for help or the version, or a usage error. parseCommandLine walks the arguments once and hands
 * each option to the long or the short reader, which finds its entry in kOptions and calls that
 * entry's function. Readers and entries share one ParseState, and a reader moves the loop's index
 * past a value it takes from the next argument. The first failure ends the reading. Rules that
 * join several options are checked after the loop, when their order no longer matters.
 */
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"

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
    "A PICTURE may also be an image script: it is read back as the picture it holds.\n"
    "A PICTURE of \"-\" is read from standard input, and its script is written to\n"
    "standard output; it must be the only PICTURE, without -o, --preview or --show.\n"
    "A PICTURE on a pipe, such as <(curl URL), is read as a stream, and its script\n"
    "goes into the -o folder or the working folder (/dev/fd/63 gives 63.cfg).\n"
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
    "      --preview         also write NAME.preview.png beside each NAME.cfg: the\n"
    "                        picture the script holds; for a PICTURE that is a\n"
    "                        script, only its preview is written\n"
    "      --show            draw each picture, as the script holds it, on the\n"
    "                        terminal under its line\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "      --                take every later argument as a picture\n"
    "Short options go together (-qj2, -qo DIR), a value may be attached (-j2,\n"
    "--jobs=2), and a long option may be shortened while it stays unique (--out).\n"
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
  // Both tests are needed: "4x" converts to 4 but stops at the x, and 99999999999 is all digits
  // yet too large for a 32-bit unsigned.
  if (error != std::errc{} || end != text.data() + text.size()) return false;
  // Zero is refused because a `jobs` of 0 already means one per core; that default is reached only
  // by leaving the option out.
  if (value < 1 || value > kMaxJobs) return false;
  jobs = value;
  return true;
}

CommandLine usageError(Failure failure) {
  CommandLine result;
  result.action = CommandLine::Action::UsageError;
  result.problem = std::move(failure.reason);
  return result;
}

// Why the pictures cannot be converted together with standard input's: its
// script goes to standard output, which holds nothing else, and no folder
// applies to it. Nothing when they can.
[[nodiscard]] std::optional<Failure> standardInputProblem(const BatchOptions& options) {
  const auto named =
      std::count(options.pictures.begin(), options.pictures.end(), std::string(kStandardInputName));
  // The checks below run in a fixed order, so a command line with several conflicts names the
  // first: `-o out - a.bmp` is told about the second picture, not about -o. Two "-" count as two
  // pictures and are refused as well.
  if (named == 0) return std::nullopt;
  if (options.pictures.size() > 1) {
    return Failure{
        "'-' (standard input) must be the only picture: its script goes to standard output"};
  }
  if (!options.outputDir.empty()) {
    return Failure{"option '-o' does not apply to '-': its script goes to standard output"};
  }
  if (options.preview) {
    return Failure{"option '--preview' does not apply to '-': its script goes to standard output"};
  }
  if (options.show) {
    return Failure{"option '--show' does not apply to '-': its script goes to standard output"};
  }
  return std::nullopt;
}

// What the options read so far have set.
struct ParseState {
  CommandLine result;
  bool filterNamed = false;  // --filter was given, which means something only with --size
};

// One option: its names, whether it takes a value, and what it does with it.
// Adding an option is adding one entry to kOptions.
struct OptionSpec {
  char shortName;  // 0 when it has only the long name
  std::string_view longName;
  const char* valueNeeded;  // what its value is, for the message when it is missing; nullptr: none
  // Applies the option; `typed` is its name as given, for messages. Returns
  // what is wrong with the value, or nothing.
  std::optional<Failure> (*apply)(std::string_view typed, const std::string& value,
                                  ParseState& state);
};

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The functions capture nothing, which lets them convert to plain function pointers in a constexpr
// table. A repeated option overwrites what the earlier one set: `-j2 -j4` leaves 4. The order of
// the entries is also the order in which an ambiguous name lists its candidates.
constexpr OptionSpec kOptions[] = {
    {'o', "output-dir", "a folder",
     [](std::string_view typed, const std::string& value,
        ParseState& state) -> std::optional<Failure> {
       // An empty outputDir stands for "beside each picture", so `--output-dir=` must be refused
       // instead of being stored as a folder.
       if (value.empty()) return Failure{"option " + quoted(typed) + " needs a folder"};
       state.result.options.outputDir = value;
       return std::nullopt;
     }},
    {'j', "jobs", "a number",
     [](std::string_view, const std::string& value, ParseState& state) -> std::optional<Failure> {
       if (parseJobs(value, state.result.options.jobs)) return std::nullopt;
       return Failure{quoted(value) + " is not a number of jobs from 1 to " +
                      std::to_string(kMaxJobs)};
     }},
    {'s', "size", "a size",
     [](std::string_view, const std::string& value, ParseState& state) -> std::optional<Failure> {
       state.result.options.size = parseSizeBound(value);
       if (state.result.options.size) return std::nullopt;
       return Failure{quoted(value) + " is not a size such as 64x36, 64x or x36"};
     }},
    {0, "filter", "a name",
     [](std::string_view, const std::string& value, ParseState& state) -> std::optional<Failure> {
       const auto named = parseScaleFilter(value);
       if (!named) return Failure{quoted(value) + " is not a filter: nearest, area or smooth"};
       state.result.options.filter = *named;
       // options.filter starts as Area, so `--filter area` would look the same as no --filter;
       // this flag is what lets parseCommandLine tell them apart.
       state.filterNamed = true;
       return std::nullopt;
     }},
    {'q', "quiet", nullptr,
     [](std::string_view, const std::string&, ParseState& state) -> std::optional<Failure> {
       state.result.options.quiet = true;
       return std::nullopt;
     }},
    {'h', "help", nullptr,
     [](std::string_view, const std::string&, ParseState& state) -> std::optional<Failure> {
       state.result.action = CommandLine::Action::Help;
       return std::nullopt;
     }},
    {0, "version", nullptr,
     [](std::string_view, const std::string&, ParseState& state) -> std::optional<Failure> {
       state.result.action = CommandLine::Action::Version;
       return std::nullopt;
     }},
    {0, "preview", nullptr,
     [](std::string_view, const std::string&, ParseState& state) -> std::optional<Failure> {
       state.result.options.preview = true;
       return std::nullopt;
     }},
    {0, "show", nullptr,
     [](std::string_view, const std::string&, ParseState& state) -> std::optional<Failure> {
       state.result.options.show = true;
       return std::nullopt;
     }},
};

const OptionSpec* shortOption(char name) {
  for (const OptionSpec& option : kOptions) {
    if (option.shortName != 0 && option.shortName == name) return &option;
  }
  return nullptr;
}

// The option a long name stands for, or why it stands for none.
struct LongOption {
  const OptionSpec* option = nullptr;
  std::optional<Failure> failure;  // when `option` is null
};

// The long option `name` stands for: its whole name, or as GNU tools take
// them, the start of exactly one option's name; a failure when it stands for
// none or for several.
LongOption longOption(std::string_view name) {
  // Holds the options that merely start with the name. They are judged only after the loop,
  // because a later entry may still match exactly, and an exact match wins at once over shortened
  // ones.
  std::vector<const OptionSpec*> starting;
  for (const OptionSpec& option : kOptions) {
    if (option.longName == name) return {&option, std::nullopt};
    // Any name starts with the empty text, so without the first test `--=x` would be called
    // ambiguous among all the options, not unknown.
    if (!name.empty() && option.longName.starts_with(name)) starting.push_back(&option);
  }
  if (starting.size() == 1) return {starting.front(), std::nullopt};
  if (starting.empty()) {
    return {nullptr, Failure{"unknown option " + quoted("--" + std::string(name))}};
  }
  // For `--s` this gives: option '--s' is ambiguous: '--size', '--show'.
  std::string ambiguous = "option " + quoted("--" + std::string(name)) + " is ambiguous:";
  const char* separator = " ";
  for (const OptionSpec* option : starting) {
    ambiguous += separator + quoted("--" + std::string(option->longName));
    separator = ", ";
  }
  return {nullptr, Failure{std::move(ambiguous)}};
}

// Takes the value of an option that needs one: `attached` when the argument
// held it, otherwise the next argument, moving `n` past it.
std::optional<std::string> valueFor(std::optional<std::string> attached,
                                    const std::vector<std::string>& arguments, std::size_t& n) {
  // An attached value counts even when it is empty, as in `--size=`: it goes to the option, which
  // judges it, and the next argument is left alone.
  if (attached) return attached;
  if (n + 1 == arguments.size()) return std::nullopt;
  // The next argument is taken whatever it looks like: `-o -q` names the folder "-q" and does not
  // turn on quiet. Since `n` is the loop's own index in parseCommandLine, moving it here keeps the
  // value from being read again as a picture.
  return arguments[++n];
}

// Only for options that take a value, as valueNeeded must not be null here. The name appears as
// typed: `--out` as the last argument gives "option '--out' needs a folder".
Failure missingValue(std::string_view typed, const OptionSpec& option) {
  return {"option " + quoted(typed) + " needs " + option.valueNeeded};
}

// --name, --name=value, --name value, or a unique start of the name.
[[nodiscard]] std::optional<Failure> readLongOption(const std::vector<std::string>& arguments,
                                                    std::size_t& n, ParseState& state) {
  const std::string& argument = arguments[n];
  const std::size_t equals = argument.find('=');
  // Without an '=', `equals` is npos and the view covers the whole argument. The caller has
  // checked the leading "--", so an '=' can come no earlier than the third character, and cutting
  // two characters off below stays in range.
  const std::string_view typed = std::string_view(argument).substr(0, equals);
  LongOption found = longOption(typed.substr(2));
  if (found.option == nullptr) return std::move(found.failure);
  const OptionSpec* option = found.option;
  std::optional<std::string> attached;
  if (equals != std::string::npos) attached = argument.substr(equals + 1);
  if (option->valueNeeded == nullptr) {
    // The full name is shown here, not the typed one: `--qui=1` gives "option '--quiet' takes no
    // value".
    if (attached)
      return Failure{"option " + quoted("--" + std::string(option->longName)) + " takes no value"};
    return option->apply(typed, {}, state);
  }
  const std::optional<std::string> value = valueFor(std::move(attached), arguments, n);
  if (!value) return missingValue(typed, *option);
  return option->apply(typed, *value, state);
}

// Short options, alone or bundled (-qj2, -qo DIR): each letter is an option
// until one that takes a value, which is the rest of the argument or the
// next argument.
[[nodiscard]] std::optional<Failure> readShortOptions(const std::vector<std::string>& arguments,
                                                      std::size_t& n, ParseState& state) {
  const std::string& argument = arguments[n];
  for (std::size_t i = 1; i < argument.size(); ++i) {
    const std::string typed = {'-', argument[i]};
    const OptionSpec* option = shortOption(argument[i]);
    if (option == nullptr) {
      return Failure{"unknown option " + quoted(typed)};
    }
    if (option->valueNeeded == nullptr) {
      if (std::optional<Failure> failure = option->apply(typed, {}, state)) return failure;
      // Help or version ends the bundle, so `-hx` asks for the help without reaching the unknown
      // x, while `-xh` fails at the x first.
      if (state.result.action != CommandLine::Action::Convert) return std::nullopt;
      continue;
    }
    std::optional<std::string> attached;
    // All that follows the letter is the value, with no '=' cut off: `-j=4` passes "=4", which
    // parseJobs refuses.
    if (i + 1 < argument.size()) attached = argument.substr(i + 1);
    const std::optional<std::string> value = valueFor(std::move(attached), arguments, n);
    if (!value) return missingValue(typed, *option);
    return option->apply(typed, *value, state);
  }
  return std::nullopt;
}

}  // namespace

std::string_view usageText() { return kUsage; }

// The size is tested first because front() needs a picture to look at; an empty list gives false.
bool readsStandardInput(const BatchOptions& options) {
  return options.pictures.size() == 1 && options.pictures.front() == kStandardInputName;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  ParseState state;
  state.result.action = CommandLine::Action::Convert;
  BatchOptions& options = state.result.options;
  bool optionsEnded = false;
  for (std::size_t n = 0; n < arguments.size(); ++n) {
    const std::string& argument = arguments[n];
    // An empty argument and a lone "-" count as pictures: the length test catches them before the
    // dash is looked at.
    if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
      options.pictures.push_back(argument);
      // Grows together with `pictures`, one index for each. Options and their values leave gaps:
      // `-o out a.bmp` records 2.
      state.result.pictureArguments.push_back(n);
      continue;
    }
    // Only the first "--" is dropped; a second one is taken as a picture's name.
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<Failure> failure = argument.starts_with("--")
                                         ? readLongOption(arguments, n, state)
                                         : readShortOptions(arguments, n, state);
    if (failure) return usageError(std::move(*failure));
    // Help and version win over whatever follows: later mistakes go unreported and no picture is
    // needed.
    if (state.result.action != CommandLine::Action::Convert) return state.result;
  }
  if (state.filterNamed && !options.size) {
    return usageError(Failure{"option '--filter' does nothing without '--size'"});
  }
  if (options.pictures.empty()) return usageError(Failure{"no picture given"});
  if (std::optional<Failure> failure = standardInputProblem(options)) {
    return usageError(std::move(*failure));
  }
  return state.result;
}

}  // namespace pixelvane
