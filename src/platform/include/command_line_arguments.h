// The program's arguments, without its own name.
#pragma once

#include <string>
#include <vector>

namespace pixelvane {

// On Windows they are read from the wide command line and given in UTF-8, so
// that names outside the ANSI code page survive; pathFromArgument() turns
// them back into paths. Elsewhere they are argv's bytes.
std::vector<std::string> commandLineArguments(int argc, char** argv);

}  // namespace pixelvane
