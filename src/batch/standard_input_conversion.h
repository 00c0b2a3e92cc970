// `pixelvane -`: the one picture read from standard input, its script written
// to standard output and its line to standard error, so that standard output
// holds the script alone.
#pragma once

#include "command_line.h"

namespace pixelvane {

// Returns the exit status: 0 when the script was written whole, 1 when the
// picture could not be read or standard output could not be written, 2 when
// standard output is a terminal, which nothing is read for.
int convertStandardInput(const BatchOptions& options);

}  // namespace pixelvane
