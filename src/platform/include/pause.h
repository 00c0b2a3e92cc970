// Suspends the program for a number of milliseconds.
#pragma once

namespace pixelvane {

void pauseFor(int milliseconds);

}  // namespace pixelvane
