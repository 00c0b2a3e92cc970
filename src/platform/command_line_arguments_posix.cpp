#include "command_line_arguments.h"

namespace pixelvane {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int n = 1; n < argc; ++n) arguments.emplace_back(argv[n]);
  return arguments;
}

}  // namespace pixelvane
