// Standard input on Windows: the C runtime's stdin, switched to binary mode.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>

#include "standard_input.h"

namespace pixelvane {

std::istream& binaryStandardInput() {
  // std::cin reads through the C runtime's stdin, which turns CR LF into LF
  // and stops at a Ctrl+Z in text mode.
  _setmode(_fileno(stdin), _O_BINARY);
  return std::cin;
}

}  // namespace pixelvane
