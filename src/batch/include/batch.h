// Converting the pictures named on the command line: one picture per
// thread, a line for each picture in the order given, and on a terminal one
// progress line for the whole run.
#pragma once

#include "command_line.h"

namespace pixelvane {

// Returns the exit status: 0 when every picture was converted, 1 when any
// was not or standard output could not be written, 2 when the run is
// refused before anything is written (a missing output folder, two
// pictures whose scripts would collide, or "-" with standard output on a
// terminal).
int runBatch(const BatchOptions& options);

}  // namespace pixelvane
