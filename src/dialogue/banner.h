// The banner and the instructions shown once at start.
#pragma once

#include "console.h"

namespace pixelvane {

void writeBanner(Console& console);

}  // namespace pixelvane
