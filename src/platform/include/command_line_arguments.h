// The program's arguments, without its own name.
#pragma once

#include <string>
#include <vector>

namespace pixelvane {

struct CommandLineArgument {
  std::string text;
  // Windows: the argument holds "*" or "?" outside quotes, so it is a
  // pattern for the program to expand, as Windows shells leave it to the
  // program. Never elsewhere, where the shell has expanded it.
  bool pattern = false;
};

// On Windows they are read from the wide command line by the C runtime's
// rules and given in UTF-8, so that names outside the ANSI code page
// survive; pathFromArgument() turns them back into paths. Elsewhere they are
// argv's bytes.
std::vector<CommandLineArgument> commandLineArguments(int argc, char** argv);

// Windows: the files whose names match `pattern` ("*" any run of characters,
// "?" any one, case ignored), each with the pattern's folder part, sorted by
// name; folders are left out. Empty when none matches. Elsewhere: empty.
std::vector<std::string> filesMatching(const std::string& pattern);

}  // namespace pixelvane
