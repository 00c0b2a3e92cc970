// Standard input on POSIX systems: file descriptor 0, bytes as they come.
#include <iostream>

#include "standard_input.h"

namespace pixelvane {

// Standard input is bytes already.
std::istream& binaryStandardInput() { return std::cin; }

}  // namespace pixelvane
