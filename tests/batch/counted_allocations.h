// Every call of operator new in the test program that links
// counted_allocations.cpp, counted in any thread.
#pragma once

#include <cstddef>

namespace pixelvane {

// How many times operator new has been called so far.
std::size_t allocationsSoFar();

}  // namespace pixelvane
