#include "thread_placement.h"

#include <algorithm>

namespace pixelvane {

// Windows spreads the threads of a conversion over the processors by
// itself; the placement is not measured there, so it is left as it is.
int currentProcessor() { return -1; }

// The processors of the machine: the process's affinity mask covers one
// processor group only, where a process may run on every group.
unsigned usableProcessors() { return std::max(std::thread::hardware_concurrency(), 1u); }

namespace placement_detail {

void startAt(std::thread::native_handle_type, HelperPlace) {}

void freeToMove() {}

}  // namespace placement_detail

}  // namespace pixelvane
