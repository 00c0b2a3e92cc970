// The banner and the instructions shown once at start.
#pragma once

#include "console.h"

void writeBanner(Console& console);
