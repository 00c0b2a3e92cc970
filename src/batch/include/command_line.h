// The command line: `pixelvane [OPTIONS] PICTURE...` converts the named
// pictures without the dialogue.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "picture_size.h"
#include "project_version.h"
#include "scale_picture.h"

namespace pixelvane {

// The most pictures the batch converts at once.
inline constexpr unsigned kMaxJobs = 256;

struct BatchOptions {
  std::vector<std::string> pictures;       // as given, in the order given
  std::string outputDir;                   // empty: each script goes beside its picture
  unsigned jobs = 0;                       // pictures converted at once; 0: one per core
  std::optional<SizeBound> size;           // pictures larger than this are scaled down to fit
  ScaleFilter filter = ScaleFilter::Area;  // how they are scaled
  bool quiet = false;                      // no lines for converted pictures, no progress
  bool preview = false;                    // a PNG of each script beside it
  bool show = false;                       // each picture drawn on standard output
  // The places in `pictures` of patterns (Windows) that no file matches.
  std::vector<std::size_t> patternsMatchingNothing;
};

// The name that stands for standard input: the one picture is read from
// there and its script written to standard output.
inline constexpr std::string_view kStandardInputName = "-";

// True when the picture is read from standard input.
bool readsStandardInput(const BatchOptions& options);

struct CommandLine {
  enum class Action { Convert, Help, Version, UsageError };
  Action action = Action::UsageError;
  BatchOptions options;
  // For each picture of `options`, the index of the argument it came from.
  std::vector<std::size_t> pictureArguments;
  std::string problem;  // what is wrong, for a usage error
};

// Reads the arguments after the program's name, by the rules of GNU tools.
// Options: -o/--output-dir DIR, -j/--jobs N, -s/--size WxH, --filter NAME
// (only with --size), -q/--quiet, --preview, --show, -h/--help and --version. Short options may
// be bundled (-qj2, -qo DIR); a value follows its option as the next argument,
// attached to a short one (-j4) or after "=" (--jobs=4); a long option may be
// shortened to any start of its name that no other option shares (--out).
// Options and pictures may come in any order; "--" ends the options, so that
// a picture's name may start with "-". "-" (standard input) must be the only
// picture, and -o, --preview and --show do not go with it.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// What --help prints.
std::string_view usageText();
// What --version prints.
inline constexpr std::string_view kVersionText = "pixelvane " PIXELVANE_VERSION "\n";
// What a usage error prints to standard error, after the problem, as a
// message line (message_line.h).
inline constexpr std::string_view kUsageHint = "Try 'pixelvane --help' for more information.";

}  // namespace pixelvane
