/*
 * Hands out std::cin, on Windows after switching stdin to binary so bytes arrive unchanged.
 */
#include "standard_input.h"

#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace pixelvane {

std::istream& binaryStandardInput() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  return std::cin;
}

}  // namespace pixelvane
