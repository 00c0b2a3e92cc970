#include "command_line_arguments.h"

namespace pixelvane {

// The shell has split and expanded them already.
std::vector<CommandLineArgument> commandLineArguments(int argc, char** argv) {
  std::vector<CommandLineArgument> arguments;
  for (int n = 1; n < argc; ++n) arguments.push_back({argv[n], false});
  return arguments;
}

std::vector<std::string> filesMatching(const std::string&) { return {}; }

}  // namespace pixelvane
