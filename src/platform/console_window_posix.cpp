// A terminal outlives the programs that run in it.
#include "console_window.h"

namespace pixelvane {

bool consoleWindowClosesWithProgram() { return false; }

}  // namespace pixelvane
